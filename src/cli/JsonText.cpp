/*
 * Makes text of any bytes fit for JSON without losing the bytes. PutText and PutTexts store a
 * readable form made by ValidUtf8 and, only where a text is not UTF-8, an exact form made by
 * PercentBytes.
 */
#include "cli/JsonText.h"

#include "core/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sortena::cli {

namespace {

// How many bytes a character starting with this byte takes; 0 for a byte no character starts with.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

std::string ValidUtf8(std::string_view text)
{
    if (IsUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        if (n != 0 && i + n <= text.size() && IsUtf8(text.substr(i, n))) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only this one byte is replaced, so that the characters after a broken sequence
            // survive: E9 74 gives U+FFFD and then t, though E9 announces three bytes.
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

std::string PercentBytes(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // A plain char may be negative, which would break the comparisons and the index into Hex.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || b == '%') {
            out.push_back('%');
            out.push_back(Hex[b >> 4]);
            out.push_back(Hex[b & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void PutText(nlohmann::json& object, const std::string& key, std::string_view text)
{
    object[key] = ValidUtf8(text);
    // The bytes 63 61 66 E9 also get the exact form caf%E9.
    if (!IsUtf8(text))
        object[key + "_bytes"] = PercentBytes(text);
}

void PutTexts(nlohmann::json& object, const std::string& key, const std::vector<std::string>& texts)
{
    nlohmann::json& list = object[key] = nlohmann::json::array();
    for (const std::string& t : texts)
        list.push_back(ValidUtf8(t));
    if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return IsUtf8(t); }))
        return;
    // One text that is not UTF-8 brings in the whole second array, valid texts included, so that
    // an index means the same name in both.
    nlohmann::json& bytes = object[key + "_bytes"] = nlohmann::json::array();
    for (const std::string& t : texts)
        bytes.push_back(PercentBytes(t));
}

}  // namespace sortena::cli
