#include "extras/Extras.h"

#include "core/MediaTags.h"
#include "extras/NaturalOrder.h"
#include "extras/PictureFit.h"
#include "i18n/Translation.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace sortena {

namespace {

std::vector<std::size_t> NaturalRanks(const std::vector<std::string>& names)
{
    const std::vector<QCollatorSortKey> keys = NaturalSortKeys(names);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::size_t> ranks(names.size());
    std::size_t rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && keys[order[k - 1]].compare(keys[order[k]]) != 0)
            rank = k;
        ranks[order[k]] = rank;
    }
    return ranks;
}

// sortena-copy has its own copy of the C++ runtime, this module the system's: an exception must not
// pass from one to the other. Each entry is noexcept, so that one (memory running out) ends the
// program here rather than unwinding into the other runtime's frames.
const ExtrasV2 Table{
    []() noexcept { return LoadEnglishTranslator(); },
    [](const std::vector<std::string>& names) noexcept { return NaturalRanks(names); },
    [](const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
       const std::function<bool(std::size_t, std::size_t)>& progress) noexcept {
        return OrderByMedia(list, indices, order, progress);
    },
    [](const std::string& source, PictureBox box, int outFd) noexcept { return FitPicture(source, box, outFd); },
    [](const std::string& path) noexcept { return ReadAudioLength(path); },
};

}  // namespace

}  // namespace sortena

extern "C" __attribute__((visibility("default"))) const sortena::ExtrasV2* sortena_extras_v2()
{
    return &sortena::Table;
}
