// Names as people read them on a terminal: a byte that would move the cursor, ring or change the
// terminal's state, or that is no UTF-8 at all, is shown as an escape, as ls shows such names.
#pragma once

#include <string>
#include <string_view>

namespace sortena::cli {

// \t \n \r for those, \xHH for any other control byte (C0, DEL) or a byte that starts no valid
// UTF-8 sequence, \u00HH for a C1 control written in UTF-8. Everything else as it is, a backslash
// too (a list file from Windows is full of them). A name without any of these comes back unchanged.
std::string Escaped(std::string_view name);

}  // namespace sortena::cli
