#include "cli/HelpText.h"

#include "cli/ProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sortena::cli {

namespace {

constexpr std::size_t MinimumText = 20;  // columns a continued line keeps for its text at least

struct Char {
    std::size_t At;     // first byte
    std::size_t Width;  // columns
    bool Blank;
    bool Wide;
};

std::size_t LengthAt(std::string_view text, std::size_t at)
{
    const auto b = static_cast<unsigned char>(text[at]);
    const std::size_t length = b < 0xc0 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    return std::min(length, text.size() - at);
}

// Japanese punctuation that must not start a line, and what must not end one.
bool NoBreakBefore(std::string_view c)
{
    for (const char* p : {"、", "。", "，", "．", "）", "」", "』", "】", "・", "ー", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ",
                          "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", ")", ",", "."})
        if (c == p)
            return true;
    return false;
}
bool NoBreakAfter(std::string_view c)
{
    for (const char* p : {"（", "「", "『", "【", "("})
        if (c == p)
            return true;
    return false;
}

// Where a continued line starts: at the description, after the first gap of two blanks that
// follows some text, else at the line's own indent.
std::size_t HangingIndent(const std::vector<Char>& chars)
{
    std::size_t column = 0;
    std::size_t i = 0;
    while (i < chars.size() && chars[i].Blank)
        column += chars[i++].Width;
    const std::size_t indent = column;
    bool text = false;
    for (; i < chars.size(); ++i) {
        if (!chars[i].Blank) {
            text = true;
        } else if (text && i + 1 < chars.size() && chars[i + 1].Blank) {
            std::size_t at = column;
            while (i < chars.size() && chars[i].Blank)
                at += chars[i++].Width;
            return i < chars.size() ? at : indent;
        }
        column += chars[i].Width;
    }
    return indent;
}

void WrapLine(std::string_view line, std::size_t width, std::string& out)
{
    std::vector<Char> chars;
    std::size_t total = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = LengthAt(line, at);
        const std::size_t w = DisplayWidth(line.substr(at, length));
        chars.push_back({at, w, line[at] == ' ', w == 2});
        total += w;
        at += length;
    }
    if (total <= width) {
        out.append(line);
        return;
    }
    std::size_t hang = HangingIndent(chars);
    if (hang + MinimumText > width)
        hang = width > MinimumText + 2 ? 2 : 0;
    auto text = [&](std::size_t i) {
        return line.substr(chars[i].At, i + 1 < chars.size() ? chars[i + 1].At - chars[i].At : std::string_view::npos);
    };
    // Between chars[i - 1] and chars[i]: after a blank, or between characters where one is wide.
    auto breakable = [&](std::size_t i) {
        if (chars[i].Blank)
            return false;
        if (chars[i - 1].Blank)
            return true;
        return (chars[i - 1].Wide || chars[i].Wide) && !NoBreakBefore(text(i)) && !NoBreakAfter(text(i - 1));
    };

    std::size_t start = 0;        // first char of the line being made
    std::size_t column = 0;       // columns it has so far
    std::size_t lastBreak = 0;    // a char the line may break before, or 0 for none yet
    bool first = true;
    std::size_t i = 0;
    // The leading blanks and the option's own column are kept whole on the first line.
    const std::size_t firstBreakable = [&] {
        std::size_t c = 0;
        std::size_t k = 0;
        while (k < chars.size() && c < hang)
            c += chars[k++].Width;
        return k;
    }();
    while (i < chars.size()) {
        if (i > start && breakable(i) && (!first || i >= firstBreakable))
            lastBreak = i;
        if (column + chars[i].Width > width && lastBreak > start) {
            // Ends the line before lastBreak, without the blanks before it.
            std::size_t end = lastBreak;
            while (end > start && chars[end - 1].Blank)
                --end;
            out.append(line.substr(chars[start].At, chars[end].At - chars[start].At));
            out += '\n';
            out.append(hang, ' ');
            first = false;
            start = lastBreak;
            column = hang;
            for (std::size_t k = start; k < i; ++k)
                column += chars[k].Width;
            lastBreak = 0;
            continue;
        }
        column += chars[i].Width;
        ++i;
    }
    out.append(line.substr(chars[start].At));
}

}  // namespace

std::size_t HelpWidth()
{
    if (const char* columns = std::getenv("COLUMNS"); columns && *columns) {
        std::size_t value = 0;
        const char* end = columns + std::strlen(columns);
        if (const auto [ptr, ec] = std::from_chars(columns, end, value); ec == std::errc() && ptr == end && value > 0)
            return value;
    }
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

std::string WrapHelp(std::string_view text, std::size_t width)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        WrapLine(text.substr(0, end), width, out);
        if (end == std::string_view::npos)
            break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace sortena::cli
