/*
 * Walks the argument vector once from left to right and fills one BatchRequest. Paths, the output
 * folder and run switches go straight into its fields, while conversion options gather in one
 * ordered JSON object where a later key replaces an earlier one. Flags are matched against the
 * rows of option_fields, so a new row there becomes a flag without a branch here. The pass fixes
 * the shape of the arguments only; request_options() runs afterwards, turns the object into
 * Options and then looks at choices more strictly than the engine does.
 */
#include "tools/batch_arguments.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/options_fields.h"
#include "model/options_json.h"
#include "prepare/text_decoder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <variant>

namespace tessvane {

namespace {

// Only A to Z change, independent of the locale, so the bytes of a multi-byte UTF-8 character pass
// through untouched.
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size test comes first because the loop indexes both texts with the same `i`.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The kind of an option is read from the type of its member pointer, so the table needs no
// separate type tag that could disagree with Options.
bool is_bool(const OptionField& field) {
    return std::holds_alternative<bool Options::*>(field.member);
}

bool is_number(const OptionField& field) {
    return std::holds_alternative<int Options::*>(field.member) ||
           std::holds_alternative<double Options::*>(field.member);
}

// Copies the members of an options object over `into`; a value that is no object goes to the
// strict reader, which refuses it with its own message.
void merge_options(nlohmann::ordered_json& into, const nlohmann::ordered_json& object) {
    if (!object.is_object()) {
        options_from_json(object);
    }
    // Assigning to an existing key of an ordered_json would keep its old position. With
    // {"a":1,"b":2} in `into` and {"a":3} merged over it, the result is {"b":2,"a":3}.
    for (const auto& [key, value] : object.items()) {
        into.erase(key); // the later value also takes the later place
        into[key] = value;
    }
}

// The third parse argument turns exceptions off, so bad text comes back as a discarded value and
// can be reported as an Error that names its origin through `what`.
nlohmann::ordered_json parse_options_text(const std::string& text, const std::string& what) {
    auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        throw Error(what + " is not valid JSON");
    }
    return parsed;
}

std::string read_options_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Only the input stream is tested: a file that cannot be opened leaves `in` failed. An empty
    // file sets the fail bit on `text` instead, so it returns "" and is refused later by
    // parse_options_text().
    if (!in) {
        throw Error(tessvane::text(Texts::tr("无法读取选项文件：%1"), path));
    }
    return text.str();
}

} // namespace

std::string flag_name(const OptionField& field) {
    std::string name = "--" + std::string(field.name);
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Every branch that does not recognise the text falls through to the last line and returns it as a
// string; nothing is thrown here, since the options reader does the refusing.
nlohmann::ordered_json flag_value(const OptionField& field, std::string_view text) {
    if (is_bool(field)) {
        if (text == "true" || text == "false") {
            return text == "true";
        }
    } else if (is_number(field)) {
        // The JSON grammar decides what a number is: "800" becomes an integer and "0.5" a floating
        // value, while "+5" and ".5" are no JSON numbers and stay strings.
        auto number = nlohmann::ordered_json::parse(text, nullptr, false);
        if (!number.is_discarded() && number.is_number()) {
            return number;
        }
    } else {
        // A field without choices skips the loop, so free text such as a path keeps its case.
        for (const std::string_view choice : field.choices) {
            if (same_ignoring_case(choice, text)) {
                return std::string(choice);
            }
        }
    }
    return std::string(text);
}

BatchRequest read_batch_arguments(const std::vector<std::string>& args) {
    BatchRequest request;
    bool flags_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument both count as sources. After "--" this test also
        // catches arguments that start with "-".
        if (flags_end || arg == "-" || !arg.starts_with("-")) {
            request.sources.push_back(arg);
            continue;
        }
        if (arg == "--") {
            flags_end = true;
            continue;
        }
        // "--name=value" or "--name value"; a short flag never takes "=".
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        // In "--max-height=800" the first "=" is at 12, which gives the flag "--max-height" and
        // the value "800"; further "=" signs belong to the value. Without one, substr() up to npos
        // keeps the whole argument.
        const std::string flag = arg.substr(0, equals);
        const bool inline_value = equals != std::string::npos;
        // Call this at most once per flag: without an inline value it moves the loop's own `i`
        // forward, so that the value is not read again as a source or flag. The next argument is
        // taken as it stands, even with a leading "-", which lets a negative number be a value.
        const auto value = [&]() -> std::string {
            if (inline_value) {
                return arg.substr(equals + 1);
            }
            if (i + 1 >= args.size()) {
                throw Error(text(Texts::tr("%1 需要一个值。"), flag));
            }
            return args[++i];
        };
        // Refuses forms such as "--quiet=1", whose value would otherwise be dropped silently.
        const auto no_value = [&] {
            if (inline_value) {
                throw Error(text(Texts::tr("%1 不带值。"), flag));
            }
        };
        // Returning at once means that mistakes after this flag go unnoticed, while those before
        // it have already thrown.
        if (flag == "--help" || flag == "-h") {
            no_value();
            request.action = BatchRequest::Action::Help;
            return request;
        }
        if (flag == "--version" || flag == "-V") {
            no_value();
            request.action = BatchRequest::Action::Version;
            return request;
        }
        if (flag == "--merge-reports") {
            request.merge_folder = value();
            request.action = BatchRequest::Action::MergeReports;
            return request;
        }
        if (flag == "--output" || flag == "-o") {
            request.output = value();
        } else if (flag == "--shard") {
            const std::string text = value();
            const auto shard = parse_shard(text);
            if (!shard) {
                // The local `text` hides the function of that name, hence the qualified call.
                throw Error(tessvane::text(
                    Texts::tr("--shard 的值应为 K/N：K 与 N 为整数，1 ≤ K ≤ N ≤ %1，收到 %2"),
                    max_shards, text));
            }
            request.shard = *shard;
        } else if (flag == "--resume") {
            no_value();
            request.resume = true;
        } else if (flag == "--quiet" || flag == "-q") {
            no_value();
            request.quiet = true;
        } else if (flag == "-r") {
            // Table rows yield long flags only, so the short form needs its own branch; it leaves
            // the same entry as "--recursive".
            request.options.erase("recursive");
            request.options["recursive"] = true;
        } else if (flag == "--options") {
            merge_options(request.options, parse_options_text(value(), "--options"));
        } else if (flag == "--options-file") {
            const std::string path = value();
            merge_options(request.options,
                          parse_options_text(read_options_file(path), "--options-file " + path));
        } else {
            const OptionField* field = nullptr;
            bool negated = false;
            // A boolean row answers to two spellings: for the field recursive they are
            // "--recursive" and, with the leading "--" cut off and "--no-" put before it,
            // "--no-recursive".
            for (const OptionField& candidate : option_fields) {
                if (flag == flag_name(candidate)) {
                    field = &candidate;
                } else if (is_bool(candidate) && flag == "--no-" + flag_name(candidate).substr(2)) {
                    field = &candidate;
                    negated = true;
                }
            }
            if (field == nullptr) {
                throw Error("unknown argument " + arg);
            }
            nlohmann::ordered_json json_value;
            if (negated) {
                no_value();
                json_value = false;
            } else if (is_bool(*field) && !inline_value) {
                // A bare switch must not call value(): in "--recursive docs" the word docs stays a
                // source. Only "--recursive=false" carries a value.
                json_value = true;
            } else {
                json_value = flag_value(*field, value());
            }
            const std::string key(field->name);
            request.options.erase(key);
            request.options[key] = std::move(json_value);
        }
    }
    return request;
}

namespace {

// On the command line a value outside a field's choices is a typing mistake, even where the
// engine gives such values a meaning of their own (another file group takes every file, another
// office engine name asks for none): it is refused before anything starts. An encoding beyond
// the panel's list passes when the decoder knows its name.
void refuse_values_outside_choices(const Options& options) {
    for (const OptionField& field : option_fields) {
        if (!field.other_values) {
            continue;
        }
        // The visit gives the member pointer its concrete type, and the `if constexpr` limits the
        // check to string fields; numbers and switches pass through without any test here.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(options.*member)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    const std::string& value = options.*member;
                    if (std::find(field.choices.begin(), field.choices.end(), value) !=
                        field.choices.end()) {
                        return;
                    }
                    if (field.name == "encoding") {
                        // Constructing the decoder is the whole test. If it throws, the empty
                        // handler lets control reach the throw below, so the user sees the choice
                        // message and not the decoder's own.
                        try {
                            TextDecoder known(value);
                            return;
                        } catch (const std::exception&) {
                        }
                    }
                    throw Error(choice_message(field));
                }
            },
            field.member);
    }
}

} // namespace

Options request_options(const BatchRequest& request) {
    // The reader must run first, because the second check works on typed members of a complete
    // Options, defaults included.
    Options options = options_from_json(request.options);
    refuse_values_outside_choices(options);
    return options;
}

} // namespace tessvane
