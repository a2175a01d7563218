/*
 * Works out the subfolder a copy goes into and shapes its name for a device's display. Folder
 * numbers follow from plain division of the copy's place in the run. Name lengths are counted in
 * UTF-8 characters, not bytes: NameChars and FirstChars both step through CharLength, so counting
 * and cutting agree on where a character ends.
 */
#include "core/DeviceNames.h"

#include <algorithm>

namespace sortena {

namespace {

// The length of the well-formed UTF-8 sequence starting at text[at], or 1 for a byte that starts none.
std::size_t CharLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the single-byte case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong form
        if (lead == 0xED)
            high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text counts byte by byte, which also keeps the loop
    // below inside the text.
    if (at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        // Only the second byte has the narrowed range; later ones may be anything from 0x80 to
        // 0xBF.
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 1;
    }
    return length;
}

// The first bytes of text that hold at most chars whole characters.
std::string_view FirstChars(std::string_view text, std::size_t chars)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < text.size(); ++n)
        at += CharLength(text, at);
    return text.substr(0, at);
}

}  // namespace

std::size_t FolderIndex(std::size_t copyIndex, std::size_t folderSize)
{
    return folderSize == 0 ? 0 : copyIndex / folderSize;
}

std::size_t FolderCount(std::size_t count, std::size_t folderSize)
{
    if (count == 0)
        return 0;
    // Rounds up so that a part-filled folder counts: 101 copies at 50 a folder need (101 + 49) /
    // 50 = 3.
    return folderSize == 0 ? 1 : (count + folderSize - 1) / folderSize;
}

std::string FolderName(std::size_t folderIndex, std::size_t folderCount)
{
    // The width follows the larger of the count and this folder's own number, so a count that is
    // too small does no harm. Index 4 of 120 folders gives "005", index 0 of 5 gives "01".
    const std::string last = std::to_string(std::max(folderCount, folderIndex + 1));
    std::string name = std::to_string(folderIndex + 1);
    const std::size_t width = std::max<std::size_t>(2, last.size());
    if (name.size() < width)
        name.insert(0, width - name.size(), '0');
    return name;
}

std::size_t NameChars(std::string_view name)
{
    std::size_t chars = 0;
    for (std::size_t at = 0; at < name.size(); at += CharLength(name, at))
        ++chars;
    return chars;
}

std::string_view NameExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot);
}

std::string FitNameLength(std::string_view name, std::size_t numberBegin, std::size_t numberEnd,
                          std::size_t maxChars)
{
    if (maxChars == 0 || NameChars(name) <= maxChars)
        return std::string(name);
    numberEnd = std::min(numberEnd, name.size());
    numberBegin = std::min(numberBegin, numberEnd);
    // An extension that reaches into the number is not one: the number is kept whatever follows it.
    std::string_view extension = NameExtension(name);
    // In "a.001" with the number at [2, 5), the extension would be ".001" and hold the number
    // itself, so it is dropped.
    if (name.size() - extension.size() < numberEnd)
        extension = {};
    const std::string_view head = name.substr(0, numberBegin);
    const std::string_view number = name.substr(numberBegin, numberEnd - numberBegin);
    const std::string_view tail = name.substr(numberEnd, name.size() - numberEnd - extension.size());

    const std::size_t fixed = NameChars(number) + NameChars(extension);
    // The head takes its share of the room first, the tail gets the rest. "Mix 001 Long Title.mp3"
    // cut to 12: number and extension take 7, "Mix " takes 4 of the remaining 5, and the tail
    // keeps one space. With no room left, number and extension stay whole even above maxChars.
    std::size_t room = maxChars > fixed ? maxChars - fixed : 0;
    const std::string_view keptHead = FirstChars(head, std::min(room, NameChars(head)));
    room -= NameChars(keptHead);
    const std::string_view keptTail = FirstChars(tail, room);
    std::string fitted;
    fitted.reserve(keptHead.size() + number.size() + keptTail.size() + extension.size());
    fitted.append(keptHead).append(number).append(keptTail).append(extension);
    return fitted;
}

std::string NumberOnlyName(std::string_view numberText, std::string_view sourceName)
{
    std::string name(numberText);
    name.append(NameExtension(sourceName));
    return name;
}

}  // namespace sortena
