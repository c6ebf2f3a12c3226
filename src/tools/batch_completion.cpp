/*
 * Builds the text of a bash script from the same FlagDoc rows that the help uses. One pass over
 * the rows sorts the flags that take a value into four groups: fixed choices, folders, files and
 * free values. Each group becomes arms of a `case` on the previous word; when no arm matches, the
 * script goes on to complete flags or file names.
 */
#include "tools/batch_completion.h"

#include "tools/batch_usage.h"

namespace tessvane {

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

} // namespace

std::string batch_bash_completion() {
    std::vector<FlagDoc> docs = general_flag_docs();
    // The vector returned here is a temporary that lives as long as the loop, so its rows can be
    // moved out.
    for (FlagDoc& doc : option_flag_docs()) {
        docs.push_back(std::move(doc));
    }
    std::vector<std::string> all_flags, folders, files, values;
    std::string choice_cases;
    for (const FlagDoc& doc : docs) {
        all_flags.insert(all_flags.end(), doc.flags.begin(), doc.flags.end());
        // A flag without a value gets no arm, so the word after it is completed like any other.
        if (doc.value.empty()) {
            continue;
        }
        // The spellings of one flag share an arm: "-o" and "--output" become the pattern
        // "-o|--output".
        const std::string pattern = joined(doc.flags, "|");
        if (!doc.choices.empty()) {
            choice_cases += "    " + pattern + ")\n        COMPREPLY=($(compgen -W \"" +
                            joined(doc.choices, " ") + "\" -- \"$cur\"))\n        return ;;\n";
        } else if (doc.takes_path) {
            (doc.value == "DIR" ? folders : files).push_back(pattern);
        } else {
            values.push_back(pattern);
        }
    }
    // For "--name=val" bash hands over the three words "--name", "=" and "val". With the cursor on
    // "val" the previous word is "=", so the script looks two words back to find the flag.
    std::string script = "# bash completion for tessvane-batch\n"
                         "_tessvane_batch() {\n"
                         "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\"\n"
                         "    ((COMP_CWORD > 0)) && prev=\"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
                         "    # \"--name=value\": bash splits the words at \"=\".\n"
                         "    if [[ \"$cur\" == \"=\" ]]; then\n"
                         "        cur=\"\"\n"
                         "    elif [[ \"$prev\" == \"=\" && COMP_CWORD -gt 1 ]]; then\n"
                         "        prev=\"${COMP_WORDS[COMP_CWORD - 2]}\"\n"
                         "    fi\n"
                         "    case \"$prev\" in\n";
    script += choice_cases;
    // Each group is written only when it has a flag, since an arm with an empty pattern would be a
    // bash syntax error.
    if (!folders.empty()) {
        script += "    " + joined(folders, "|") +
                  ")\n        COMPREPLY=($(compgen -d -- \"$cur\"))\n        return ;;\n";
    }
    if (!files.empty()) {
        script += "    " + joined(files, "|") +
                  ")\n        COMPREPLY=($(compgen -f -- \"$cur\"))\n        return ;;\n";
    }
    if (!values.empty()) {
        script += "    " + joined(values, "|") + ")\n        COMPREPLY=()\n        return ;;\n";
    }
    // Reached when the previous word expects no value. A word starting with "-" is matched against
    // the flags and "--", anything else against file names, which serve as sources.
    script += "    esac\n"
              "    if [[ \"$cur\" == -* ]]; then\n"
              "        COMPREPLY=($(compgen -W \"" +
              joined(all_flags, " ") +
              " --\" -- \"$cur\"))\n"
              "        return\n"
              "    fi\n"
              "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
              "}\n"
              "complete -o filenames -F _tessvane_batch tessvane-batch\n";
    return script;
}

} // namespace tessvane
