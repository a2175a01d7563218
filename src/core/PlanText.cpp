#include "core/PlanText.h"

#include "core/Translate.h"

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

// A status text that names the medium's family ("FAT") where it has a name of its own; both
// texts are marked with TrNoop.
std::string Medium(const CopyPlan& plan, const char* withFamily, const char* withoutFamily)
{
    const std::string_view name = platform::FamilyName(plan.Medium.Family);
    return name.empty() ? Tr("PlanText", withoutFamily) : Substitute(Tr("PlanText", withFamily), {name});
}

// The text for an entry of a plan whose first entry is numbered first; numberAt gives the number
// text of the entry at a list index, none when the plan does not hold it.
template <class NumberAt>
std::string StatusText(const CopyPlan& plan, const PlanEntry& entry, std::int64_t first, NumberAt&& numberAt)
{
    const char* outcome = plan.Overwrite ? TrNoop("PlanText", "上書きします") : TrNoop("PlanText", "コピーしません");
    switch (entry.Status) {
    case PlanStatus::Ready: return Tr("PlanText", "コピーします");
    case PlanStatus::TargetExists:
        return Substitute(Tr("PlanText", "出力先に同じ名前のファイルがあります: %1"), {Tr("PlanText", outcome)});
    case PlanStatus::SourceMissing: return Tr("PlanText", "コピー元のファイルが見つかりません");
    case PlanStatus::NotRegular: return Tr("PlanText", "コピー元が通常のファイルではありません");
    case PlanStatus::NameNotAllowed: return Tr("PlanText", "ファイル名として使えない名前です");
    case PlanStatus::DuplicateTarget: {
        const std::optional<std::string> number = numberAt(entry.DuplicateOf);
        return number ? Substitute(Tr("PlanText", "番号 %1 の項目とコピー先が同じです: %2"), {*number, Tr("PlanText", outcome)})
                      : Substitute(Tr("PlanText", "前の項目とコピー先が同じです: %1"), {Tr("PlanText", outcome)});
    }
    case PlanStatus::SourceUnreadable: return Tr("PlanText", "コピー元のファイルを読む権限がありません");
    case PlanStatus::TargetIsFolder: return Tr("PlanText", "出力先に同じ名前のフォルダがあります: コピーしません");
    case PlanStatus::NameNotAllowedOnMedium:
        return Medium(plan, TrNoop("PlanText", "この出力先 (%1) では使えないファイル名です"),
                      TrNoop("PlanText", "この出力先では使えないファイル名です"));
    case PlanStatus::TooLargeForMedium:
        return Medium(plan, TrNoop("PlanText", "4 GiB 以上のファイルは、この出力先 (%1) にはコピーできません"),
                      TrNoop("PlanText", "4 GiB 以上のファイルは、この出力先にはコピーできません"));
    case PlanStatus::WouldDestroySource: {
        const std::optional<std::string> number = numberAt(entry.SourceOf);
        return number ? Substitute(Tr("PlanText", "番号 %1 の項目のコピー元を上書きしてしまうため、コピーしません"), {*number})
                      : Tr("PlanText", "後の項目のコピー元を上書きしてしまうため、コピーしません");
    }
    case PlanStatus::OutputNotWritable: return Tr("PlanText", "出力先ディレクトリに書き込めないため、コピーしません");
    case PlanStatus::OrderWarning:
        return Substitute(Tr("PlanText", "%1: コピーします"), {BreaksOrderText(entry.Number, first, plan.KetaNum)});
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
