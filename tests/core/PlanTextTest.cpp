#include "PlanText.h"

#include <gtest/gtest.h>

using namespace sortena;

namespace {

struct TextCase {
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    PlanStatus Status;
    bool Overwrite;
    bool Copied;
    std::string Text;
};

class PlanTexts : public ::testing::TestWithParam<TextCase> {};

// A plan of three entries with gaps in the list (as a selected-only run has): indices 2, 5 and 9.
// The last one's status is the case's; a duplicate takes the name of index 5.
TEST_P(PlanTexts, SayWhatTheRunWillDo)
{
    const TextCase& c = GetParam();
    CopyPlan plan;
    plan.Overwrite = c.Overwrite;
    for (std::size_t index : {2u, 5u, 9u}) {
        PlanEntry& e = plan.Entries.emplace_back();
        e.Index = index;
        e.NumberText = "0" + std::to_string(index + 1);
    }
    PlanEntry& e = plan.Entries.back();
    e.Status = c.Status;
    e.DuplicateOf = 5;

    EXPECT_EQ(PlanStatusText(plan, e), c.Text);
    EXPECT_EQ(WillBeCopied(plan, e), c.Copied);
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
                 "番号 06 の項目とコピー先が同じです: 上書きします"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.Name); });

}  // namespace
