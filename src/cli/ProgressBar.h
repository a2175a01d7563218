// The progress line of a run on a terminal: a bar, entries and bytes done of the total, and the
// file being copied, redrawn in place on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sortena::cli {

class ProgressBar {
public:
    // Draws on the file descriptor, which should be a terminal. Without escapes (TERM=dumb), a
    // shorter line is cleared with blanks instead of the terminal's erase.
    ProgressBar(int fd, bool escapes);

    // Redraws at most every few tenths of a second; force draws at once.
    void Update(std::size_t done, std::size_t total, std::uint64_t bytesDone, std::uint64_t bytesTotal,
                std::string_view current, bool force = false);
    // Clears the line so that the next text starts on an empty one.
    void Clear();

private:
    int fd_;
    bool escapes_;
    std::int64_t lastDraw_ = -1;
    bool drawn_ = false;
    std::size_t drawnWidth_ = 0;  // the columns of the line drawn last
};

// Whether the terminal named by TERM takes escape codes: not when it is "dumb" or unset.
bool TerminalTakesEscapes();

// The columns a UTF-8 text takes on a terminal (East Asian wide characters take two).
std::size_t DisplayWidth(std::string_view text);

// The text cut to at most width columns, its start replaced by "…" when cut.
std::string FitToWidth(std::string_view text, std::size_t width);

}  // namespace sortena::cli
