// libFuzzer target for the list file reader: any bytes, read, saved and read again, must hold the
// invariants of ListFileCheck.h. Inputs that ever broke it go to regressions/, which the core tests
// run through the same check.
#include "ListFileCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string failure =
        sortena::CheckListFileInvariants(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "list file invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
