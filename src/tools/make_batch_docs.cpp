// tessvane-batch-docs: writes the manual pages (Chinese and English) and the bash completion of
// tessvane-batch, at build time, from the option table.
//
//   tessvane-batch-docs --man FILE --man-en FILE --completion FILE

#include "base/interface_translation.h"
#include "tools/batch_completion.h"
#include "tools/batch_man_page.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string man, man_english, completion;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--man") {
            man = argv[i + 1];
        } else if (arg == "--man-en") {
            man_english = argv[i + 1];
        } else if (arg == "--completion") {
            completion = argv[i + 1];
        }
    }
    if (man.empty() || man_english.empty() || completion.empty() || argc != 7) {
        std::fprintf(stderr,
                     "usage: tessvane-batch-docs --man FILE --man-en FILE --completion FILE\n");
        return 2;
    }
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "tessvane-batch-docs: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    };
    // Each page in its language, whatever the language of the build's environment.
    tessvane::use_interface_language(tessvane::Language::Chinese);
    const std::string chinese = tessvane::batch_man_page();
    tessvane::use_interface_language(tessvane::Language::English);
    const std::string english = tessvane::batch_man_page();
    return write(man, chinese) && write(man_english, english) &&
                   write(completion, tessvane::batch_bash_completion())
               ? 0
               : 1;
}
