#include "model/paths.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/unicode_text.h"
#include "platform/path_rules.h"
#include "platform/utf8_path.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace tessvane {

namespace {

namespace fs = std::filesystem;

const char* const not_a_string_list =
    QT_TRANSLATE_NOOP("Texts", "多路径必须是字符串数组，或用英文分号分隔。");

// Byte length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

bool is_space_sequence(std::string_view bytes) {
    const std::u32string decoded = decode_utf8_lossy(bytes);
    return decoded.size() == 1 && is_unicode_space(decoded[0]);
}

// Length of the white-space character at `pos`, or 0 when there is none.
std::size_t space_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    const std::size_t length =
        std::min(sequence_length(static_cast<unsigned char>(text[pos])), text.size() - pos);
    return is_space_sequence(text.substr(pos, length)) ? length : 0;
}

// `text` without Unicode white space at both ends; the bytes in between are kept as they are.
std::string_view trim_space(std::string_view text) {
    std::size_t begin = 0;
    while (std::size_t length = space_at(text, begin)) {
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        if (!is_space_sequence(text.substr(start, end - start))) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool starts_with_file_scheme(std::string_view text) {
    constexpr std::string_view scheme = "file:";
    if (text.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != scheme[i]) {
            return false;
        }
    }
    return true;
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Replaces $NAME, ${NAME} and, where the platform uses them, %NAME% by the variables' values.
// References to unset variables, and anything that is not a complete reference, stay as written.
std::string expand_variables(std::string_view text) {
    const bool percent = uses_percent_variables();
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        std::size_t end = std::string_view::npos; // one past the reference
        std::string name;
        if (c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            const std::size_t close = text.find('}', i + 2);
            if (close != std::string_view::npos) {
                name = std::string(text.substr(i + 2, close - i - 2));
                end = close + 1;
            }
        } else if (c == '$') {
            std::size_t j = i + 1;
            while (j < text.size() && is_name_char(text[j])) {
                ++j;
            }
            if (j > i + 1) {
                name = std::string(text.substr(i + 1, j - i - 1));
                end = j;
            }
        } else if (c == '%' && percent) {
            const std::size_t close = text.find('%', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                name = std::string(text.substr(i + 1, close - i - 1));
                end = close + 1;
            }
        }
        if (end != std::string_view::npos) {
            if (const std::optional<std::string> value = environment_variable(name)) {
                out += *value;
                i = end;
                continue;
            }
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

bool is_separator(char c) {
    return c == '/' || c == static_cast<char>(fs::path::preferred_separator);
}

// A leading "~" alone or before a separator becomes the home folder; "~user" stays as written.
std::string expand_home(std::string text) {
    if (text.empty() || text[0] != '~' || (text.size() > 1 && !is_separator(text[1]))) {
        return text;
    }
    const std::optional<std::string> home = home_folder();
    if (!home) {
        return text;
    }
    return *home + text.substr(1);
}

// Absolute against the current folder, '.' and '..' resolved, separators collapsed and made the
// platform's own, no trailing separator except on a root.
fs::path absolute_normal(const std::string& text) {
    fs::path path = utf8_path(text);
    std::error_code ec;
    fs::path absolute = path.empty() ? fs::current_path(ec) : fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    fs::path normal = absolute.lexically_normal();
    while (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

bool path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(utf8_path(path), ec);
}

// Splits the semicolon form: ';' and line breaks end an item, white space at an item's start is
// skipped, and an item that then starts with '"' is quoted ("" inside stands for one quote,
// anything after the closing quote up to the next separator is appended, an unclosed quote runs
// to the end of the text).
std::vector<std::string> split_list(std::string_view text) {
    const auto is_item_end = [](char c) { return c == ';' || c == '\n' || c == '\r'; };
    std::vector<std::string> items;
    std::size_t i = 0;
    for (;;) {
        while (std::size_t length = space_at(text, i)) {
            if (is_item_end(text[i])) {
                break;
            }
            i += length;
        }
        std::string item;
        if (i < text.size() && text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(text[i]);
                ++i;
            }
        }
        while (i < text.size() && !is_item_end(text[i])) {
            item.push_back(text[i]);
            ++i;
        }
        items.push_back(std::move(item));
        if (i >= text.size()) {
            break;
        }
        ++i; // the separator
    }
    return items;
}

std::vector<std::string> read_json_list(const std::string& text) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw Error(e.what());
    } catch (const nlohmann::json::exception&) {
        // Valid JSON the reader cannot hold, such as a number beyond every number type.
        throw Error(tessvane::text(Texts::tr(not_a_string_list)));
    }
    if (!value.is_array()) {
        throw Error(tessvane::text(Texts::tr(not_a_string_list)));
    }
    std::vector<std::string> items;
    items.reserve(value.size());
    for (const nlohmann::json& element : value) {
        if (!element.is_string()) {
            throw Error(tessvane::text(Texts::tr(not_a_string_list)));
        }
        items.push_back(element.get<std::string>());
    }
    return items;
}

} // namespace

std::string expand_path(const std::string& value) {
    std::string_view text = trim_space(value);
    while (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '"') {
        text.remove_suffix(1);
    }
    std::string path(text);
    if (starts_with_file_scheme(path)) {
        const QString local = QUrl(QString::fromStdString(path)).toLocalFile();
        if (!local.isEmpty()) {
            path = local.toStdString();
        }
    }
    path = expand_home(expand_variables(path));
    return path_utf8(absolute_normal(path));
}

std::string normalize(const std::string& path) {
    return fold_path_case(path_utf8(resolve_links(absolute_normal(path))));
}

std::vector<std::string> parse_paths(const std::string& value) {
    const std::string text(trim_space(value));
    if (text.empty()) {
        return {};
    }
    std::vector<std::string> items;
    if (path_exists(expand_path(text))) {
        items.push_back(text);
    } else if (text.front() == '[') {
        items = read_json_list(text);
    } else {
        items = split_list(text);
    }

    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    for (const std::string& item : items) {
        if (trim_space(item).empty()) {
            continue;
        }
        std::string path = expand_path(item);
        if (seen.insert(normalize(path)).second) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::string format_paths(const std::vector<std::string>& paths) {
    if (paths.size() == 1) {
        return paths.front();
    }
    std::string out = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        // Non-ASCII stays as written; bytes that are not UTF-8 become U+FFFD instead of throwing.
        out +=
            nlohmann::json(paths[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    out += "]";
    return out;
}

} // namespace tessvane
