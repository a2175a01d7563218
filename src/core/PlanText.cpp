#include "core/PlanText.h"

#include <algorithm>
#include <optional>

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

// The text for an entry of a plan whose first entry is numbered first; numberAt gives the number
// text of the entry at a list index, none when the plan does not hold it.
template <class NumberAt>
std::string StatusText(const CopyPlan& plan, const PlanEntry& entry, std::int64_t first, NumberAt&& numberAt)
{
    const char* outcome = plan.Overwrite ? "上書きします" : "コピーしません";
    switch (entry.Status) {
    case PlanStatus::Ready: return "コピーします";
    case PlanStatus::TargetExists: return std::string("出力先に同じ名前のファイルがあります: ") + outcome;
    case PlanStatus::SourceMissing: return "コピー元のファイルが見つかりません";
    case PlanStatus::NotRegular: return "コピー元が通常のファイルではありません";
    case PlanStatus::NameNotAllowed: return "ファイル名として使えない名前です";
    case PlanStatus::DuplicateTarget: {
        const std::optional<std::string> number = numberAt(entry.DuplicateOf);
        const std::string who = number ? "番号 " + *number + " の項目" : "前の項目";
        return who + "とコピー先が同じです: " + outcome;
    }
    case PlanStatus::SourceUnreadable: return "コピー元のファイルを読む権限がありません";
    case PlanStatus::TargetIsFolder: return "出力先に同じ名前のフォルダがあります: コピーしません";
    case PlanStatus::NameNotAllowedOnMedium: return "この出力先" + Medium(plan) + "では使えないファイル名です";
    case PlanStatus::TooLargeForMedium: return "4 GiB 以上のファイルは、この出力先" + Medium(plan) + "にはコピーできません";
    case PlanStatus::WouldDestroySource: {
        const std::optional<std::string> number = numberAt(entry.SourceOf);
        const std::string who = number ? "番号 " + *number + " の項目" : "後の項目";
        return who + "のコピー元を上書きしてしまうため、コピーしません";
    }
    case PlanStatus::OutputNotWritable: return "出力先ディレクトリに書き込めないため、コピーしません";
    case PlanStatus::OrderWarning: return BreaksOrderText(entry.Number, first, plan.KetaNum) + ": コピーします";
    }
    return {};
}

}  // namespace

std::string PlanStatusText(const CopyPlan& plan, const PlanEntry& entry)
{
    std::int64_t first = plan.Entries.empty() ? entry.Number : plan.Entries.front().Number;
    if (plan.PerCategory) {
        const auto it = plan.CategoryFirst.find(entry.Category);
        first = it != plan.CategoryFirst.end() ? it->second : entry.Number;
    }
    return StatusText(plan, entry, first, [&](std::size_t index) -> std::optional<std::string> {
        const PlanEntry* e = EntryAt(plan, index);
        return e ? std::optional<std::string>(e->NumberText) : std::nullopt;
    });
}

std::string PlanStatusText(const CompactPlan& plan, const PlanEntry& entry)
{
    return StatusText(plan.Info, entry, plan.FirstNumber(entry.Category), [&](std::size_t index) { return plan.NumberTextAt(index); });
}

std::size_t CountToBeCopied(const CopyPlan& plan)
{
    std::size_t n = 0;
    for (const PlanEntry& e : plan.Entries)
        n += WillBeCopied(plan, e) ? 1 : 0;
    return n;
}

std::size_t CountToBeCopied(const CompactPlan& plan)
{
    std::size_t n = 0;
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        e.Status = plan.Item(k).Status;
        n += WillBeCopied(plan.Info, e) ? 1 : 0;
    }
    return n;
}

std::string PlanSpaceRefusal(const CopyPlan& plan)
{
    return NeedsMoreSpace(plan, plan.Space) ? SpaceRefusalText(plan.BytesToWrite, plan.Space.Available)
                                            : std::string();
}

std::string PlanSpaceRefusal(const CompactPlan& plan)
{
    return PlanSpaceRefusal(plan.Info);
}

}  // namespace sortena
