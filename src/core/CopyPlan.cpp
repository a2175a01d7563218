#include "core/CopyPlan.h"

#include "core/ErrorText.h"
#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace sortena {

std::size_t CopyPlan::Count(PlanStatus status) const
{
    std::size_t n = 0;
    for (const PlanEntry& e : Entries)
        n += e.Status == status ? 1 : 0;
    return n;
}

std::uint64_t CopyPlan::TotalBytes() const
{
    std::uint64_t total = 0;
    for (const PlanEntry& e : Entries)
        total += e.Size;
    return total;
}

bool WillBeCopied(const CopyPlan& plan, const PlanEntry& entry)
{
    switch (entry.Status) {
    case PlanStatus::Ready:
    case PlanStatus::OrderWarning: return true;
    case PlanStatus::TargetExists:
    case PlanStatus::DuplicateTarget: return plan.Overwrite;
    default: return false;
    }
}

bool NeedsMoreSpace(const CopyPlan& plan, const platform::FreeSpace& space)
{
    return plan.Probed && space.Known && plan.BytesToWrite > space.Available;
}

namespace {

struct FileIdHash {
    std::size_t operator()(const platform::FileId& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.Ino * 0x9E3779B97F4A7C15ull ^ id.Dev);
    }
};

// What probing found of one entry, kept for the passes over the whole plan.
struct Probed {
    platform::SourceFacts Source;
    platform::TargetFacts Target;
};

// With the guard off, a copy replaces what has its name. If that is the source of a later entry
// (the output folder is a source folder: "x" copied as "1x" before "1x" is read), the later
// entry's file would be gone before it is read: such a copy is not made.
void MarkSourceConflicts(CopyPlan& plan, const std::vector<Probed>& facts)
{
    std::unordered_map<platform::FileId, std::size_t, FileIdHash> lastReadById;
    std::unordered_map<std::string_view, std::size_t> lastReadByPath;
    for (std::size_t k = 0; k < plan.Entries.size(); ++k) {
        const platform::SourceFacts& source = facts[k].Source;
        if (source.Kind != platform::PathKind::Regular)
            continue;
        const std::size_t index = plan.Entries[k].Index;  // entries are in list order: the last one wins
        lastReadById[source.Id] = index;
        lastReadById[source.NameId] = index;
        lastReadByPath[plan.Entries[k].Source] = index;
    }
    for (std::size_t k = 0; k < plan.Entries.size(); ++k) {
        PlanEntry& e = plan.Entries[k];
        if (facts[k].Target.Kind != platform::TargetKind::Taken || !WillBeCopied(plan, e))
            continue;
        std::size_t reader = e.Index;
        if (auto it = lastReadById.find(facts[k].Target.Id); it != lastReadById.end())
            reader = std::max(reader, it->second);
        if (auto it = lastReadByPath.find(e.Target); it != lastReadByPath.end())
            reader = std::max(reader, it->second);
        if (reader > e.Index) {
            e.Status = PlanStatus::WouldDestroySource;
            e.SourceOf = reader;
        }
    }
}

// The most room the run takes at any moment, copies rounded up to the medium's blocks: a
// replaced file gives its room back only after its replacement is whole.
std::uint64_t PeakBytes(const CopyPlan& plan, const std::vector<Probed>& facts)
{
    const std::uint64_t block = plan.Space.BlockSize;
    std::uint64_t peak = 0;
    std::uint64_t used = 0;
    for (std::size_t k = 0; k < plan.Entries.size(); ++k) {
        const PlanEntry& e = plan.Entries[k];
        if (!WillBeCopied(plan, e))
            continue;
        used += platform::RoundUpToBlock(e.Size, block);
        peak = std::max(peak, used);
        if (e.Status == PlanStatus::TargetExists && facts[k].Target.Kind == platform::TargetKind::Taken)
            used -= std::min(used, platform::RoundUpToBlock(facts[k].Target.Size, block));
    }
    return peak;
}

}  // namespace

CopyPlan MakeCopyPlan(const std::vector<TData>& list, const PlanRequest& request)
{
    CopyPlan plan;
    plan.OutputDir = OutputDirectory(request.OutDirText);
    plan.Overwrite = !request.FailIfExists;
    plan.KetaNum = request.Format.KetaNum;
    const std::vector<bool>* selection = request.Selection;

    std::size_t count = list.size();
    if (selection) {
        count = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            count += i < selection->size() && (*selection)[i] ? 1 : 0;
    }
    plan.Entries.reserve(count);
    // Target name -> Index of the first entry that will write it.
    std::unordered_map<std::string_view, std::size_t> writers;
    writers.reserve(count);

    for (std::size_t i = 0; i < list.size(); ++i) {
        if (selection && !(i < selection->size() && (*selection)[i]))
            continue;
        const TData& data = list[i];
        PlanEntry& e = plan.Entries.emplace_back();
        e.Index = i;
        e.Number = EntryNumber(request.Format.InitNum, i);
        e.NumberText = NumberText(e.Number, request.Format.KetaNum);
        e.Category = data.Cate;
        e.Source = data.FullPath();
        e.TargetName = TargetName(request.Format, data, e.NumberText);
        e.Target = plan.OutputDir + e.TargetName;
    }

    std::vector<Probed> facts;
    if (request.Probe) {
        plan.Probed = true;
        const platform::FolderFacts folder = platform::DescribeFolder(plan.OutputDir);
        plan.Medium = folder.Medium;
        plan.Space = folder.Space;
        plan.OutputWriteError = platform::DirectoryWriteError(plan.OutputDir);
        facts.resize(plan.Entries.size());
    }

    // Duplicates are looked up by name after the vector has stopped growing, so the views stay valid.
    for (std::size_t k = 0; k < plan.Entries.size(); ++k) {
        PlanEntry& e = plan.Entries[k];
        // The name must also be what the file system sees as the last part of the target: an output
        // directory ending in a backslash, which is no separator here, would put the copy beside it.
        const std::size_t sep = e.Target.rfind(PlatformSeparator);
        const std::string_view lastPart =
            sep == std::string::npos ? std::string_view(e.Target) : std::string_view(e.Target).substr(sep + 1);
        if (!IsAllowedFileName(e.TargetName) || lastPart != e.TargetName) {
            e.Status = PlanStatus::NameNotAllowed;
            continue;
        }
        bool targetExists = false;
        if (request.Probe) {
            if (!platform::NameFitsMedium(e.TargetName, plan.Medium.Family)) {
                e.Status = PlanStatus::NameNotAllowedOnMedium;
                continue;
            }
            const platform::SourceFacts& source = facts[k].Source = platform::ProbeSource(e.Source);
            e.Size = source.Size;
            if (source.Kind == platform::PathKind::Missing) {
                e.Status = PlanStatus::SourceMissing;
                continue;
            }
            if (source.Kind == platform::PathKind::NotRegular) {
                e.Status = PlanStatus::NotRegular;
                continue;
            }
            if (!source.Readable) {
                e.Status = PlanStatus::SourceUnreadable;
                continue;
            }
            if (plan.Medium.MaxFileSize && e.Size > plan.Medium.MaxFileSize) {
                e.Status = PlanStatus::TooLargeForMedium;
                continue;
            }
            const platform::TargetFacts& target = facts[k].Target = platform::ProbeTarget(e.Target);
            if (target.Kind == platform::TargetKind::Folder) {
                e.Status = PlanStatus::TargetIsFolder;
                continue;
            }
            targetExists = target.Kind == platform::TargetKind::Taken;
        }
        auto [it, first] = writers.emplace(std::string_view(e.TargetName), e.Index);
        if (targetExists && request.FailIfExists)
            e.Status = PlanStatus::TargetExists;
        else if (!first) {
            e.Status = PlanStatus::DuplicateTarget;
            e.DuplicateOf = it->second;
        } else if (targetExists)
            e.Status = PlanStatus::TargetExists;
        else
            e.Status = PlanStatus::Ready;
    }

    // Copied all the same, but the user is told: the names would not sort in the list's order.
    for (PlanEntry& e : plan.Entries) {
        if (e.Status == PlanStatus::Ready && BreaksOrder(e.Number, plan.Entries.front().Number, plan.KetaNum))
            e.Status = PlanStatus::OrderWarning;
    }

    if (request.Probe) {
        if (plan.Overwrite)
            MarkSourceConflicts(plan, facts);
        if (plan.OutputWriteError != 0) {
            for (PlanEntry& e : plan.Entries) {
                if (WillBeCopied(plan, e))
                    e.Status = PlanStatus::OutputNotWritable;
            }
        }
        plan.BytesToWrite = PeakBytes(plan, facts);
    }
    return plan;
}

OutDirCheck CheckOutputDirectory(std::string_view outDirText)
{
    if (outDirText.empty())
        return OutDirCheck::Empty;
    const std::string dir(outDirText);
    if (outDirText.find('\0') != std::string_view::npos || !platform::IsDirectory(dir))
        return OutDirCheck::Missing;
    switch (platform::DirectoryWriteError(dir)) {
    case 0: return OutDirCheck::Ok;
    case EROFS: return OutDirCheck::ReadOnly;
    default: return OutDirCheck::NotWritable;
    }
}

std::string OutDirRefusalText(OutDirCheck check, std::string_view outDirText)
{
    switch (check) {
    case OutDirCheck::Ok: return {};
    case OutDirCheck::Empty: return "出力先ディレクトリが指定されていません。\n出力先を指定してから実行してください。";
    case OutDirCheck::Missing:
        return "出力先ディレクトリ「" + std::string(outDirText) + "」が見つかりません。\n" +
               "出力先を確かめてから実行してください。";
    case OutDirCheck::ReadOnly:
        return "出力先ディレクトリ「" + std::string(outDirText) + "」は読み取り専用の媒体にあります。\n" +
               "書き込みできる出力先を指定してから実行してください。";
    case OutDirCheck::NotWritable:
        return "出力先ディレクトリ「" + std::string(outDirText) + "」にファイルを作る権限がありません。\n" +
               "出力先を確かめてから実行してください。";
    }
    return {};
}

namespace {

// What the executor reports for an entry the plan already ruled out.
std::optional<platform::CopyStatus> FinalStatus(PlanStatus status)
{
    using platform::CopyStatus;
    switch (status) {
    case PlanStatus::NameNotAllowed: return CopyStatus::NameNotAllowed;
    case PlanStatus::NameNotAllowedOnMedium: return CopyStatus::NameNotAllowedOnMedium;
    case PlanStatus::TooLargeForMedium: return CopyStatus::FileTooLarge;
    case PlanStatus::WouldDestroySource: return CopyStatus::WouldDestroySource;
    default: return std::nullopt;
    }
}

}  // namespace

RunResult ExecutePlan(const CopyPlan& plan, const RunCallbacks& callbacks)
{
    RunResult run;
    platform::OutputFolder folder(plan.OutputDir);
    if (folder.IsOpen()) {
        run.LeftoversRemoved = folder.RemoveLeftovers();
        // Measured again: the leftovers are gone, and time has passed since the plan was made.
        const platform::FreeSpace space = folder.Space();
        if (NeedsMoreSpace(plan, space)) {
            run.Refusal = SpaceRefusalText(plan.BytesToWrite, space.Available);
            return run;
        }
    }
    run.Results.reserve(plan.Entries.size());
    RunProgress progress;
    progress.Total = plan.Entries.size();
    progress.BytesTotal = plan.TotalBytes();

    for (const PlanEntry& e : plan.Entries) {
        if (callbacks.CancelRequested && callbacks.CancelRequested()) {
            run.Cancelled = true;
            break;
        }
        progress.Current = &e;
        if (callbacks.OnProgress)
            callbacks.OnProgress(progress);

        EntryResult result;
        if (std::optional<platform::CopyStatus> final = FinalStatus(e.Status))
            result.Status = *final;
        else if (!platform::NameFitsMedium(e.TargetName, folder.Medium().Family))  // also for an unprobed plan
            result.Status = platform::CopyStatus::NameNotAllowedOnMedium;
        else
            result = folder.Copy(e.Source, e.TargetName, !plan.Overwrite);
        if (result.Ok()) {
            ++run.Copied;
            run.Bytes += result.Bytes;
        } else {
            ++run.Failed;
        }
        run.Results.push_back(result);
        ++progress.Done;
        progress.BytesDone += result.Ok() ? result.Bytes : e.Size;
        if (callbacks.OnResult)
            callbacks.OnResult(e, result);
    }
    progress.Current = nullptr;
    folder.Finish();
    // A stick pulled out at the done message must hold what the message says was copied.
    if (run.Copied > 0 && folder.Medium().Removable) {
        progress.Flushing = true;
        if (callbacks.OnProgress)
            callbacks.OnProgress(progress);
        run.FlushError = folder.Flush();
        progress.Flushing = false;
    }
    if (callbacks.OnProgress)
        callbacks.OnProgress(progress);
    return run;
}

std::string ResultText(const EntryResult& result)
{
    using platform::CopyStatus;
    const std::string why = " (" + ErrorText(result.Error) + ")";
    switch (result.Status) {
    case CopyStatus::Copied: return {};
    case CopyStatus::TargetExists: return "同じ名前のファイルが出力先にあります";
    case CopyStatus::TargetIsFolder: return "同じ名前のフォルダが出力先にあります";
    case CopyStatus::SourceMissing: return "コピー元のファイルが見つかりません";
    case CopyStatus::NotRegular: return "コピー元が通常のファイルではありません";
    case CopyStatus::SourceUnreadable: return "コピー元のファイルを読む権限がありません";
    case CopyStatus::NoPermission: return "出力先にファイルを作る権限がありません";
    case CopyStatus::ReadOnlyMedium: return "出力先は読み取り専用です";
    case CopyStatus::DiskFull: return "ディスクの空き容量が足りません";
    case CopyStatus::FileTooLarge: return "ファイルが大きすぎて、出力先のファイルシステムには書き込めません";
    case CopyStatus::NameNotAllowed: return "ファイル名として使えない名前です";
    case CopyStatus::NameNotAllowedOnMedium: return "この出力先のファイルシステムでは使えないファイル名です";
    case CopyStatus::NotSupported: return "この出力先のファイルシステムでは、コピーに必要な操作ができません" + why;
    case CopyStatus::TargetDirMissing: return "出力先ディレクトリが見つかりません";
    case CopyStatus::WouldDestroySource: return "後の項目のコピー元を上書きしてしまうため、コピーしませんでした";
    case CopyStatus::Other: break;
    }
    return "エラーが発生しました" + why;
}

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
    case CopyStatus::Other: break;
    }
    return "error";
}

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

std::string FormatBytes(std::uint64_t bytes)
{
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string SpaceRefusalText(std::uint64_t needed, std::uint64_t available)
{
    return "出力先の空き容量が足りないため、コピーを始めませんでした。\n"
           "必要な容量: " + FormatBytes(needed) + "\n" +
           "空き容量: " + FormatBytes(available) + "\n" +
           "出力先のファイルを減らすか、別の出力先を指定してください。";
}

std::string RunSummaryText(const CopyPlan& plan, const RunResult& result)
{
    if (!result.Refusal.empty())
        return result.Refusal;
    if (result.Failed == 0 && !result.Cancelled && result.FlushError == 0)
        return {};
    const std::string total = std::to_string(plan.Entries.size());
    std::string text;
    if (result.Cancelled) {
        text += "コピーを中止しました。\n";
        text += total + " 件中 " + std::to_string(result.Copied) + " 件をコピーしました。\n";
    }
    if (result.Failed > 0) {
        text += total + " 件中 " + std::to_string(result.Failed) + " 件のファイルをコピーできませんでした。\n";
        for (std::size_t i = 0; i < result.Results.size(); ++i) {
            if (result.Results[i].Ok())
                continue;
            const PlanEntry& e = plan.Entries[i];
            text += "最初のファイル: " + e.Source + "\n";
            text += "コピー先: " + e.TargetName + "\n";
            text += "理由: " + ResultText(result.Results[i]) + "\n";
            break;
        }
    }
    if (result.FlushError != 0) {
        text += "出力先への書き込みを最後まで終えられませんでした (" + ErrorText(result.FlushError) +
                ")。\n取り外す前に、コピーしたファイルを確かめてください。\n";
    }
    return text;
}

}  // namespace sortena
