/*
 * Keeps one line of a terminal up to date by writing it again after a carriage return. Update
 * skips draws that come too soon, builds the bar and the counts, gives the columns that are left
 * to the current name and writes the line in one string. Widths are counted in terminal columns,
 * not bytes, by stepping through the text with Decode and adding up Width. The width drawn is kept
 * from one Update to the next and up to Clear, which needs it to blank the line on terminals
 * without escapes.
 */
#include "cli/ProgressBar.h"

#include "cli/Escape.h"
#include "core/CopyPlan.h"
#include "core/Translate.h"

#include "platform/System.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sortena::cli {

namespace {

constexpr std::int64_t RedrawInterval = 100;  // milliseconds
constexpr std::size_t BarWidth = 24;

// Length is at least 1, also for a malformed byte, so the loops that step by it come to an end.
struct CodePoint {
    char32_t Value;
    std::size_t Length;  // bytes
};

// One UTF-8 sequence at the start of text; a byte that starts none counts as one character.
CodePoint Decode(std::string_view text)
{
    const auto b0 = static_cast<unsigned char>(text[0]);
    // The top bits of the first byte give the length; 0 stands for a byte that cannot start a
    // sequence, such as a continuation byte.
    std::size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xe ? 3 : (b0 >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || length > text.size())
        return {b0, 1};
    // The shift leaves the payload bits of the first byte. For 件 (e4 bb b6) the mask is 0x0f, and
    // the value grows from 0x4 over 0x13b to 0x4ef6.
    char32_t value = length == 1 ? b0 : b0 & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xc0) != 0x80)
            return {b0, 1};
        value = (value << 6) | (b & 0x3f);
    }
    return {value, length};
}

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c != 0x303f) ||
           (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
           (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f) ||
           (c >= 0x1f900 && c <= 0x1f9ff) || (c >= 0x20000 && c <= 0x3fffd);
}

std::size_t Width(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return 1;  // shown as '?'
    if ((c >= 0x300 && c <= 0x36f) || c == 0x200b || (c >= 0x3099 && c <= 0x309a))
        return 0;  // combining marks
    return IsWide(c) ? 2 : 1;
}

int TerminalColumns(int fd)
{
    winsize size{};
    // A size of 0 columns counts as unknown, like a failed call.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// The start of the text, at most width columns of it.
std::string KeepStart(std::string_view text, std::size_t width)
{
    std::size_t used = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const CodePoint cp = Decode(text.substr(end));
        // A combining mark has width 0, so it still joins its base character when the width is
        // used up.
        if (used + Width(cp.Value) > width)
            break;
        used += Width(cp.Value);
        end += cp.Length;
    }
    return std::string(text.substr(0, end));
}

}  // namespace

std::size_t DisplayWidth(std::string_view text)
{
    std::size_t width = 0;
    while (!text.empty()) {
        const CodePoint cp = Decode(text);
        width += Width(cp.Value);
        text.remove_prefix(cp.Length);
    }
    return width;
}

std::string FitToWidth(std::string_view text, std::size_t width)
{
    if (DisplayWidth(text) <= width)
        return std::string(text);
    if (width == 0)
        return {};
    // Keep the end of the text (the file name), behind an ellipsis of one column.
    std::vector<std::pair<std::size_t, std::size_t>> chars;  // start byte, width
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint cp = Decode(text.substr(at));
        chars.emplace_back(at, Width(cp.Value));
        at += cp.Length;
    }
    // The ellipsis has its column from the start. With width 8, "music/曲.mp3" (12 columns) becomes
    // "…/曲.mp3": 1 + 1 + 2 + 4.
    std::size_t used = 1;
    std::size_t start = text.size();
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (used + it->second > width)
            break;
        used += it->second;
        start = it->first;
    }
    return "…" + std::string(text.substr(start));
}

bool TerminalTakesEscapes()
{
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

ProgressBar::ProgressBar(int fd, bool escapes) : fd_(fd), escapes_(escapes) {}

void ProgressBar::Update(std::size_t done, std::size_t total, std::uint64_t bytesDone, std::uint64_t bytesTotal,
                         std::string_view current, bool force)
{
    const std::int64_t now = platform::Clock();
    // lastDraw_ is negative until the first draw, which is therefore not held back.
    if (!force && lastDraw_ >= 0 && now - lastDraw_ < RedrawInterval)
        return;
    lastDraw_ = now;

    // The bar follows the bytes when sizes are known (a big file weighs more than a small one).
    const double fraction = bytesTotal > 0 ? static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)
                            : total > 0    ? static_cast<double>(done) / static_cast<double>(total)
                                           : 1.0;
    // Rounded to the nearest cell: a third of the work fills 8 of 24. The min below keeps a
    // fraction above 1 inside the bar.
    const auto filled = static_cast<std::size_t>(fraction * BarWidth + 0.5);
    std::string line = "\r[";
    line.append(std::min(filled, BarWidth), '#');
    line.append(BarWidth - std::min(filled, BarWidth), '-');
    line += "] " + Substitute(Tr("ProgressBar", "%1/%2 件"), {std::to_string(done), std::to_string(total)}) + "  " +
            FormatBytes(bytesDone) + " / " + FormatBytes(bytesTotal);
    const std::size_t used = DisplayWidth(line) - 1;  // the carriage return takes no column
    const auto columns = static_cast<std::size_t>(TerminalColumns(fd_));
    // One column is left free: writing into the last one makes some terminals wrap.
    if (!current.empty() && used + 3 < columns)
        line += "  " + FitToWidth(Escaped(current), columns - used - 3);
    else if (used + 1 > columns)
        line = "\r" + KeepStart(line.substr(1), columns > 1 ? columns - 1 : 0);
    const std::size_t width = DisplayWidth(line) - 1;
    if (escapes_)
        line += "\x1b[K";
    else if (drawnWidth_ > width)
        line.append(drawnWidth_ - width, ' ');  // over what is left of the longer line before
    WriteAll(fd_, line);
    drawn_ = true;
    // The widest line since the last Clear counts: after widths 70 and 60 it is still 70.
    drawnWidth_ = std::max(width, drawnWidth_);
}

void ProgressBar::Clear()
{
    if (drawn_)
        WriteAll(fd_, escapes_ ? std::string("\r\x1b[K") : "\r" + std::string(drawnWidth_, ' ') + "\r");
    // lastDraw_ stays, so an Update soon after this still waits for the interval unless forced.
    drawn_ = false;
    drawnWidth_ = 0;
}

}  // namespace sortena::cli
