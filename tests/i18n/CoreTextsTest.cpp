// The core's texts through the real translation, as the window and sortena-copy load it: English
// under an English locale, and the Japanese source texts unchanged under the C locale.
#include "core/CopyPlan.h"
#include "core/ListFile.h"
#include "core/Naming.h"
#include "core/PlanText.h"
#include "core/Playlist.h"
#include "core/RunJournal.h"
#include "core/Settings.h"
#include "i18n/Translation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>

namespace sortena {
namespace {

using platform::CopyStatus;

// Plans of n entries /music/a.mp3, /music/b.mp3, ... named 01_a.mp3, 02_b.mp3, ... (or 1_a.mp3 with no
// digit count), not probed. A plan reads its list, so each list is kept for the whole test program.
CopyPlan PlanOf(std::size_t n, std::int32_t digits = 2)
{
    // The key holds both arguments, so plans of one size with different digit counts get separate
    // lists. A std::map keeps its elements in place when others are added, so a list that an
    // earlier plan reads is not moved by a later call.
    static std::map<std::pair<std::size_t, std::int32_t>, EntryList> lists;
    EntryList& list = lists[{n, digits}];
    // A new key starts with an empty list, which is filled here once. Later calls with the same
    // arguments find the size right and leave the entries alone, so they are not appended twice.
    // For n = 0 the empty list is already complete.
    if (list.size() != n) {
        // The name is a single letter counted up from 'a', which holds for up to 26 entries. The
        // largest plan asked for here has ten, ending at j.mp3.
        for (std::size_t i = 0; i < n; ++i)
            list.push_back(TData("/music/", std::string(1, static_cast<char>('a' + i)) + ".mp3", ""));
    }
    PlanRequest request;
    request.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = digits, .InitNum = 1};
    request.OutDirText = "/out";
    request.Probe = false;
    return MakeCopyPlan(list, request);
}

// The text of the last of three entries, given that status.
std::string StatusOfLast(PlanStatus status, platform::FsFamily family = platform::FsFamily::Other)
{
    // Three entries make index 2 the last, so a duplicate can point back at an earlier one. The
    // medium's family is set on the plan before the text is made, because the text for a name that
    // FAT refuses quotes it.
    CopyPlan plan = PlanOf(3);
    plan.Info.Medium.Family = family;
    PlanEntry e;
    plan.Fill(2, e);
    // The forced status goes in after Fill, so that what the plan itself works out for the entry
    // does not replace it.
    e.Status = status;
    // This is an index from 0, while the text shows the entry's number: index 0 reads as "番号 01"
    // or "No. 01". The other statuses tried here do not mention it.
    e.DuplicateOf = 0;
    return PlanStatusText(plan, e);
}

// Numbered without padding from 1, the tenth entry's 10 is wider than the first number.
std::string StatusTooWide()
{
    // Zero digits means no padding: index 0 is numbered 1, one digit wide, and index 9 is numbered
    // 10. The status is left as Fill gives it, so the expected text is the order warning followed
    // by "will be copied".
    const CopyPlan plan = PlanOf(10, 0);
    PlanEntry e;
    plan.Fill(9, e);
    return PlanStatusText(plan, e);
}

// No copy runs here; the result is written by hand. Results are in entry order, so the failure at
// index 1 must come out as /music/b.mp3 with the target 02_b.mp3, and the counters have to agree
// with the three statuses.
std::string SummaryOneFailed()
{
    const CopyPlan plan = PlanOf(3);
    RunResult run;
    run.Results = {{CopyStatus::Copied}, {CopyStatus::SourceMissing, ENOENT}, {CopyStatus::Copied}};
    run.Copied = 2;
    run.Failed = 1;
    return RunSummaryText(plan, run);
}

// A cancelled run has fewer results than the plan has entries. The expected "1 of 3" can therefore
// take its 3 only from the plan.
std::string SummaryCancelled()
{
    const CopyPlan plan = PlanOf(3);
    RunResult run;
    run.Results = {{CopyStatus::Copied}};
    run.Copied = 1;
    run.Cancelled = true;
    return RunSummaryText(plan, run);
}

// Ten entries from 95 run to 104. Two digits reach 99, so 100 is the first number that does not
// fit, and it is the one the text names.
std::string OrderWarning()
{
    NamingFormat format;
    format.KetaNum = 2;
    format.InitNum = 95;
    return OrderWarningText(format, 10);
}

// Each field set here brings its own sentence: Finished = false the one about a copy that stopped
// partway, and the one replaced entry of three splits the count into 2 files that can be deleted
// and 1 that cannot be restored. A start of 0 ns shows as 1970/01/01 00:00:00 only because the
// suite sets the time zone to UTC.
std::string UndoConfirm()
{
    RunRecord run;
    run.OutputDir = "/media/stick/";
    run.StartedNs = 0;
    run.Finished = false;
    run.Entries.resize(3);
    run.Entries[2].Replaced = true;
    return UndoConfirmText(run);
}

// Removed files are only counted in the expected text, while a changed one is listed by its path
// with the reason it was kept.
std::string UndoDone()
{
    UndoResult result;
    result.Removed = {"/media/stick/01_a.mp3", "/media/stick/02_b.mp3"};
    result.Changed = {"/media/stick/03_c.mp3"};
    return UndoResultText(result);
}

// One row of the tables below. Make is a function and not a finished string because the tables are
// built at program start, before a test has chosen the language; the text has to be made after
// that. Name becomes part of the test's name, so it must be unique within its table and keep to
// letters and digits.
struct CoreText {
    const char* Name;
    std::function<std::string()> Make;
    std::string Japanese;
    std::string English;
};

// One or two texts of each unit, with their values in place.
const CoreText Texts[] = {
    {"ResultExists", [] { return ResultText({CopyStatus::TargetExists, EEXIST}); },
     "同じ名前のファイルが出力先にあります", "A file with the same name is already in the output folder"},
    // The system's reason is translated inside the pattern.
    {"ResultOtherWithReason", [] { return ResultText({CopyStatus::Other, ENOSPC}); },
     "エラーが発生しました (空き容量がありません)", "An error occurred (No space left on the device)"},
    {"SummaryOneFailed", SummaryOneFailed,
     "3 件中 1 件のファイルをコピーできませんでした。\n最初のファイル: /music/b.mp3\nコピー先: 02_b.mp3\n"
     "理由: コピー元のファイルが見つかりません\n",
     "Could not copy 1 of 3 files.\nFirst file: /music/b.mp3\nTarget name: 02_b.mp3\n"
     "Reason: The source file was not found\n"},
    {"SummaryCancelled", SummaryCancelled, "コピーを中止しました。\n3 件中 1 件をコピーしました。\n",
     "The copy was cancelled.\nCopied 1 of 3 files.\n"},
    {"SpaceRefusal", [] { return SpaceRefusalText(3 << 20, 3 << 19); },
     "出力先の空き容量が足りないため、コピーを始めませんでした。\n必要な容量: 3.0 MiB\n空き容量: 1.5 MiB\n"
     "出力先のファイルを減らすか、別の出力先を指定してください。",
     "The copy did not start: there is not enough free space in the output folder.\nSpace needed: 3.0 MiB\n"
     "Space free: 1.5 MiB\nMake room in the output folder or choose another output folder."},
    {"OutputFolderMissing", [] { return OutDirRefusalText(OutDirCheck::Missing, "/media/stick"); },
     "出力先ディレクトリ「/media/stick」が見つかりません。\n出力先を確かめてから実行してください。",
     "The output folder “/media/stick” was not found.\nCheck the output folder before copying."},
    {"StatusDuplicate", [] { return StatusOfLast(PlanStatus::DuplicateTarget); },
     "番号 01 の項目とコピー先が同じです: コピーしません", "Same target name as entry No. 01: not copied"},
    {"StatusNameOnFat", [] { return StatusOfLast(PlanStatus::NameNotAllowedOnMedium, platform::FsFamily::Fat); },
     "この出力先 (FAT) では使えないファイル名です",
     "The output folder’s file system (FAT) does not allow this file name"},
    // The order warning inside the status pattern.
    {"StatusOrderWarning", StatusTooWide, "並び順が崩れます: 番号 10 は 1 桁に収まりません: コピーします",
     "Breaks the order: number 10 does not fit in 1 digit: will be copied"},
    {"OrderWarning", OrderWarning,
     "並び順が崩れます: 10 件では番号 100 から先が 2 桁に収まりません。桁数を増やしてください。",
     "Breaks the order: with 10 entries, the numbers from 100 on do not fit in 2 digits. Increase “Digits”."},
    {"ListFileTooShort", [] { return ReadListFile("/out/\r\npre\r\n").Refusal.Message; },
     "このファイルは 2 行しかないため、リストファイルとして開けませんでした。\n（リストファイルには 6 行以上が必要です。）",
     "Could not open this file as a list file: it has only 2 lines.\n(A list file has at least 6 lines.)"},
    {"ListFileDigits", [] { return ReadListFile("/out/\r\n\r\n_\r\n25\r\n1\r\n1\r\n").Refusal.Message; },
     "4 行目の連番桁数「25」が 0 から 19 の範囲にないため、リストファイルを開けませんでした。",
     "Could not open the list file: the number of digits “25” on line 4 is not between 0 and 19."},
    {"PlaylistNotUtf8", [] { return ParsePlaylist("\xFF\xFF\n", PlaylistKind::M3u8, "/", false).Refusal; },
     "UTF-8 ではない文字があるため、プレイリストを読めませんでした。",
     "Could not read the playlist: it has characters that are not UTF-8."},
    {"SettingsNotAFile", [] { return TIniFile("/").Problem(); },
     "設定ファイル「/」は通常のファイルではないため、既定の設定で始め、このファイルは書き換えません。",
     "The settings file “/” is not a regular file. Starting with the default settings; the file will not be "
     "changed."},
    {"UndoConfirm", UndoConfirm,
     "1970/01/01 00:00:00 に「/media/stick/」へ行ったコピーを取り消します。\n"
     "このコピーは最後まで終わっていません (中止されたか、途中で止まりました)。\n"
     "コピーした 2 件のファイルのうち、その後変更されていないものを削除します。\n"
     "このコピーは既にあった 1 件のファイルを上書きしました。上書きされたファイルは元に戻せません。"
     "削除するのは、このコピーが新しく作ったファイルだけです。\n取り消しますか?",
     "This undoes the copy to “/media/stick/” made at 1970/01/01 00:00:00.\n"
     "That copy did not finish (it was cancelled or stopped partway).\n"
     "Of the 2 files copied, those that have not changed since will be deleted.\n"
     "It overwrote 1 file that was already there. An overwritten file cannot be restored; only the files the "
     "copy created will be deleted.\nUndo the copy?"},
    {"UndoDone", UndoDone,
     "2 件のファイルを削除しました。\n次の 1 件は残しました:\n"
     "/media/stick/03_c.mp3 (コピーの後で変更されたか、別のファイルに置き換わっています)\n",
     "Deleted 2 files.\nKept 1 file:\n/media/stick/03_c.mp3 (changed or replaced since the copy)\n"},
};

// n entries, the first one copied, then a stop.
std::string CancelledOf(std::size_t n)
{
    const CopyPlan plan = PlanOf(n);
    RunResult run;
    // An empty plan cannot have a copied entry, so n = 0 gives "0 of 0". Results stays empty for
    // every n: the number copied in the text comes from this counter. With n = 2 the English reads
    // "1 of 2 files", so the plural follows the total and not the number copied.
    run.Copied = n > 0 ? 1 : 0;
    run.Cancelled = true;
    return RunSummaryText(plan, run);
}

// The same path may be repeated because the text shows only how many files were removed.
std::string Deleted(std::size_t n)
{
    UndoResult result;
    result.Removed.assign(n, "/media/stick/01_a.mp3");
    return UndoResultText(result);
}

// Each "x\r\n" is one line, and n = 0 gives an empty file, reported as 0 lines. Keep n below 6:
// from there on the file is long enough, and the refusal would no longer be about its length.
std::string ListFileOfLines(std::size_t n)
{
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes += "x\r\n";
    return ReadListFile(bytes).Refusal.Message;
}

// Texts with a count take the English form for it; Japanese has one form.
const CoreText Counts[] = {
    {"Cancelled0", [] { return CancelledOf(0); }, "コピーを中止しました。\n0 件中 0 件をコピーしました。\n",
     "The copy was cancelled.\nCopied 0 of 0 files.\n"},
    {"Cancelled1", [] { return CancelledOf(1); }, "コピーを中止しました。\n1 件中 1 件をコピーしました。\n",
     "The copy was cancelled.\nCopied 1 of 1 file.\n"},
    {"Cancelled2", [] { return CancelledOf(2); }, "コピーを中止しました。\n2 件中 1 件をコピーしました。\n",
     "The copy was cancelled.\nCopied 1 of 2 files.\n"},
    {"Deleted0", [] { return Deleted(0); }, "0 件のファイルを削除しました。\n", "Deleted 0 files.\n"},
    {"Deleted1", [] { return Deleted(1); }, "1 件のファイルを削除しました。\n", "Deleted 1 file.\n"},
    {"Deleted2", [] { return Deleted(2); }, "2 件のファイルを削除しました。\n", "Deleted 2 files.\n"},
    {"ListFile0", [] { return ListFileOfLines(0); },
     "このファイルは 0 行しかないため、リストファイルとして開けませんでした。\n（リストファイルには 6 行以上が必要です。）",
     "Could not open this file as a list file: it has only 0 lines.\n(A list file has at least 6 lines.)"},
    {"ListFile1", [] { return ListFileOfLines(1); },
     "このファイルは 1 行しかないため、リストファイルとして開けませんでした。\n（リストファイルには 6 行以上が必要です。）",
     "Could not open this file as a list file: it has only 1 line.\n(A list file has at least 6 lines.)"},
    {"ListFile2", [] { return ListFileOfLines(2); },
     "このファイルは 2 行しかないため、リストファイルとして開けませんでした。\n（リストファイルには 6 行以上が必要です。）",
     "Could not open this file as a list file: it has only 2 lines.\n(A list file has at least 6 lines.)"},
    {"Digits1", [] { return BreaksOrderText(10, 1, 1); }, "並び順が崩れます: 番号 10 は 1 桁に収まりません",
     "Breaks the order: number 10 does not fit in 1 digit"},
    {"Digits2", [] { return BreaksOrderText(100, 10, 2); }, "並び順が崩れます: 番号 100 は 2 桁に収まりません",
     "Breaks the order: number 100 does not fit in 2 digits"},
};

// Installs the translation for the messages locale given, and the Japanese face again afterwards.
class CoreTexts : public testing::TestWithParam<CoreText> {
protected:
    // GoogleTest runs this once for each of the two instantiations below, before their first test;
    // repeating it changes nothing.
    static void SetUpTestSuite()
    {
        // The undo texts show the run's time in local time.
        setenv("TZ", "UTC", 1);
        // localtime_r need not look at TZ again by itself, so the new zone is applied explicitly.
        tzset();
        // Whatever language the developer's shell asks for is cleared, LANGUAGE above all, since
        // gettext lets it win over LC_ALL. After this the value set in Face alone decides.
        unsetenv("LANGUAGE");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
    }

    // The locale must be in the environment before InstallTranslation, which is given no argument
    // to tell it the language. Each call replaces the value of the one before, so a test can
    // switch in either direction.
    static void Face(const char* lcAll)
    {
        setenv("LC_ALL", lcAll, 1);
        InstallTranslation();
    }

    // The environment and the installed translation belong to the whole process. GoogleTest calls
    // this after a failed ASSERT too, so an English test cannot leave its language to the tests
    // that follow.
    void TearDown() override { Face("C.UTF-8"); }
};

TEST_P(CoreTexts, ReadEnglishInAnEnglishLocale)
{
    Face("en_US.UTF-8");
    // If English was not chosen, the test stops here, and the failure points at the locale and not
    // at a text that looks untranslated.
    ASSERT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(GetParam().Make(), GetParam().English);
}

TEST_P(CoreTexts, StayJapaneseInTheCLocale)
{
    // The locale is set explicitly and not left to the state of an earlier test, so the tests can
    // run alone or in any order.
    Face("C.UTF-8");
    ASSERT_EQ(CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(GetParam().Make(), GetParam().Japanese);
}

// The table's Name replaces the running index in the test's name, as in
// Units/CoreTexts.ReadEnglishInAnEnglishLocale/ResultExists, so one text can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Units, CoreTexts, testing::ValuesIn(Texts),
                         [](const testing::TestParamInfo<CoreText>& info) { return std::string(info.param.Name); });
// A prefix of its own keeps these tests apart from the ones above, so a Name has to be unique only
// within its table.
INSTANTIATE_TEST_SUITE_P(Counts, CoreTexts, testing::ValuesIn(Counts),
                         [](const testing::TestParamInfo<CoreText>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sortena
