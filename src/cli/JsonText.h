// One rule for every text in sortena-copy's JSON. A file name need not be UTF-8 (a name from an old
// Latin-1 disk), but JSON text must be: such a text is given as its characters with U+FFFD for
// each byte that is not part of one, and its exact bytes beside it, in a member named after it
// with "_bytes", percent-encoded: every byte outside printable ASCII, and '%' itself, as %XX.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sortena::cli {

// The text with each byte that is not part of a UTF-8 character replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// The bytes with '%', controls, space, DEL and every byte from 0x80 up as %XX (upper case).
std::string PercentBytes(std::string_view bytes);

// object[key] = the text; when it is not UTF-8, also object[key + "_bytes"] = its bytes.
void PutText(nlohmann::json& object, const std::string& key, std::string_view text);

// object[key] = the texts; when one is not UTF-8, also object[key + "_bytes"] = all of them, each
// percent-encoded, in the same order.
void PutTexts(nlohmann::json& object, const std::string& key, const std::vector<std::string>& texts);

}  // namespace sortena::cli
