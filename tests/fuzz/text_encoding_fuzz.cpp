// Encoding detection with the strict text reader: a file is read whole in the encoding chosen
// for it, or fails with a message of its own.

#include "base/errors.h"
#include "fuzz_check.h"
#include "prepare/encoding_detection.h"
#include "prepare/text_reader.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tessvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tessvane-text-fuzz-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const std::string encoding = choose_encoding(file, "auto");
        TextReader reader(file, encoding);
        while (!reader.read_piece().isEmpty()) {
        }
    } catch (const Error&) {
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
