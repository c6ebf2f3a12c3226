#pragma once
// How tessvane-batch shows a running batch on its standard error: on a terminal one line that
// is redrawn in place, with warnings and errors written above it; elsewhere the log lines.

#include "batch/batch_state.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace tessvane {

// The terminal cells a UTF-8 text takes: two for East Asian wide characters, none for combining
// marks and control characters, one for the rest.
int display_width(std::string_view text);
// The text cut to at most `cells` terminal cells, with "…" where it was cut.
std::string fit_width(std::string_view text, int cells);
// "04:05" below an hour, "1:02:03" from then on.
std::string duration_text(double seconds);

// The progress line of a batch `elapsed` seconds after it started, at most `columns` - 1 cells:
// documents done/total, what happens now with the current document's percentage, the time used
// and, once something is done, an estimate of the time left.
std::string progress_line(const BatchState& state, double elapsed, int columns);
// The line that replaces it when the batch has ended: phase, counts and time used.
std::string summary_line(const BatchState& state, double elapsed);

// The redrawn line on a terminal (carriage return, clear to the end of the line, the text).
class TerminalProgress {
public:
    TerminalProgress(std::FILE* out, int columns) : out_(out), columns_(columns) {}
    // Writes a whole line above the progress line, then draws the progress line again.
    void message(const std::string& line);
    // Draws the progress line when its text has changed.
    void update(const BatchState& state, double elapsed);
    // Replaces the progress line with `line` and a line feed.
    void finish(const std::string& line);

private:
    void draw();
    std::FILE* out_;
    int columns_;
    std::string shown_;
};

} // namespace tessvane
