/*
 * Turns a plan's statuses, conversions, tags and free space into translated texts for the user,
 * and counts the entries to be written. Tr looks a text up and Substitute fills its %1 and %2, so
 * word order is left to the translation. The functions only read the plan, and those for optional
 * remarks return an empty string when there is nothing to say.
 */
#include "core/PlanText.h"

#include "core/Translate.h"

#include <optional>
#include <vector>

namespace sortena {

namespace {

// A status text that names the medium's family ("FAT") where it has a name of its own; both
// texts are marked with TrNoop.
std::string Medium(const PlanInfo& info, const char* withFamily, const char* withoutFamily)
{
    // An empty family name picks the text without %1, which would otherwise show empty brackets.
    const std::string_view name = platform::FamilyName(info.Medium.Family);
    return name.empty() ? Tr("PlanText", withoutFamily) : Substitute(Tr("PlanText", withFamily), {name});
}

}  // namespace

std::string PlanStatusText(const CopyPlan& plan, const PlanEntry& entry)
{
    const PlanInfo& info = plan.Info;
    // TrNoop only marks these texts for translation; Tr translates the chosen one where it is put
    // into a sentence. An existing target and a duplicate one share it, since Overwrite decides
    // both.
    const char* outcome = info.Overwrite ? TrNoop("PlanText", "上書きします") : TrNoop("PlanText", "コピーしません");
    switch (entry.Status) {
    case PlanStatus::Ready: return Tr("PlanText", "コピーします");
    case PlanStatus::TargetExists:
        return Substitute(Tr("PlanText", "出力先に同じ名前のファイルがあります: %1"), {Tr("PlanText", outcome)});
    case PlanStatus::SourceMissing: return Tr("PlanText", "コピー元のファイルが見つかりません");
    case PlanStatus::NotRegular: return Tr("PlanText", "コピー元が通常のファイルではありません");
    case PlanStatus::NameNotAllowed: return Tr("PlanText", "ファイル名として使えない名前です");
    case PlanStatus::DuplicateTarget: {
        // The other entry may have no number text; the sentence then just speaks of an earlier
        // entry.
        const std::optional<std::string> number = plan.NumberTextAt(entry.DuplicateOf);
        return number ? Substitute(Tr("PlanText", "番号 %1 の項目とコピー先が同じです: %2"), {*number, Tr("PlanText", outcome)})
                      : Substitute(Tr("PlanText", "前の項目とコピー先が同じです: %1"), {Tr("PlanText", outcome)});
    }
    case PlanStatus::SourceUnreadable: return Tr("PlanText", "コピー元のファイルを読む権限がありません");
    case PlanStatus::TargetIsFolder: return Tr("PlanText", "出力先に同じ名前のフォルダがあります: コピーしません");
    case PlanStatus::NameNotAllowedOnMedium:
        return Medium(info, TrNoop("PlanText", "この出力先 (%1) では使えないファイル名です"),
                      TrNoop("PlanText", "この出力先では使えないファイル名です"));
    case PlanStatus::TooLargeForMedium:
        return Medium(info, TrNoop("PlanText", "4 GiB 以上のファイルは、この出力先 (%1) にはコピーできません"),
                      TrNoop("PlanText", "4 GiB 以上のファイルは、この出力先にはコピーできません"));
    case PlanStatus::WouldDestroySource: {
        // Here the entry referred to comes later in the list, and the text without a number says
        // so.
        const std::optional<std::string> number = plan.NumberTextAt(entry.SourceOf);
        return number ? Substitute(Tr("PlanText", "番号 %1 の項目のコピー元を上書きしてしまうため、コピーしません"), {*number})
                      : Tr("PlanText", "後の項目のコピー元を上書きしてしまうため、コピーしません");
    }
    case PlanStatus::OutputNotWritable:
        // The output folder takes files, but its subfolder cannot be made: a file has its name.
        if (!entry.Folder.empty() && info.OutputWriteError == 0)
            return Substitute(Tr("PlanText", "フォルダ「%1」と同じ名前のファイルがあるため、コピーしません"), {entry.Folder});
        return Tr("PlanText", "出力先ディレクトリに書き込めないため、コピーしません");
    case PlanStatus::OrderWarning:
        return Substitute(Tr("PlanText", "%1: コピーします"),
                          {BreaksOrderText(entry.Number, plan.FirstNumber(entry.Category), info.KetaNum)});
    }
    // A status with no case above gives an empty text. The switch has no default, so that
    // compilers which check enum switches can warn of a missed one.
    return {};
}

std::string DeviceText(const PlanEntry& entry)
{
    std::string device;
    // A conversion takes precedence: with both Convert and Fit set, only the conversion is told.
    if (entry.Convert)
        device = ConversionText(LowerExtension(entry.Source), *entry.Convert);
    else if (entry.Fit)
        device = FitText(*entry.Fit);
    // The tags follow after a space, or stand alone without one when the copy is neither converted
    // nor fitted.
    const std::string tags = TagsText(entry.Tags);
    if (!tags.empty())
        device = device.empty() ? tags : device + " " + tags;
    return device;
}

std::string TagsText(const CopyTagRequest& tags)
{
    std::vector<std::string> parts;
    // Track number 0 means no track tag, and TrackTotal is then ignored.
    if (tags.TrackNumber > 0)
        parts.push_back(Substitute(Tr("PlanText", "トラック %1/%2"),
                                   {std::to_string(tags.TrackNumber), std::to_string(tags.TrackTotal)}));
    if (!tags.TitleNumber.empty())
        parts.push_back(Substitute(Tr("PlanText", "タイトル「%1 …」"), {tags.TitleNumber}));
    if (tags.Id3v23)
        parts.push_back("ID3v2.3");
    if (parts.empty())
        return {};
    std::string joined;
    // The separator goes before each part but the first: with three parts, at i = 1 and i = 2.
    for (std::size_t i = 0; i < parts.size(); ++i)
        joined += (i ? Tr("PlanText", "、") : std::string()) + parts[i];
    return Substitute(Tr("PlanText", "［タグ: %1］"), {joined});
}

std::size_t CountToBeCopied(const CopyPlan& plan)
{
    std::size_t n = 0;
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        // Only Status is filled in, the other fields keep their defaults. The count is right only
        // as long as WillBeCopied looks at nothing else in the entry.
        e.Status = plan.Item(k).Status;
        n += WillBeCopied(plan.Info, e) ? 1 : 0;
    }
    return n;
}

std::string PlanSpaceWarning(const PlanInfo& info)
{
    // An unprobed plan gets no warning, since its space has not been looked at yet; nor does one
    // with no bytes to write, which fits anywhere.
    if (!info.Probed || info.Space.Known || info.BytesToWrite == 0)
        return {};
    // The translation context here is "CopyPlan", unlike the other texts: it is part of the lookup
    // key, so changing it alone would lose the translation.
    return Substitute(Tr("CopyPlan", "出力先の空き容量がわかりません (%1)。コピーは始めますが、"
                                     "入りきらないファイルはコピーできません。"),
                      {platform::DisplayName(info.Medium)});
}

std::string PlanSpaceRefusal(const PlanInfo& info)
{
    return NeedsMoreSpace(info, info.Space) ? SpaceRefusalText(info.BytesToWrite, info.Space.Available)
                                            : std::string();
}

}  // namespace sortena
