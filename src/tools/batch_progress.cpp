/*
 * Formats the state of a batch into one line of text and redraws it in place on a terminal. Widths
 * are counted in terminal cells, not bytes, because a line that wraps could not be erased by a
 * carriage return and a clear. progress_line() gives each part its share of the columns, and
 * TerminalProgress remembers the last line drawn so that it can skip equal ones and restore the
 * line after a message.
 */
#include "tools/batch_progress.h"

#include "base/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessvane {

namespace {

// Built from a literal, so data() ends in a null and can be passed to fputs().
constexpr std::string_view clear_line = "\r\x1b[K";

// The code point at `i` and the length of its encoding; a byte that starts no valid sequence
// stands for itself.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length. A continuation byte in this place matches
    // no pattern and counts as a single byte.
    std::size_t length = byte < 0x80         ? 1
                         : byte >> 5 == 0x6  ? 2
                         : byte >> 4 == 0xE  ? 3
                         : byte >> 3 == 0x1E ? 4
                                             : 1;
    // A sequence cut off by the end of the text is read as a single byte, which keeps the loop
    // below within bounds.
    if (i + length > text.size()) {
        return {byte, 1};
    }
    // The mask keeps the payload bits of the first byte. For E4 B8 AD the length is 3 and the mask
    // 0x0F, which leaves 4; adding six bits twice gives 0x138 and then 0x4E2D.
    char32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // The length returned is 1 here too, never 0, so the callers' loops move forward on broken
        // input.
        if (next >> 6 != 0x2) {
            return {byte, 1};
        }
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

int cells_of(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x300 && c < 0x370) ||
        (c >= 0x200B && c <= 0x200F)) {
        return 0;
    }
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
                      (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

} // namespace

int display_width(std::string_view text) {
    int cells = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = decode(text, i);
        cells += cells_of(c);
        i += length;
    }
    return cells;
}

// A cut text may end one cell short of the limit: three wide characters (6 cells) cut to 4 keep
// only the first, since a second would fill all 4 and leave no cell for "…". With `cells` at zero
// or below the result is empty.
std::string fit_width(std::string_view text, int cells) {
    if (display_width(text) <= cells) {
        return std::string(text);
    }
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = decode(text, i);
        if (used + cells_of(c) > cells - 1) { // one cell for the ellipsis
            break;
        }
        used += cells_of(c);
        out.append(text.substr(i, length));
        i += length;
    }
    return cells > 0 ? out + "…" : out;
}

std::string duration_text(double seconds) {
    // Rounding comes before the split into units, so 59.6 becomes 60 and shows as "01:00", not
    // "00:60". Negative times show as "00:00".
    const auto total = static_cast<std::int64_t>(std::max(0.0, std::round(seconds)));
    const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (total < 3600) {
        return two(total / 60) + ":" + two(total % 60);
    }
    return std::to_string(total / 3600) + ":" + two(total % 3600 / 60) + ":" + two(total % 60);
}

std::string progress_line(const BatchState& state, double elapsed, int columns) {
    const bool processing = state.phase == Phase::Processing;
    const std::string head = std::to_string(state.done) + "/" + std::to_string(state.total) + " · ";
    std::string tail = text(Texts::tr(" · 已用 %1"), duration_text(elapsed));
    // Progress is counted in documents, with the current one as a fraction. With 3 of 10 done,
    // half of the fourth and 70 seconds used, it is 3.5, and the time left is 70 / 3.5 * 6.5 = 130
    // seconds, shown as "02:10".
    const double progress =
        static_cast<double>(state.done) + (processing ? std::clamp(state.fraction, 0.0, 1.0) : 0.0);
    // The lower bound prevents a division by zero and a wildly large estimate right after the
    // start.
    if (processing && progress > 0.01 && state.total > 0) {
        const double left = elapsed / progress * (static_cast<double>(state.total) - progress);
        tail += text(Texts::tr(" · 剩余约 %1"), duration_text(left));
    }
    // One column stays free so that the cursor does not reach the edge and wrap. On a narrow
    // terminal `room` can be negative, which is why the widths below have a floor of 8.
    const int room = columns - 1 - display_width(head) - display_width(tail);
    std::string body;
    if (processing) {
        // The document's name first, then its percentage, then what happens to it (the current
        // text is "name · what happens"), each given up from the end when the line is short.
        constexpr std::string_view separator = " · ";
        const std::size_t split = state.current.find(separator);
        const std::string name = state.current.substr(0, split);
        // The conversion to int cuts the fraction off, so 0.999 shows as 99% and 100% appears only
        // when the fraction reaches 1.
        const std::string percent =
            " " + std::to_string(static_cast<int>(std::clamp(state.fraction, 0.0, 1.0) * 100)) +
            "%";
        body = fit_width(name, std::max(8, room - display_width(percent))) + percent;
        const int left = room - display_width(body);
        // The separator alone takes 3 cells, so with 4 or fewer there would be no space for a
        // character and the ellipsis.
        if (split != std::string::npos && left > 4) {
            body += fit_width(" · " + state.current.substr(split + separator.size()), left);
        }
    } else {
        body = text(Texts::tr(phase_text(state.phase))) +
               (state.current.empty() ? "" : " · " + state.current);
        body = fit_width(body, std::max(8, room));
    }
    // Because of the floor of 8 the parts together can exceed the line; this last cut enforces the
    // limit and takes from the times at the end first.
    return fit_width(head + body + tail, std::max(1, columns - 1));
}

std::string summary_line(const BatchState& state, double elapsed) {
    return text(Texts::tr("%1：共 %2 个文档，成功 %3，失败 %4，输出 %5 张图片，用时 %6"),
                text(Texts::tr(phase_text(state.phase))), state.total, state.success, state.failed,
                state.images, duration_text(elapsed));
}

// No line feed is written, so the cursor stays on the progress line for the next clear. The flush
// is needed because line buffering would otherwise hold the text back.
void TerminalProgress::draw() {
    std::fputs(clear_line.data(), out_);
    std::fputs(shown_.c_str(), out_);
    std::fflush(out_);
}

// The message overwrites the progress line and its line feed moves the cursor down, where the
// remembered line is drawn again. Before the first update() that line is empty.
void TerminalProgress::message(const std::string& line) {
    std::fputs(clear_line.data(), out_);
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    draw();
}

void TerminalProgress::update(const BatchState& state, double elapsed) {
    std::string line = progress_line(state, elapsed, columns_);
    // The comparison is on the finished text, so frequent calls cost no terminal output until a
    // shown digit or word changes.
    if (line != shown_) {
        shown_ = std::move(line);
        draw();
    }
}

void TerminalProgress::finish(const std::string& line) {
    // Forgetting the line keeps a later message() from drawing stale progress below the summary.
    shown_.clear();
    std::fputs(clear_line.data(), out_);
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

} // namespace tessvane
