// The texts of a run's results for the user, and their short machine names: what the window,
// the preview and sortena-copy say of an entry, a refused output folder and a whole run.
#include "core/CopyPlan.h"

#include "core/ErrorText.h"
#include "core/Translate.h"

#include <cstdio>

namespace sortena {

// Only Ok gives an empty text, so an empty result means the folder may be used. A new kind of
// refusal needs its own case: a value no case handles falls out of the switch to the same empty
// text, and would read as accepted. Empty is the one refusal that does not quote outDirText, there
// being no path to show.
std::string OutDirRefusalText(OutDirCheck check, std::string_view outDirText)
{
    switch (check) {
    case OutDirCheck::Ok: return {};
    case OutDirCheck::Empty: return Tr("CopyPlan", "出力先ディレクトリが指定されていません。\n出力先を指定してから実行してください。");
    case OutDirCheck::Missing:
        return Substitute(Tr("CopyPlan", "出力先ディレクトリ「%1」が見つかりません。\n"
                                         "出力先を確かめてから実行してください。"), {outDirText});
    case OutDirCheck::ReadOnly:
        return Substitute(Tr("CopyPlan", "出力先ディレクトリ「%1」は読み取り専用の媒体にあります。\n"
                                         "書き込みできる出力先を指定してから実行してください。"), {outDirText});
    case OutDirCheck::NotWritable:
        return Substitute(Tr("CopyPlan", "出力先ディレクトリ「%1」にファイルを作る権限がありません。\n"
                                         "出力先を確かめてから実行してください。"), {outDirText});
    }
    return {};
}

// Only Copied gives an empty text. CopiedUntagged gives one although a copy was made, so a text
// here is not by itself a sign of failure. Detail supplies the reason for ConversionFailed and
// CopiedUntagged, while the system's error number supplies it for NotSupported, an unreadable
// read-back and Other.
std::string ResultText(const EntryResult& result)
{
    using platform::CopyStatus;
    const std::string why = ErrorText(result.Error);
    switch (result.Status) {
    case CopyStatus::Copied: return {};
    case CopyStatus::TargetExists: return Tr("CopyPlan", "同じ名前のファイルが出力先にあります");
    case CopyStatus::TargetIsFolder: return Tr("CopyPlan", "同じ名前のフォルダが出力先にあります");
    case CopyStatus::SourceMissing: return Tr("CopyPlan", "コピー元のファイルが見つかりません");
    case CopyStatus::NotRegular: return Tr("CopyPlan", "コピー元が通常のファイルではありません");
    case CopyStatus::SourceUnreadable: return Tr("CopyPlan", "コピー元のファイルを読む権限がありません");
    case CopyStatus::NoPermission: return Tr("CopyPlan", "出力先にファイルを作る権限がありません");
    case CopyStatus::ReadOnlyMedium: return Tr("CopyPlan", "出力先は読み取り専用です");
    case CopyStatus::DiskFull: return Tr("CopyPlan", "ディスクの空き容量が足りません");
    case CopyStatus::FileTooLarge: return Tr("CopyPlan", "ファイルが大きすぎて、出力先のファイルシステムには書き込めません");
    case CopyStatus::NameNotAllowed: return Tr("CopyPlan", "ファイル名として使えない名前です");
    case CopyStatus::NameNotAllowedOnMedium: return Tr("CopyPlan", "この出力先のファイルシステムでは使えないファイル名です");
    case CopyStatus::NotSupported:
        return Substitute(Tr("CopyPlan", "この出力先のファイルシステムでは、コピーに必要な操作ができません (%1)"), {why});
    case CopyStatus::TargetDirMissing: return Tr("CopyPlan", "出力先ディレクトリが見つかりません");
    case CopyStatus::WouldDestroySource: return Tr("CopyPlan", "後の項目のコピー元を上書きしてしまうため、コピーしませんでした");
    case CopyStatus::ConversionFailed: return Substitute(Tr("CopyPlan", "変換できませんでした: %1"), {result.Detail});
    case CopyStatus::ConverterMissing: return Tr("Conversion", "ffmpeg がインストールされていません");
    case CopyStatus::SourceChanged: return Tr("CopyPlan", "コピー中にコピー元が変更されました");
    case CopyStatus::CopiedUntagged:
        return Substitute(Tr("CopyPlan", "タグを書かずに、そのままコピーしました: %1"), {result.Detail});
    case CopyStatus::ReadBackDiffers:
        // RunVerify::Check sets Error to 0 when the copy could be read but did not match, and to
        // the read's own error otherwise, so a non-zero Error here means that no comparison took
        // place.
        return result.Error ? Substitute(Tr("CopyPlan", "コピーを読み戻せませんでした (%1)"), {why})
                            : Tr("CopyPlan", "読み戻したコピーが書き込んだ内容と違います");
    case CopyStatus::Other: break;
    }
    return Substitute(Tr("CopyPlan", "エラーが発生しました (%1)"), {why});
}

std::string ConvertingText(std::size_t converting)
{
    return converting == 0 ? std::string() : Tr("CopyPlan", "（変換中 %n 件）", nullptr, converting);
}

// The keys are literals that bypass Tr, so they stay the same in every interface language, and the
// returned view never dangles. Other shares "error" with any value that no case handles.
std::string_view ResultKey(platform::CopyStatus status)
{
    using platform::CopyStatus;
    switch (status) {
    case CopyStatus::Copied: return "copied";
    case CopyStatus::TargetExists: return "exists";
    case CopyStatus::TargetIsFolder: return "target-is-folder";
    case CopyStatus::SourceMissing: return "source-missing";
    case CopyStatus::NotRegular: return "not-regular";
    case CopyStatus::SourceUnreadable: return "source-unreadable";
    case CopyStatus::NoPermission: return "no-permission";
    case CopyStatus::ReadOnlyMedium: return "read-only";
    case CopyStatus::DiskFull: return "disk-full";
    case CopyStatus::FileTooLarge: return "too-large";
    case CopyStatus::NameNotAllowed: return "name-not-allowed";
    case CopyStatus::NameNotAllowedOnMedium: return "name-not-allowed-on-medium";
    case CopyStatus::NotSupported: return "not-supported";
    case CopyStatus::TargetDirMissing: return "output-missing";
    case CopyStatus::WouldDestroySource: return "would-destroy-source";
    case CopyStatus::ConversionFailed: return "conversion-failed";
    case CopyStatus::ConverterMissing: return "converter-missing";
    case CopyStatus::SourceChanged: return "source-changed";
    case CopyStatus::CopiedUntagged: return "copied-untagged";
    case CopyStatus::ReadBackDiffers: return "read-back-differs";
    case CopyStatus::Other: break;
    }
    return "error";
}

// These keys form a set apart from ResultKey's. Many conditions are spelled alike in both, such as
// "exists", but not all: a file too big for the medium is "too-large-for-medium" here and
// "too-large" there.
std::string_view PlanStatusKey(PlanStatus status)
{
    switch (status) {
    case PlanStatus::Ready: return "ready";
    case PlanStatus::TargetExists: return "exists";
    case PlanStatus::SourceMissing: return "source-missing";
    case PlanStatus::NotRegular: return "not-regular";
    case PlanStatus::NameNotAllowed: return "name-not-allowed";
    case PlanStatus::DuplicateTarget: return "duplicate-target";
    case PlanStatus::SourceUnreadable: return "source-unreadable";
    case PlanStatus::TargetIsFolder: return "target-is-folder";
    case PlanStatus::NameNotAllowedOnMedium: return "name-not-allowed-on-medium";
    case PlanStatus::TooLargeForMedium: return "too-large-for-medium";
    case PlanStatus::WouldDestroySource: return "would-destroy-source";
    case PlanStatus::OutputNotWritable: return "output-not-writable";
    case PlanStatus::OrderWarning: return "order-warning";
    }
    return "ready";
}

// Steps are of 1024, with one decimal from KiB up: 1023 gives "1023 B", 1536 gives "1.5 KiB", and
// 1048576 passes through 1024 KiB to become "1.0 MiB".
std::string FormatBytes(std::uint64_t bytes)
{
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // The bound on unit keeps the index inside the table: from 1024 TiB on, the number grows
    // instead of the unit, so 2 PiB shows as "2048.0 TiB".
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // The largest 64-bit count prints as "16777216.0 TiB", 14 characters, so 32 bytes hold every
    // result.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

// Each amount picks its own unit, so "3.0 GiB" needed may stand above "512.0 MiB" free.
std::string SpaceRefusalText(std::uint64_t needed, std::uint64_t available)
{
    return Substitute(Tr("CopyPlan", "出力先の空き容量が足りないため、コピーを始めませんでした。\n"
                                     "必要な容量: %1\n"
                                     "空き容量: %2\n"
                                     "出力先のファイルを減らすか、別の出力先を指定してください。"),
                      {FormatBytes(needed), FormatBytes(available)});
}

// Does not test whether there was a clash: the caller asks for this text only when PlaylistClash
// names the file in the way.
std::string PlaylistClashText(const PlanInfo& info)
{
    return Substitute(Tr("CopyPlan", "プレイリスト「%1」を作れませんでした: コピーするファイル「%2」と同じ名前です"),
                      {info.PlaylistName, info.PlaylistClash});
}

// Each warning ends with its own newline, because RunSummaryText appends its further lines
// straight after this text. With nothing to warn of, the result is empty.
std::string RunWarningsText(const RunResult& result)
{
    std::string text;
    if (result.FolderGone)
        text += Tr("CopyPlan", "コピーの途中で出力先ディレクトリがなくなったため、コピーを止めました。") + "\n";
    if (!result.LeftoversKept.empty()) {
        text += Tr("CopyPlan", "途中で止まった前回のコピーの記録にある次の %n 件は、書きかけのコピーと確かめられないため、"
                               "そのまま残しました:", nullptr, result.LeftoversKept.size()) + "\n";
        for (const std::string& path : result.LeftoversKept)
            text += path + "\n";
    }
    return text;
}

// A refusal is returned alone. Otherwise the order is warnings, untagged copies, cancellation,
// failures, flush error and the read-back's verdict. A run with none of these to report gives an
// empty text.
std::string RunSummaryText(const CopyPlan& plan, const RunResult& result)
{
    const std::size_t total = plan.Size();
    if (!result.Refusal.empty())
        return result.Refusal;
    std::string text = RunWarningsText(result);
    long long untagged = 0;
    for (const EntryResult& r : result.Results)
        untagged += r.Status == platform::CopyStatus::CopiedUntagged ? 1 : 0;
    if (untagged > 0) {
        text += Tr("CopyPlan", "%n 件はタグを書けず、そのままコピーしました。", nullptr, untagged) + "\n";
        // Results run parallel to the plan, so index i serves both. Only the first untagged copy
        // is named, and Fill is called for that entry alone.
        for (std::size_t i = 0; i < result.Results.size(); ++i) {
            if (result.Results[i].Status != platform::CopyStatus::CopiedUntagged)
                continue;
            PlanEntry e;
            plan.Fill(i, e);
            text += Substitute(Tr("CopyPlan", "最初のファイル: %1\n理由: %2"), {e.TargetName, result.Results[i].Detail}) + "\n";
            break;
        }
    }
    // Built before the early return because both ways out append it: a run without failures still
    // reports its read-back. A cancelled run leaves it out.
    const std::string verified = plan.Info.Verify && !result.Cancelled ? VerifyText(plan, result) + "\n" : std::string();
    // A flush error alone is enough to go on: the system may report a failed write only at the
    // flush, after each copy seemed to succeed.
    if (result.Failed == 0 && !result.Cancelled && result.FlushError == 0)
        return text + verified;
    if (result.Cancelled) {
        text += Tr("CopyPlan", "コピーを中止しました。") + "\n";
        // Filled in two steps: Tr puts the plan's size in for %n, then Substitute puts the copied
        // count in for %1, so 3 copies from a list of 10 read "10 件中 3 件".
        text += Substitute(Tr("CopyPlan", "%n 件中 %1 件をコピーしました。", nullptr, total), {std::to_string(result.Copied)}) +
                "\n";
    }
    // Not an alternative to the cancelled text: a cancelled run with failures shows both. Copies
    // that failed their read-back count here too, since RunVerify::Check moves them from Copied to
    // Failed.
    if (result.Failed > 0) {
        text += Substitute(Tr("CopyPlan", "%n 件中 %1 件のファイルをコピーできませんでした。", nullptr, total),
                           {std::to_string(result.Failed)}) + "\n";
        for (std::size_t i = 0; i < result.Results.size(); ++i) {
            if (result.Results[i].Ok())
                continue;
            PlanEntry e;
            plan.Fill(i, e);
            text += Substitute(Tr("CopyPlan", "最初のファイル: %1\nコピー先: %2\n理由: %3"),
                               {e.Source, e.TargetName, ResultText(result.Results[i])}) + "\n";
            break;
        }
    }
    if (result.FlushError != 0) {
        text += Substitute(Tr("CopyPlan", "出力先への書き込みを最後まで終えられませんでした (%1)。\n"
                                          "取り外す前に、コピーしたファイルを確かめてください。"),
                           {ErrorText(result.FlushError)}) + "\n";
    }
    return text + verified;
}

// Joins two independent verdicts, on the contents and on the medium's order; a bad copy does not
// suppress the second. No newline ends the text, so RunSummaryText adds one.
std::string VerifyText(const CopyPlan& plan, const RunResult& result)
{
    std::string text;
    if (result.ReadBackFailed == 0) {
        text = Tr("CopyPlan", "読み戻して確かめました。");
    } else {
        text = Tr("CopyPlan", "%n 件のコピーは、読み戻した内容が書き込んだ内容と違いました。", nullptr, result.ReadBackFailed);
        for (std::size_t i = 0; i < result.Results.size(); ++i) {
            if (result.Results[i].Status != platform::CopyStatus::ReadBackDiffers)
                continue;
            PlanEntry e;
            plan.Fill(i, e);
            // ResultText in the brackets tells whether this copy read back differently or could
            // not be read at all, which the count above does not separate.
            text += Substitute(Tr("CopyPlan", "最初のファイル: %1 (%2)。"), {e.TargetName, ResultText(result.Results[i])});
            break;
        }
    }
    switch (result.EntryOrder) {
    case EntryOrderVerdict::List: text += Tr("CopyPlan", "媒体上のファイルの並びもリストの順です。"); break;
    case EntryOrderVerdict::Differs: {
        PlanEntry e;
        // FirstOutOfOrder is already a position in the plan, translated by Check from its own list
        // of copies. If entry 1 was not copied, the copies stand at 0, 2 and 3, and the second one
        // out of place gives 2. It is set only together with Differs.
        plan.Fill(result.FirstOutOfOrder, e);
        text += Substitute(Tr("CopyPlan", "媒体上のファイルの並びがリストの順と違います (最初は %1)。"), {e.TargetName});
        break;
    }
    // Check reports this when neither the volume itself nor readdir can show the order, as on a
    // medium outside the FAT family.
    case EntryOrderVerdict::Unknown: text += Tr("CopyPlan", "媒体上のファイルの並びは調べられませんでした。"); break;
    }
    return text;
}

}  // namespace sortena
