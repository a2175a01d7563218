// When two file names are the same name to a user though not the same bytes: a name composed
// (NFC, as Linux and Windows mostly write it) against the same name decomposed (NFD, as macOS
// writes it), and names that differ in letter case only (as Windows does not tell them apart).
#pragma once

#include <string>
#include <string_view>

namespace sortena {

// The name's canonical decomposition (NFD) in canonical order: equal for NFC- and NFD-equal names.
// Bytes that are not UTF-8 stand for themselves.
std::u32string CanonicalKey(std::string_view utf8);

// The same with every letter in lower case: equal for names that differ in case too.
std::u32string CaselessKey(std::string_view utf8);

}  // namespace sortena
