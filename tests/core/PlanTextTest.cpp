/*
 * Checks the status line shown for a plan entry and whether that entry will be copied. Each case
 * makes the same small plan without touching the disk, then writes its own status and file system
 * family into the result, so that states hard to bring about on a real disk can be tested too.
 * PlanStatusText and WillBeCopied are both asked about that one entry, which keeps the words and
 * the decision in step.
 */
#include "core/PlanText.h"

#include <gtest/gtest.h>

using namespace sortena;

namespace {

struct TextCase {
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    PlanStatus Status;
    // Turned round into the request's FailIfExists: true here means that the guard is off.
    bool Overwrite;
    bool Copied;
    std::string Text;
    // Cases that leave this out get Other, for which the text names no file system in brackets.
    platform::FsFamily Family = platform::FsFamily::Other;
};

class PlanTexts : public ::testing::TestWithParam<TextCase> {};

// A plan of three entries with gaps in the list (as a selected-only run has): indices 2, 5 and 9.
// The last one's status is the case's; a duplicate takes the name of index 5.
TEST_P(PlanTexts, SayWhatTheRunWillDo)
{
    const TextCase& c = GetParam();
    // The ten entries are alike, as the texts tell them apart by number and not by name.
    const EntryList list(std::vector<TData>(10, TData("/m/", "a.mp3", "")));
    std::vector<bool> selection(10, false);
    selection[2] = selection[5] = selection[9] = true;
    PlanRequest request;
    request.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 2, .InitNum = 1};
    request.OutDirText = "/out";
    request.FailIfExists = !c.Overwrite;
    request.Selection = &selection;
    request.Probe = false;
    CopyPlan plan = MakeCopyPlan(list, request);
    ASSERT_EQ(plan.Size(), 3u);
    // The plan was made without probing, so the family is put in by hand; the text reads it from
    // the plan's Info.
    plan.Info.Medium.Family = c.Family;
    PlanEntry e;
    // Fill takes the position in the plan, so 2 is the third selected entry, index 9 in the list.
    plan.Fill(2, e);
    e.Status = c.Status;
    // Both are list indices, set for each case though few texts use them. The plan turns them into
    // numbers: index 5 becomes 1 + 5 = 06 and index 2 becomes 03.
    e.DuplicateOf = 5;
    e.SourceOf = 2;

    EXPECT_EQ(PlanStatusText(plan, e), c.Text);
    // Turning the guard off lets an existing target and a duplicate through. A folder in the way,
    // a missing source or a source that would be destroyed still stops the copy.
    EXPECT_EQ(WillBeCopied(plan.Info, e), c.Copied);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, PlanTexts,
    ::testing::Values(
        TextCase{"Ready", PlanStatus::Ready, false, true, "コピーします"},
        TextCase{"ReadyGuardOff", PlanStatus::Ready, true, true, "コピーします"},
        TextCase{"ExistsGuardOn", PlanStatus::TargetExists, false, false,
                 "出力先に同じ名前のファイルがあります: コピーしません"},
        TextCase{"ExistsGuardOff", PlanStatus::TargetExists, true, true,
                 "出力先に同じ名前のファイルがあります: 上書きします"},
        TextCase{"SourceMissing", PlanStatus::SourceMissing, true, false, "コピー元のファイルが見つかりません"},
        TextCase{"NotRegular", PlanStatus::NotRegular, false, false, "コピー元が通常のファイルではありません"},
        TextCase{"NameNotAllowed", PlanStatus::NameNotAllowed, true, false, "ファイル名として使えない名前です"},
        TextCase{"DuplicateGuardOn", PlanStatus::DuplicateTarget, false, false,
                 "番号 06 の項目とコピー先が同じです: コピーしません"},
        TextCase{"DuplicateGuardOff", PlanStatus::DuplicateTarget, true, true,
                 "番号 06 の項目とコピー先が同じです: 上書きします"},
        TextCase{"SourceUnreadable", PlanStatus::SourceUnreadable, false, false,
                 "コピー元のファイルを読む権限がありません"},
        TextCase{"TargetIsFolderGuardOff", PlanStatus::TargetIsFolder, true, false,
                 "出力先に同じ名前のフォルダがあります: コピーしません"},
        TextCase{"NameOnFat", PlanStatus::NameNotAllowedOnMedium, false, false,
                 "この出力先 (FAT) では使えないファイル名です", platform::FsFamily::Fat},
        TextCase{"NameOnUnknownMedium", PlanStatus::NameNotAllowedOnMedium, false, false,
                 "この出力先では使えないファイル名です"},
        TextCase{"TooLargeForFat", PlanStatus::TooLargeForMedium, true, false,
                 "4 GiB 以上のファイルは、この出力先 (FAT) にはコピーできません", platform::FsFamily::Fat},
        // Names the entry whose source it would replace by its number (SourceOf is index 2 here).
        TextCase{"WouldDestroySource", PlanStatus::WouldDestroySource, true, false,
                 "番号 03 の項目のコピー元を上書きしてしまうため、コピーしません"},
        TextCase{"OutputNotWritable", PlanStatus::OutputNotWritable, false, false,
                 "出力先ディレクトリに書き込めないため、コピーしません"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.Name); });

}  // namespace
