// The common operating-system errors in the program's own words, the rest in the system's.

#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace tessvane {
namespace {

TEST(SystemErrorText, CommonErrorsHaveTheirOwnTextOthersKeepTheSystems) {
    struct Case {
        int code;
        const char* text; // nullptr: the system's own
    };
    const Case cases[] = {
        {ENOENT, "文件或目录不存在"},   {EACCES, "没有访问权限"}, {EPERM, "没有访问权限"},
        {EROFS, "文件系统为只读"},      {ENOTDIR, "不是目录"},    {EISDIR, "是一个目录"},
        {ENOSPC, "磁盘空间不足"},       {EFBIG, "文件过大"},      {EMFILE, "打开的文件过多"},
        {ENFILE, "系统打开的文件过多"}, {EINTR, nullptr},         {EXDEV, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string system = std::strerror(c.code);
        const std::string expected = c.text != nullptr ? c.text : system;
        EXPECT_EQ(system_error_text(c.code), expected);
        EXPECT_EQ(system_error_text(std::error_code(c.code, std::system_category())), expected);
        // A library that passes on the system's description.
        EXPECT_EQ(common_system_message(system), expected);
    }
    EXPECT_EQ(common_system_message("Unknown error"), "Unknown error");

    // From a real failure of the file system library.
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size("/nonexistent-folder-of-tessvane/a.pdf", error),
              static_cast<std::uintmax_t>(-1));
    EXPECT_EQ(system_error_text(error), "文件或目录不存在");
}

} // namespace
} // namespace tessvane
