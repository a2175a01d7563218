#include "CopyPlan.h"

#include <cstring>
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

CopyPlan MakeCopyPlan(const std::vector<TData>& list, const PlanRequest& request)
{
    CopyPlan plan;
    plan.OutputDir = OutputDirectory(request.OutDirText);
    plan.Overwrite = !request.FailIfExists;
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
        e.NumberText = NumberText(e.Number, request.Format.Digits);
        e.Category = data.Cate;
        e.Source = data.FullPath();
        e.TargetName = TargetName(request.Format, data, e.NumberText);
        e.Target = plan.OutputDir + e.TargetName;
    }

    // Duplicates are looked up by name after the vector has stopped growing, so the views stay valid.
    for (PlanEntry& e : plan.Entries) {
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
            platform::PathKind source = platform::ProbePath(e.Source, &e.Size);
            if (source == platform::PathKind::Missing) {
                e.Status = PlanStatus::SourceMissing;
                continue;
            }
            if (source == platform::PathKind::NotRegular) {
                e.Status = PlanStatus::NotRegular;
                continue;
            }
            targetExists = platform::PathExists(e.Target);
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
    return plan;
}

OutDirCheck CheckOutputDirectory(std::string_view outDirText)
{
    if (outDirText.empty())
        return OutDirCheck::Empty;
    if (outDirText.find('\0') != std::string_view::npos || !platform::IsDirectory(std::string(outDirText)))
        return OutDirCheck::Missing;
    return OutDirCheck::Ok;
}

std::string OutDirRefusalText(OutDirCheck check, std::string_view outDirText)
{
    switch (check) {
    case OutDirCheck::Ok: return {};
    case OutDirCheck::Empty: return "出力先ディレクトリが指定されていません。\n出力先を指定してから実行してください。";
    case OutDirCheck::Missing:
        return "出力先ディレクトリ「" + std::string(outDirText) + "」が見つかりません。\n" +
               "出力先を確かめてから実行してください。";
    }
    return {};
}

RunResult ExecutePlan(const CopyPlan& plan, const RunCallbacks& callbacks)
{
    RunResult run;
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
        if (e.Status == PlanStatus::NameNotAllowed)
            result.Status = platform::CopyStatus::NameNotAllowed;
        else
            result = platform::CopyFile(e.Source, e.Target, !plan.Overwrite);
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
    if (callbacks.OnProgress)
        callbacks.OnProgress(progress);
    return run;
}

std::string ResultText(const EntryResult& result)
{
    using platform::CopyStatus;
    switch (result.Status) {
    case CopyStatus::Copied: return {};
    case CopyStatus::TargetExists: return "同じ名前のファイルが出力先にあります";
    case CopyStatus::SourceMissing: return "コピー元のファイルが見つかりません";
    case CopyStatus::NotRegular: return "コピー元が通常のファイルではありません";
    case CopyStatus::NoPermission: return "アクセスが許可されていません";
    case CopyStatus::DiskFull: return "ディスクの空き容量が足りません";
    case CopyStatus::NameNotAllowed: return "ファイル名として使えない名前です";
    case CopyStatus::TargetDirMissing: return "出力先ディレクトリが見つかりません";
    case CopyStatus::Other: break;
    }
    return "エラーが発生しました (" + std::string(std::strerror(result.Error)) + ")";
}

std::string_view ResultKey(platform::CopyStatus status)
{
    using platform::CopyStatus;
    switch (status) {
    case CopyStatus::Copied: return "copied";
    case CopyStatus::TargetExists: return "exists";
    case CopyStatus::SourceMissing: return "source-missing";
    case CopyStatus::NotRegular: return "not-regular";
    case CopyStatus::NoPermission: return "no-permission";
    case CopyStatus::DiskFull: return "disk-full";
    case CopyStatus::NameNotAllowed: return "name-not-allowed";
    case CopyStatus::TargetDirMissing: return "output-missing";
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
    }
    return "ready";
}

std::string RunSummaryText(const CopyPlan& plan, const RunResult& result)
{
    if (result.Failed == 0 && !result.Cancelled)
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
    return text;
}

}  // namespace sortena
