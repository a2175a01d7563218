// The system's reasons (errno values) in the words of the program: every message that gives the
// system's reason takes it from here.
#pragma once

#include <string>

namespace sortena {

// "アクセスが許可されていません", "空き容量がありません" ...; for a value with no words of its own,
// the system's text with its number.
std::string ErrorText(int error);

}  // namespace sortena
