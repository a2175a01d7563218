/*
 * Checks a folder's entries against a run's copies with a map from entry name to first position,
 * then a walk over the copies that stops at the first one missing or placed before its
 * predecessor.
 */
#include "core/EntryOrder.h"

#include <unordered_map>

namespace sortena {

std::string_view EntryOrderName(EntryOrderVerdict verdict)
{
    switch (verdict) {
    case EntryOrderVerdict::List: return "list";
    case EntryOrderVerdict::Differs: return "differs";
    case EntryOrderVerdict::Unknown: return "unknown";
    }
    return "unknown";
}

EntryOrderCheck CheckEntryOrder(const std::vector<std::string>& entries, const std::vector<std::string>& copies)
{
    std::unordered_map<std::string_view, std::size_t> place;
    place.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        place.emplace(entries[i], i);
    EntryOrderCheck check;
    check.Verdict = EntryOrderVerdict::List;
    std::size_t last = 0;
    for (std::size_t k = 0; k < copies.size(); ++k) {
        const auto found = place.find(copies[k]);
        // Entries a, x, b with copies b, a: b is at 2, then a at 0 is less, so FirstOutOfPlace is
        // 1.
        if (found == place.end() || (k > 0 && found->second < last)) {
            check.Verdict = EntryOrderVerdict::Differs;
            check.FirstOutOfPlace = k;
            return check;
        }
        last = found->second;
    }
    return check;
}

}  // namespace sortena
