#include "extras/Extras.h"

#include "extras/NaturalOrder.h"
#include "i18n/Translation.h"

namespace sortena {

namespace {

// sortena-copy has its own copy of the C++ runtime, this module the system's: an exception must not
// pass from one to the other. Each entry is noexcept, so that one (memory running out) ends the
// program here rather than unwinding into the other runtime's frames.
const ExtrasV1 Table{
    []() noexcept { return LoadEnglishTranslator(); },
    [](const std::vector<std::string>& names) noexcept { return NaturalRanks(names); },
    [](const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
       const std::function<bool(std::size_t, std::size_t)>& progress) noexcept {
        return OrderByMedia(list, indices, order, progress);
    },
};

}  // namespace

}  // namespace sortena

extern "C" __attribute__((visibility("default"))) const sortena::ExtrasV1* sortena_extras_v1()
{
    return &sortena::Table;
}
