#include "PlanText.h"

#include <algorithm>

namespace sortena {

namespace {

// The planned entry with this list index (entries are in list order), or null.
const PlanEntry* EntryAt(const CopyPlan& plan, std::size_t index)
{
    auto it = std::lower_bound(plan.Entries.begin(), plan.Entries.end(), index,
                               [](const PlanEntry& e, std::size_t i) { return e.Index < i; });
    return it != plan.Entries.end() && it->Index == index ? &*it : nullptr;
}

}  // namespace

bool WillBeCopied(const CopyPlan& plan, const PlanEntry& entry)
{
    switch (entry.Status) {
    case PlanStatus::Ready: return true;
    case PlanStatus::TargetExists:
    case PlanStatus::DuplicateTarget: return plan.Overwrite;
    case PlanStatus::SourceMissing:
    case PlanStatus::NotRegular:
    case PlanStatus::NameNotAllowed: return false;
    }
    return false;
}

std::string PlanStatusText(const CopyPlan& plan, const PlanEntry& entry)
{
    const char* outcome = plan.Overwrite ? "上書きします" : "コピーしません";
    switch (entry.Status) {
    case PlanStatus::Ready: return "コピーします";
    case PlanStatus::TargetExists: return std::string("出力先に同じ名前のファイルがあります: ") + outcome;
    case PlanStatus::SourceMissing: return "コピー元のファイルが見つかりません";
    case PlanStatus::NotRegular: return "コピー元が通常のファイルではありません";
    case PlanStatus::NameNotAllowed: return "ファイル名として使えない名前です";
    case PlanStatus::DuplicateTarget: {
        const PlanEntry* first = EntryAt(plan, entry.DuplicateOf);
        const std::string who = first ? "番号 " + first->NumberText + " の項目" : "前の項目";
        return who + "とコピー先が同じです: " + outcome;
    }
    }
    return {};
}

}  // namespace sortena
