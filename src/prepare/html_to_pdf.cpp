// HTML sources printed to PDF by a headless Chromium-family browser. The source is copied into a
// UTF-8 wrapper page in the work directory; only its first 65536 characters are held in memory
// for the edits, the rest streams through in blocks.

#include "base/errors.h"
#include "base/texts.h"
#include "model/paper.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/qt_application.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"
#include "prepare/browser.h"
#include "prepare/cjk_fonts.h"
#include "prepare/encoding_detection.h"
#include "prepare/html_printing.h"
#include "prepare/preparation.h"
#include "prepare/text_reader.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tessvane {

namespace {

constexpr std::size_t prefix_chars = 65536;    // characters examined for the injection
constexpr std::size_t block_chars = 262144;    // characters copied per block after the prefix
constexpr long long min_time_budget_ms = 1000; // virtual time page scripts get at least

const char* const no_browser = QT_TRANSLATE_NOOP(
    "Texts", "HTML 转换需要 Microsoft Edge 或 Google Chrome；可在转换设置中指定浏览器程序。");
const char* const root_warning = QT_TRANSLATE_NOOP(
    "Texts",
    "以 root 身份运行：浏览器的沙箱不能在 root 下启用，需关闭沙箱（--no-sandbox）才能启动。");
constexpr double engine_start_fraction = 0.05;

// The shortest text that reads back as `value`, with at least one decimal in positional form
// ("15.0", "1.35") and an exponent only for very large or small magnitudes ("1e-05").
std::string real_text(double value) {
    // to_chars would give these no exponent to split at, so they are answered first.
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    }
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // whatever the locale. The code below only moves the decimal point: 15 arrives as "1.5e+01"
    // and becomes digits "15" with exponent 1.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string scientific(buffer, end); // "-d.ddde+XX"
    const std::size_t e = scientific.find('e');
    std::string sign;
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] == '-') {
            sign = "-";
        } else if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    // From 0.0001 up to, but not including, 1e16 the positional form is used. Outside that range
    // the exponent gets at least two digits, as in "1e-05".
    if (exponent < -4 || exponent >= 16) {
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1) {
            mantissa += "." + digits.substr(1);
        }
        const int magnitude = std::abs(exponent);
        return sign + mantissa + (exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
               std::to_string(magnitude);
    }
    // The zeros between the point and the first digit: 0.05 is digit "5" with exponent -2, so one
    // zero is put in.
    if (exponent < 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // The number of digits before the point. For 100 the digits are "1" and whole is 3, so two
    // zeros are added to give "100.0"; for 1234.5 the digits "12345" are split after the fourth.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        return sign + digits + std::string(whole - digits.size(), '0') + ".0";
    }
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

// Whether the browser can start with `temp` as its folder for temporary files. Chromium binds
// its single-instance socket at <temp>/<a folder of its own>/SingletonSocket and ends at once
// when that path is longer than a local socket's path can be; its folder's name ("com.google.
// Chrome.XXXXXX", "org.chromium.Chromium.XXXXXX" and the like) is given up to 40 bytes.
bool socket_fits(const std::filesystem::path& temp) {
    constexpr std::size_t own_folder = 40;
    const std::size_t limit = local_socket_path_limit();
    // A limit of 0 skips the test. The separator, the browser's folder and the socket name take 1
    // + 40 + 16 = 57 bytes, so a limit of 107 would leave 50 for `temp`.
    return limit == 0 ||
           temp.native().size() + 1 + own_folder + std::strlen("/SingletonSocket") <= limit;
}

// A paper side as the paper table writes it: whole millimetres without a decimal point.
std::string millimetre_text(double value) {
    // The bound keeps the value within the range of long long, as converting a larger one would be
    // undefined. 210.0 gives "210", while 215.9 goes on to real_text.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    return real_text(value);
}

// Takes the path by value because make_preferred changes it in place; on Windows it turns forward
// slashes into backslashes.
std::string native_text(std::filesystem::path path) {
    path.make_preferred();
    return path_utf8(path);
}

// Asks for an href within the same tag, so a base element that only sets a target does not count
// as declaring an address. The word boundary keeps "<basefont" out.
const QRegularExpression& base_pattern() {
    static const QRegularExpression re(QStringLiteral("<base\\b[^>]*href\\s*="),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Matches the whole tag, from "<meta" to its ">", wherever the attribute stands in it, because the
// caller removes the match as a unit.
const QRegularExpression& charset_pattern() {
    static const QRegularExpression re(
        QStringLiteral(
            "<meta\\b[^>]*?(?:charset\\s*=|http-equiv\\s*=\\s*[\"']?content-type)[^>]*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The word boundary keeps "<header>" from being taken for the head.
const QRegularExpression& head_pattern() {
    static const QRegularExpression re(QStringLiteral("<head\\b[^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Hands out the text of a reader in runs of an exact number of characters (code points).
class CharacterStream {
public:
    explicit CharacterStream(TextReader& reader) : reader_(reader) {}

    // The next `count` characters; fewer at the end of the text, none after it.
    QString take(std::size_t count) {
        // Starts with the surplus of the previous call; the swap leaves carry_ empty until a new
        // surplus is cut off below.
        QString out;
        out.swap(carry_);
        std::size_t have = characters(out);
        while (have < count) {
            // read_piece takes an int, so a larger request is split over several rounds.
            const auto want = static_cast<int>(std::min<std::size_t>(count - have, INT_MAX));
            const QString piece = reader_.read_piece(want);
            if (piece.isEmpty()) {
                break;
            }
            // Counting each piece by itself adds up only when no surrogate pair is split between
            // two pieces.
            have += characters(piece);
            out += piece;
        }
        // read_piece may hand out one character more than asked for when asked for one.
        int cut = out.size();
        // Steps back one character at a time, two units for a surrogate pair, so a pair is never
        // cut in half. With one surplus character that is a pair, cut moves by 2 and both halves
        // go to carry_.
        for (; have > count; --have) {
            --cut;
            if (cut > 0 && out.at(cut).isLowSurrogate() && out.at(cut - 1).isHighSurrogate()) {
                --cut;
            }
        }
        if (cut < out.size()) {
            carry_ = out.mid(cut);
            out.truncate(cut);
        }
        return out;
    }

private:
    // Counts UTF-16 units except a low surrogate that follows a high one. A letter and an emoji
    // outside the basic plane are three units but two characters; a lone surrogate counts as one.
    static std::size_t characters(const QString& text) {
        std::size_t count = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) {
                ++count;
            }
        }
        return count;
    }

    TextReader& reader_;
    // Text already read but beyond the count of the last take(); it comes first in the next one.
    QString carry_;
};

// The wrapper file, written as bytes. The destructor only closes; close() reports failures.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path) : path_(path) {
        // Cleared so that a failed open does not report an error code left by an earlier call.
        errno = 0;
        file_.open(path, std::ios::binary | std::ios::trunc);
        if (!file_) {
            fail();
        }
    }

    void write(const QByteArray& bytes) {
        file_.write(bytes.constData(), bytes.size());
        if (!file_) {
            fail();
        }
    }

    // The stream buffers its output, so a full disk may only show when the rest is flushed here.
    // Leaving it to the destructor would lose that failure.
    void close() {
        file_.close();
        if (!file_) {
            fail();
        }
    }

private:
    // Falls back to EIO when the stream failed without an error code being set.
    [[noreturn]] void fail() const {
        const int error_number = errno != 0 ? errno : EIO;
        throw_system_error(text(Texts::tr("写入 %1"), path_utf8(path_)), error_number);
    }

    std::filesystem::path path_;
    std::ofstream file_;
};

} // namespace

std::string file_uri(const std::filesystem::path& path) {
    const std::u8string generic = path.generic_u8string();
    const std::string text(generic.begin(), generic.end());
    std::string uri;
    std::string rest = text;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The drive and its colon are moved to the prefix here because the loop below would encode the
    // colon as %3A.
    if (text.size() >= 2 && letter(text[0]) && text[1] == ':') {
        uri = "file:///" + text.substr(0, 2);
        rest = text.substr(2);
    } else if (text.rfind("//", 0) == 0) {
        uri = "file:"; // a network path: its host becomes the authority
    } else {
        uri = "file://";
    }
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : rest) {
        // char may be signed, and a negative value shifted right would index before the hex table.
        // The UTF-8 bytes C3 A9 give "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~' || byte == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
    return uri;
}

std::string base_address(const std::filesystem::path& source) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(source, ec);
    if (ec) {
        absolute = source;
    }
    // Links are resolved before the parent is taken, so for a linked source the base is the folder
    // of the real file, where its relative images are looked up.
    const std::filesystem::path resolved = resolve_links(absolute.lexically_normal());
    return file_uri(resolved.parent_path()) + "/";
}

// The sides and the margin are written by different helpers: 210 by 297 with a margin of 15 gives
// "size:210mm 297mm;margin:15.0mm;". CSS wants a point as the decimal mark, which real_text writes
// in every locale.
std::string style_text(const Options& options) {
    const auto [width, height] = page_dimensions(options);
    return "@page{size:" + millimetre_text(width) + "mm " + millimetre_text(height) +
           "mm;margin:" + real_text(options.margin_mm) +
           "mm;} html{-webkit-print-color-adjust:exact;print-color-adjust:exact;} "
           "body{font-family:'" +
           html_escape(options.font_family) +
           "',sans-serif;font-size:" + std::to_string(options.font_size) +
           "pt;line-height:" + real_text(options.line_spacing) + ";} img{max-width:100%;}";
}

void write_print_wrapper(const std::filesystem::path& source, const std::string& encoding,
                         const std::filesystem::path& wrapper, const std::string& css,
                         const JobContext& context) {
    TextReader reader(source, encoding);
    OutputFile out(wrapper);
    CharacterStream text(reader);

    QString prefix = text.take(prefix_chars);
    std::string injection = "<meta charset=\"utf-8\">";
    // HTML uses the first base element with an href, and the injection would come before the
    // page's own, so an address declared in the prefix is left to stand.
    if (!base_pattern().match(prefix).hasMatch()) {
        injection += "<base href=\"" + html_escape(base_address(source)) + "\">";
    }
    injection += "<style>" + css + "</style>";
    // The old declaration describes the source's bytes, while the wrapper is written as UTF-8. It
    // is removed before the head is searched, since removing text afterwards would shift the
    // insert position.
    prefix.remove(charset_pattern());
    const QRegularExpressionMatch head = head_pattern().match(prefix);
    // A prefix such as <html><head><title> gets the injection between the head tag and the title.
    prefix.insert(head.hasMatch() ? head.capturedEnd(0) : 0, QString::fromStdString(injection));
    out.write(prefix.toUtf8());
    prefix.clear();

    for (;;) {
        context.check();
        // take() keeps surrogate pairs whole, which the conversion below depends on: half a pair
        // at a block border could not be encoded as UTF-8. An empty block means the end of the
        // source.
        const QString block = text.take(block_chars);
        if (block.isEmpty()) {
            break;
        }
        out.write(block.toUtf8());
    }
    // Closed explicitly so that a failed flush ends the job before the browser is given an
    // incomplete page.
    out.close();
}

std::vector<std::string> browser_arguments(const std::string& browser,
                                           const std::filesystem::path& profile,
                                           const std::filesystem::path& target,
                                           const std::string& wrapper_uri, const Options& options,
                                           bool as_root) {
    // html_wait counts seconds: 5 gives 5000 ms, while 0 is raised to 1000. It is widened before
    // the multiplication so that a large setting does not overflow int.
    const long long budget =
        std::max(min_time_budget_ms, static_cast<long long>(options.html_wait) * 1000);
    std::vector<std::string> args = {
        browser,
        "--headless=new",
        "--disable-gpu",
        "--disable-extensions",
        "--disable-background-networking",
        "--no-first-run",
        "--no-default-browser-check",
        "--no-pdf-header-footer",
        "--print-to-pdf-no-header",
        "--allow-file-access-from-files",
        "--disable-crash-reporter",
    };
    if (as_root) {
        args.push_back("--no-sandbox");
    }
    args.insert(args.end(), {"--user-data-dir=" + native_text(profile),
                             "--virtual-time-budget=" + std::to_string(budget),
                             "--print-to-pdf=" + native_text(target)});
    // Host names are made to fail, and requests are sent to a proxy on a local port where no
    // answer is expected. Chromium exempts loopback addresses from a proxy by default;
    // "<-loopback>" withdraws that exemption. The wrapper and its local pictures are file:
    // addresses, which use neither.
    if (!options.html_network) {
        args.insert(args.end(),
                    {"--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=http://127.0.0.1:9",
                     "--proxy-bypass-list=<-loopback>"});
    }
    args.push_back(wrapper_uri);
    return args;
}

std::filesystem::path html_to_pdf(const std::filesystem::path& source,
                                  const std::filesystem::path& target, JobContext& context,
                                  const std::string& forced_encoding) {
    const Options& options = context.options;
    // Looked up first, so a missing browser ends the job before the source is read or a wrapper
    // written.
    const std::string browser = find_browser(options.browser_path);
    if (browser.empty()) {
        throw Error(text(Texts::tr(no_browser)));
    }
    // The page's default family is the one the typesetter resolves the option to.
    ensure_qt_application();
    // A copy, since the job's options are const here. Only the style uses the resolved family; the
    // browser arguments are built from the original options.
    Options styled = options;
    styled.font_family =
        resolve_font_family(QString::fromStdString(options.font_family)).toStdString();
    const std::string css = style_text(styled);
    // A forced encoding skips both the option and the detection.
    const std::string encoding =
        forced_encoding.empty() ? choose_encoding(source, options.encoding) : forced_encoding;
    std::error_code ec;
    std::filesystem::path wrapper = std::filesystem::absolute(context.work / "print.html", ec);
    if (ec) {
        wrapper = context.work / "print.html";
    }
    write_print_wrapper(source, encoding, wrapper, css, context);

    const bool as_root = running_as_root();
    if (as_root) {
        context.log(text(Texts::tr(root_warning)), "WARN");
    }
    const std::vector<std::string> args = browser_arguments(
        browser, context.work / "browser-profile", target, file_uri(wrapper), options, as_root);
    context.progress(engine_start_fraction, text(Texts::tr("浏览器正在排版网页")), true);
    context.command(args, target, socket_fits(context.engine_temp_folder()));
    // Set after the command, so a run that throws leaves the method as it was. The stem drops
    // folder and extension: "chrome.exe" is shown as "chrome".
    context.method = text(Texts::tr("网页排版 / %1"), path_utf8(utf8_path(browser).stem()));
    return target;
}

// Each input byte is looked at once, so the ampersands written here are not escaped again: "a&<"
// gives "a&amp;&lt;". Bytes of multi-byte UTF-8 characters are all above 0x7F and pass through
// unchanged.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#x27;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace tessvane
