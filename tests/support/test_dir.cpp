/*
 * Gives a test its own temporary folder, deleted together with the TestDir object, and reads and
 * writes whole files as raw bytes.
 */
#include "support/test_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tessvane::test {

TestDir::TestDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessvane-test-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = buffer.data();
}

TestDir::~TestDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace tessvane::test
