/*
 * One table of portable error conditions serves two kinds of input: error codes, matched by
 * condition, and finished descriptions, matched by their wording. What the table lacks comes back
 * in the words it already had.
 */
#include "base/system_error_text.h"

#include "base/texts.h"

#include <cerrno>
#include <cstring>

namespace tessvane {
namespace {

struct CommonError {
    std::errc condition;
    const char* message;
};

// At least what people meet with files and folders; everything else keeps the system's words.
constexpr CommonError common_errors[] = {
    {std::errc::no_such_file_or_directory, QT_TRANSLATE_NOOP("Texts", "文件或目录不存在")},
    {std::errc::permission_denied, QT_TRANSLATE_NOOP("Texts", "没有访问权限")},
    {std::errc::operation_not_permitted, QT_TRANSLATE_NOOP("Texts", "没有访问权限")},
    {std::errc::read_only_file_system, QT_TRANSLATE_NOOP("Texts", "文件系统为只读")},
    {std::errc::not_a_directory, QT_TRANSLATE_NOOP("Texts", "不是目录")},
    {std::errc::is_a_directory, QT_TRANSLATE_NOOP("Texts", "是一个目录")},
    {std::errc::no_space_on_device, QT_TRANSLATE_NOOP("Texts", "磁盘空间不足")},
    {std::errc::file_too_large, QT_TRANSLATE_NOOP("Texts", "文件过大")},
    {std::errc::too_many_files_open, QT_TRANSLATE_NOOP("Texts", "打开的文件过多")},
    {std::errc::too_many_files_open_in_system, QT_TRANSLATE_NOOP("Texts", "系统打开的文件过多")},
};

} // namespace

std::string system_error_text(const std::error_code& error) {
    for (const CommonError& common : common_errors) {
        // Comparing with a condition goes through the code's category, so a code of the system
        // category matches too where that category maps it to the condition.
        if (error == common.condition) {
            return text(Texts::tr(common.message));
        }
    }
    return error.message();
}

// The number is read in the generic category, so it has to be an errno value.
std::string system_error_text(int code) {
    return system_error_text(std::error_code(code, std::generic_category()));
}

std::string common_system_message(const std::string& description) {
    for (const CommonError& common : common_errors) {
        const std::error_code code = std::make_error_code(common.condition);
        // The whole description has to match: one with a path added to it comes back unchanged.
        if (description == code.message() || description == std::strerror(code.value())) {
            return text(Texts::tr(common.message));
        }
    }
    return description;
}

} // namespace tessvane
