// Loading sortena-copy's module (extras/Extras.h) when a run needs it.
#pragma once

#include "core/DeviceNames.h"
#include "extras/Extras.h"

#include <string>

namespace sortena::cli {

// The module's table, loaded on the first call and kept; nullptr when it cannot be loaded, and
// then failure (when given) says which files were tried and why each failed. It is looked for
// beside the program, then in the installed folder, both found from the program's own path:
// never from the current folder or the environment, which would let others choose the code run.
const ExtrasV3* LoadExtras(std::string* failure = nullptr);

// AsciiName from the module of names in ASCII (the one part that loads ICU), looked for and loaded
// the same way; nullptr when it cannot be loaded.
AsciiNamer LoadAsciiNamer(std::string* failure = nullptr);

}  // namespace sortena::cli
