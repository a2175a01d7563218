#include "core/PlanText.h"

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

// " (FAT)": the medium's family for a status text, or nothing when it has no name of its own.
std::string Medium(const CopyPlan& plan)
{
    const std::string_view name = platform::FamilyName(plan.Medium.Family);
    return name.empty() ? std::string() : " (" + std::string(name) + ") ";
}

}  // namespace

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
    case PlanStatus::SourceUnreadable: return "コピー元のファイルを読む権限がありません";
    case PlanStatus::TargetIsFolder: return "出力先に同じ名前のフォルダがあります: コピーしません";
    case PlanStatus::NameNotAllowedOnMedium: return "この出力先" + Medium(plan) + "では使えないファイル名です";
    case PlanStatus::TooLargeForMedium: return "4 GiB 以上のファイルは、この出力先" + Medium(plan) + "にはコピーできません";
    case PlanStatus::WouldDestroySource: {
        const PlanEntry* later = EntryAt(plan, entry.SourceOf);
        const std::string who = later ? "番号 " + later->NumberText + " の項目" : "後の項目";
        return who + "のコピー元を上書きしてしまうため、コピーしません";
    }
    case PlanStatus::OutputNotWritable: return "出力先ディレクトリに書き込めないため、コピーしません";
    case PlanStatus::OrderWarning:
        return BreaksOrderText(entry.Number, plan.Entries.front().Number, plan.KetaNum) + ": コピーします";
    }
    return {};
}

std::size_t CountToBeCopied(const CopyPlan& plan)
{
    std::size_t n = 0;
    for (const PlanEntry& e : plan.Entries)
        n += WillBeCopied(plan, e) ? 1 : 0;
    return n;
}

std::string PlanSpaceRefusal(const CopyPlan& plan)
{
    return NeedsMoreSpace(plan, plan.Space) ? SpaceRefusalText(plan.BytesToWrite, plan.Space.Available)
                                            : std::string();
}

}  // namespace sortena
