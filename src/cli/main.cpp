// sortena-copy: the numbered copy of a list file without the window, lists made from paths and
// playlists, and the undo of a run.
#include "cli/Commands.h"
#include "cli/Escape.h"
#include "cli/ExtrasModule.h"
#include "cli/HelpText.h"
#include "cli/TextOut.h"
#include "core/DeviceNames.h"
#include "core/ErrorText.h"
#include "core/Version.h"
#include "core/ListFile.h"
#include "core/Translate.h"
#include "platform/System.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

using namespace sortena::cli;
using sortena::ErrorText;
using sortena::Substitute;
using sortena::Tr;
using sortena::TrNoop;

namespace {

// Only marked for translation here, since the constant exists before a translator is installed;
// main passes it to Tr when it sets the footer.
constexpr const char* Footer = TrNoop("SortenaCopy", R"(使い方の例:
  sortena-copy LIST.lst                  リストファイルのとおりにコピーします
  sortena-copy --dry-run LIST.lst        コピーせずに、何が起こるかを表示します
  sortena-copy --make-list new.lst --out ~/out *.mp3
                                         ファイルを並べた順のリストファイルを作ります
  find . -name '*.mp3' -print0 | sort -z | sortena-copy --make-list new.lst -0 -
                                         標準入力のパス (- の位置) でリストを作ります
  sortena-copy --make-list car.lst --playlist car.m3u8 --out /media/stick
                                         プレイリストの順のリストファイルを作ります
  sortena-copy --write-playlist car.m3u8 car.lst
                                         コピーしたファイルのプレイリストも出力先に作ります
  sortena-copy --undo                    直前のコピーを取り消します (変更されたファイルは残します)

終了コード:
  0  すべての項目をコピーしました (--dry-run では、すべてコピーされる見込みです)
  1  コピーできなかった項目があります (標準エラーに理由を表示します)。--make-list では、リストに書けない名前のファイルを除きました
  2  引数またはリストファイルが正しくないか、出力先が使えないか、リストか標準出力に書き込めません

Ctrl-C (SIGINT) か SIGTERM で中断すると、コピー中のファイルを終えて集計を表示してから、そのシグナルで終了します (シェルには 130、143 と見えます)。)");

constexpr const char* Copyright = "Copyright (c) 2026 the sortena developers";

// The option named on the command line as the user wrote it, for a message: "--out", "-o".
std::string OptionWord(std::string_view word)
{
    // "--out=dir" gives "--out"; without a '=' find returns npos and the whole word stays.
    return std::string(word.substr(0, word.find('=')));
}

// The argument parser's failures in the words the rest of the tool speaks, told from the kind of
// failure and the arguments, not from the parser's own (English) message. Ours (ValidationError)
// are in the user's language already.
std::string ParseErrorText(const CLI::App& app, const CLI::ParseError& e, const std::vector<std::string>& words)
{
    // Covers what main and NumberOption throw. Where they give an option name as well, the library
    // has put it before the message, as in "--sort: ...".
    if (dynamic_cast<const CLI::ValidationError*>(&e))
        return e.what();
    const bool mismatch = dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr;
    if (mismatch || dynamic_cast<const CLI::ConversionError*>(&e)) {
        // A flag given a value other than one for on or off (--json=maybe).
        for (const std::string& word : words) {
            // Only the long form with '=' can give a flag a value that is looked for here; other
            // words are passed over.
            if (!word.starts_with("--") || word.find('=') == std::string::npos)
                continue;
            const CLI::Option* option = app.get_option_no_throw(OptionWord(word));
            // An expected maximum of 0 values marks a flag. An option that does take a value falls
            // through to the messages below. The lookup gives null for a name the parser does not
            // know, hence the test before it.
            if (option && option->get_expected_max() == 0)
                return Substitute(Tr("SortenaCopy", "%1 は値を取りません"), {Escaped(OptionWord(word))});
        }
    }
    if (mismatch) {
        // An option whose value is missing: the last word.
        if (!words.empty())
            return Substitute(Tr("SortenaCopy", "%1 に値を付けてください"), {Escaped(OptionWord(words.back()))});
        return Tr("SortenaCopy", "オプションに値を付けてください");
    }
    // The remaining kinds have no wording of their own, so the parser's message is put in
    // brackets.
    return Substitute(Tr("SortenaCopy", "引数を読み取れません (%1)"), {e.what()});
}

// A whole number in [low, high] for the option, or a refusal naming it.
template <class Number>
Number NumberOption(const std::string& name, const std::string& text, Number low, Number high)
{
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' for signed types but no '+', so a '+' is stepped over. It
    // also stops at the first character that does not fit: "12x" yields 12 with ptr at the x,
    // which the comparison with end then refuses. Unsigned types take no '-', so "-1" for
    // --folder-size is refused as not a number, while "-1" for --digits is read and refused by the
    // range.
    const auto [ptr, ec] = std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), end, value);
    if (ec == std::errc::result_out_of_range)
        value = text.starts_with('-') ? low : high;
    else if (ec != std::errc() || ptr != end || text.empty())
        throw CLI::ValidationError(Substitute(Tr("SortenaCopy", "%1 の値「%2」を数として読めません"), {name, Escaped(text)}));
    // A number too large for the type is refused here with the range, not above as unreadable,
    // because it is a number all the same.
    if (ec == std::errc::result_out_of_range || value < low || value > high)
        throw CLI::ValidationError(name, Substitute(Tr("SortenaCopy", "%1 から %2 までの数を指定してください"),
                                                    {std::to_string(low), std::to_string(high)}));
    return value;
}

// Standard input, output and error closed when the program starts: each gets /dev/null, so that no
// file the program opens takes its number. Standard output's is opened for reading only, so that
// what the program writes there still fails and is told.
void HoldStandardFiles()
{
    // The ascending order matters: open returns the lowest free number, so with the lower ones
    // held the new descriptor normally is fd itself. If it is another one, dup2 puts it in place
    // and the spare is closed.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The program's answer, once everything it wrote has been handed on: a failed write to standard
// output is told and ends it with 2 (a reader that went away ends it quietly); a run stopped by a
// signal ends by that signal.
int Finish(int code)
{
    // Text still in a TextOut is not counted, so each one has to be flushed or destroyed before
    // this call.
    const int error = OutputError();
    if (error != 0 && error != EPIPE)
        PrintError(Substitute(Tr("SortenaCopy", "標準出力に書き込めませんでした (%1)。"), {ErrorText(error)}));
    // The code has to say that the run was stopped by this signal; one that arrived too late to
    // change the result leaves the normal exit code. The default action is put back first, since
    // with a handler still installed raise would not end the process. The shell then sees a death
    // by signal, for example 130 for SIGINT.
    if (const int signal = StopSignal(); signal != 0 && code == ExitBySignal + signal) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    // A closed pipe (EPIPE) also ends with ExitBadInput, only without the message above.
    return error != 0 ? ExitBadInput : code;
}

// The common call, a list file alone with or without -q (--quiet), as the parser would take it:
// setting up its options costs more than the copy of a small file. Any other call, nothing.
std::optional<RunOptions> PlainRun(int argc, char** argv)
{
    // Fields other than Quiet and ListFile keep the defaults of RunOptions, just as they do when
    // the parser meets none of their options.
    RunOptions run;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-q" || word == "--quiet")
            run.Quiet = true;
        else if (!word.empty() && word.front() != '-' && run.ListFile.empty())
            run.ListFile = word;
        else
            return std::nullopt;
    }
    if (run.ListFile.empty())
        return std::nullopt;
    return run;
}

}  // namespace

// Sets up descriptors, umask and language, then takes the short path of PlainRun or the full
// parser. After parsing, the checks in the try block settle which of four modes is meant: undo,
// making a list, listing devices or running a list. The code after it relies on those checks and
// only hands the options over.
int main(int argc, char** argv)
{
    // Has to come before anything that opens a file, such as loading the module below; otherwise
    // that file could get number 0, 1 or 2.
    HoldStandardFiles();
    // Learnt while no thread of ours makes files, instead of from /proc at the first copy.
    sortena::platform::LearnUmask();
    // The English texts come with the module; without it the program speaks Japanese.
    if (sortena::LanguageFromEnvironment() == sortena::Language::English) {
        // The translator is installed before PlainRun and before the parser is set up, because Tr
        // is called for the option texts as they are added and what it returned would not change
        // afterwards.
        if (const sortena::ExtrasV3* extras = LoadExtras()) {
            if (const sortena::Translator english = extras->LoadEnglish())
                sortena::InstallTranslator(sortena::Language::English, english);
        }
    }
    if (const std::optional<RunOptions> plain = PlainRun(argc, argv))
        return Finish(RunList(*plain));
    // From here on the call is not the plain one, or it needs an error message.
    CLI::App app{Tr("SortenaCopy", "ソルテナのリストファイルのとおりに、連番を付けてファイルをコピーします。"), "sortena-copy"};
    const std::string options = Tr("SortenaCopy", "オプション");
    const std::string arguments = Tr("SortenaCopy", "引数");
    // Has to precede the add_option and add_flag calls: an option takes over these defaults when
    // it is created. LIST sets its own group afterwards.
    app.option_defaults()->group(options);
    app.get_formatter()->label("Usage", Tr("SortenaCopy", "使い方"));
    app.get_formatter()->label("OPTIONS", options);
    app.get_formatter()->label("Positionals", arguments);
    app.get_formatter()->column_width(30);
    app.set_help_flag("-h,--help", Tr("SortenaCopy", "この説明を表示して終了します"));
    app.set_version_flag("-V,--version", std::string(), Tr("SortenaCopy", "版を表示して終了します"));
    // Unknown options and arguments are told by this program, in its words.
    app.allow_extras();
    app.footer(Tr("SortenaCopy", Footer));

    // The parser writes into these variables and into the fields of run, make and undo by
    // reference, so they have to outlive the parse call. Flags shared by several modes land in run
    // and are copied to make or undo at the end.
    std::vector<std::string> args;
    std::string outDir;
    std::string makeList;
    RunOptions run;
    MakeListOptions make;
    UndoOptions undo;

    // Takes any number of words, since --make-list accepts many files. That a run needs exactly
    // one is checked after parsing.
    app.add_option("LIST", args, Tr("SortenaCopy", "実行するリストファイル (--make-list では、リストに入れるファイル)"))
        ->group(arguments)
        ->type_name("");
    // The pointers returned are kept so that the checks below can ask with count() whether an
    // option was given, which its value alone would not tell.
    CLI::Option* out = app.add_option("-o,--out", outDir, Tr("SortenaCopy", "出力先ディレクトリ (リストファイルの出力先に代えて)"))
                           ->type_name("DIR");
    CLI::Option* dryRun = app.add_flag("-n,--dry-run", run.DryRun, Tr("SortenaCopy", "コピーせずに、計画だけを表示します"));
    CLI::Option* json = app.add_flag("--json", run.Json, Tr("SortenaCopy", "計画または結果を JSON で標準出力に書きます"));
    app.add_flag("-q,--quiet", run.Quiet, Tr("SortenaCopy", "進み具合と最後の集計を表示しません"));
    CLI::Option* makeOpt =
        app.add_option("--make-list", makeList, Tr("SortenaCopy", "FILE を並べた順のリストファイルを作ります (カテゴリは AA)"))
            ->type_name("OUT.lst");
    CLI::Option* prefix = app.add_option("--prefix", make.Format.PreStr, Tr("SortenaCopy", "接頭語 (--make-list)"))->type_name("P");
    CLI::Option* suffix = app.add_option("--suffix", make.Format.PstStr, Tr("SortenaCopy", "接尾語 (--make-list、既定は _)"))->type_name("S");
    // Both numbers are read as text and converted by NumberOption, so that a bad value is refused
    // in this program's words and not by the parser's conversion.
    std::string digitsText;
    std::string startText;
    CLI::Option* digits =
        app.add_option("--digits", digitsText, Tr("SortenaCopy", "連番桁数 0 から 19 (--make-list、既定は 3)"))->type_name("N");
    CLI::Option* startNum =
        app.add_option("--start", startText, Tr("SortenaCopy", "連番初期値 (--make-list、既定は 1)"))->type_name("N");
    CLI::Option* force = app.add_flag("--force", make.Force, Tr("SortenaCopy", "同じ名前のリストファイルを置き換えます (--make-list)"));
    CLI::Option* nul = app.add_flag("-0,--null", make.NulSeparated,
                                    Tr("SortenaCopy", "FILE の - で読む標準入力のパスを NUL 区切りにします (find -print0 と組み合わせて)"));
    // An option bound to a vector would go on taking the words after it. With extra arguments off,
    // each --playlist takes one value: in "--playlist car.m3u8 a.mp3" the second word stays a LIST
    // argument.
    CLI::Option* playlists =
        app.add_option("--playlist", make.Playlists,
                       Tr("SortenaCopy", "M3U、M3U8、PLS のプレイリストの項目を、その順にリストに入れます (--make-list、何度でも、FILE より前に)"))
            ->type_name("P.m3u8")
            ->allow_extra_args(false);
    // The words --sort accepts. They are looked up after parsing, so that a wrong one gets a
    // message in the user's language.
    const std::map<std::string, ListOrder> orders{{"natural", ListOrder::Natural},
                                                  {"track", ListOrder::Track},
                                                  {"taken", ListOrder::Taken},
                                                  {"mtime", ListOrder::Modified}};
    std::string sortName;
    CLI::Option* sort =
        app.add_option("--sort", sortName,
                       Tr("SortenaCopy", "リストの並べ替え (--make-list): natural 名前の自然順、track ディスクとトラック番号順、"
                                         "taken 撮影日時順 (なければ更新日時)、mtime 更新日時順"))
            ->type_name("ORDER");
    CLI::Option* perCategory =
        app.add_flag("--per-category", run.PerCategory, Tr("SortenaCopy", "連番をカテゴリごとに振り直します (この実行だけ)"));
    CLI::Option* writePlaylist =
        app.add_option("--write-playlist", run.PlaylistName,
                       Tr("SortenaCopy", "コピーしたファイルの M3U8 プレイリストを、この名前で出力先に作ります"))
            ->type_name("NAME.m3u8");
    // Kept as text because they depend on each other: a quality can only be judged once the target
    // format is known.
    std::string playsText, convertText, qualityText;
    CLI::Option* plays = app.add_option("--plays", playsText,
                                        Tr("SortenaCopy", "機器で再生できる形式を拡張子で (mp3,m4a,wma)。ほかの形式の曲は変換します (既定はすべて)"))
                             ->type_name("EXT,...");
    CLI::Option* convertTo =
        app.add_option("--convert-to", convertText, Tr("SortenaCopy", "変換先: mp3、m4a、ogg、opus (既定は mp3、ffmpeg を使います)"))
            ->type_name("FORMAT");
    CLI::Option* quality =
        app.add_option("--quality", qualityText,
                       Tr("SortenaCopy", "変換の品質: mp3 は VBR の V0 から V9 (既定は V2)、ほかはビットレート (既定は 192k)"))
            ->type_name("Q");
    std::string fitText;
    CLI::Option* fit = app.add_option("--fit", fitText,
                                      Tr("SortenaCopy", "画像を合わせる大きさ: 写真などをこの中に縮小し、向きを正して JPEG にします (1920x1080)"))
                           ->type_name("WxH");
    std::string tagsText;
    CLI::Option* tags = app.add_option("--tags", tagsText,
                                       Tr("SortenaCopy", "コピーのタグに書くもの: track リストの順のトラック番号、title タイトルの前に番号 (track,title で両方)"))
                            ->type_name("track,title");
    CLI::Option* id3v23 =
        app.add_flag("--id3v23", run.Tags.Id3v23, Tr("SortenaCopy", "MP3 のコピーのタグを ID3v2.3 で書き、ID3v1.1 も添えます"));
    CLI::Option* verify =
        app.add_flag("--verify", run.Verify, Tr("SortenaCopy", "コピーの後、出力先から読み戻して確かめ、ファイルの並び順も調べます"));
    std::string folderSizeText;
    CLI::Option* folderSize =
        app.add_option("--folder-size", folderSizeText,
                       Tr("SortenaCopy", "1 フォルダの最大ファイル数: コピーを 01、02 … のフォルダに N 件ずつ分けます (0 は制限なし)"))
            ->type_name("N");
    CLI::Option* device =
        app.add_option("--device", run.DeviceName,
                       Tr("SortenaCopy", "機器の設定 (NAME.ini) を使います。コマンドラインのオプションが優先します"))
            ->type_name("NAME");
    // Only a place for the parser to write to; the mode is chosen by count() below. The same holds
    // for undoLast.
    bool listDevicesFlag = false;
    CLI::Option* listDevices = app.add_flag("--list-devices", listDevicesFlag, Tr("SortenaCopy", "使える機器の設定を一覧表示します"));
    CLI::Option* updateOpt = app.add_flag("--update", run.Update,
        Tr("SortenaCopy", "出力先をリストに合わせて更新します: 新しいファイルだけをコピーし、ほかは名前を変え、リストから外れたコピーを削除します"));
    CLI::Option* keepRemoved = app.add_flag("--keep-removed", run.KeepRemoved,
        Tr("SortenaCopy", "リストから外れたコピーを削除せずに残します (--update)"));
    bool undoLast = false;
    CLI::Option* undoOpt = app.add_flag("--undo", undoLast, Tr("SortenaCopy", "直前のコピーで作ったファイルを削除します (--dry-run、--json も可)"));
    CLI::Option* undoList =
        app.add_flag("--undo-list", undo.List, Tr("SortenaCopy", "取り消せるコピーを新しい順に表示します: 日時、出力先、件数、終わり方 (--json も可)"));

    // Without the program name for ParseErrorText. With an argc of 0 the range is empty instead of
    // starting behind its end.
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        app.parse(argc, argv);
        // Unknown words do not make parse fail because of allow_extras. They are gathered here, so
        // that one message names them all.
        if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
            std::string named;
            for (const std::string& word : extra)
                named += (named.empty() ? "" : " ") + Escaped(word);
            throw CLI::ValidationError(Substitute(Tr("SortenaCopy", "使えないオプションです: %1"), {named}));
        }
        // Read before the mode is known: a malformed number is reported first, even in a mode that
        // refuses the option anyway.
        if (digits->count() > 0)
            make.Format.KetaNum = NumberOption<int>("--digits", digitsText, 0, sortena::MaxKetaNum);
        if (startNum->count() > 0)
            make.Format.InitNum = NumberOption<decltype(make.Format.InitNum)>(
                "--start", startText, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        // The order of these branches decides which mode words the refusal: --undo together with
        // --make-list is answered as an undo that cannot be combined.
        if (undoOpt->count() > 0 || undoList->count() > 0) {
            if (undoOpt->count() > 0 && undoList->count() > 0)
                throw CLI::ValidationError("--undo", Tr("SortenaCopy", "--undo-list と一緒には使えません"));
            const std::string name = undoOpt->count() > 0 ? "--undo" : "--undo-list";
            // An option missing from this list is accepted: --dry-run, --json and --quiet, which
            // are handed to Undo below. A new option that makes no sense for an undo has to be
            // added here, or it would be ignored without a word.
            for (CLI::Option* o : {out, makeOpt, prefix, suffix, digits, startNum, force, nul, playlists, sort,
                                   perCategory, writePlaylist, plays, convertTo, quality, fit, tags, id3v23, verify,
                                   folderSize, device, listDevices, updateOpt, keepRemoved}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), sortena::Substitute(Tr("SortenaCopy", "%1 と一緒には使えません"), {name}));
            }
            if (!args.empty())
                throw CLI::ValidationError(name, Tr("SortenaCopy", "リストファイルは指定できません"));
        } else if (makeOpt->count() > 0) {
            // The options left out of this list are the ones that shape a list file, with --out
            // and --quiet, which MakeList is given too.
            for (CLI::Option* o : {dryRun, json, perCategory, writePlaylist, plays, convertTo, quality, fit, tags, id3v23, verify,
                                   folderSize, device, listDevices, updateOpt, keepRemoved}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), Tr("SortenaCopy", "--make-list と一緒には使えません"));
            }
            // Without --sort, make.Order keeps the default it has in MakeListOptions.
            if (sort->count() > 0) {
                const auto order = orders.find(sortName);
                if (order == orders.end())
                    throw CLI::ValidationError("--sort", Tr("SortenaCopy", "natural、track、taken、mtime のどれかを指定してください"));
                make.Order = order->second;
            }
            // A playlist alone is enough; files are needed only when there is none.
            if (args.empty() && playlists->count() == 0)
                throw CLI::ValidationError("--make-list", Tr("SortenaCopy", "リストに入れるファイルかプレイリストを指定してください"));
        } else if (listDevices->count() > 0) {
            for (CLI::Option* o : {out, dryRun, json, perCategory, writePlaylist, plays, convertTo, quality, fit, folderSize,
                                   device, prefix, suffix, digits, startNum, force, nul, playlists, sort}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), Tr("SortenaCopy", "--list-devices と一緒には使えません"));
            }
            if (!args.empty())
                throw CLI::ValidationError("--list-devices", Tr("SortenaCopy", "リストファイルは指定できません"));
        } else {
            // The counterpart of the check for --make-list: these options only shape a new list
            // file. --out is not among them, as a run takes it too.
            for (CLI::Option* o : {prefix, suffix, digits, startNum, force, nul, playlists, sort}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), Tr("SortenaCopy", "--make-list と一緒にだけ使えます"));
            }
            if (keepRemoved->count() > 0 && updateOpt->count() == 0)
                throw CLI::ValidationError("--keep-removed", Tr("SortenaCopy", "--update と一緒にだけ使えます"));
            // The args.front() at the end of main relies on this check.
            if (args.size() != 1)
                throw CLI::ValidationError("LIST", args.empty() ? Tr("SortenaCopy", "リストファイルを指定してください")
                                                                : Tr("SortenaCopy", "リストファイルは一つだけ指定してください"));
            // A size given by hand goes into DeviceByHand, while the options below fill
            // run.Device. 0 is inside the range and, as the help says, means no limit.
            if (folderSize->count() > 0)
                run.DeviceByHand.FolderSize = NumberOption<std::size_t>("--folder-size", folderSizeText, 0, sortena::MaxFolderSize);
            if (device->count() > 0 && !sortena::IsDeviceName(run.DeviceName))
                throw CLI::ValidationError("--device", Tr("SortenaCopy", "機器の名前には英数字と - _ . だけが使えます"));
            // A text that parses to "everything" is refused like an unreadable one: that is the
            // default, to be had by leaving the option out.
            if (plays->count() > 0) {
                const auto formats = sortena::ParsePlayedFormats(playsText);
                if (!formats || formats->PlaysEverything())
                    throw CLI::ValidationError("--plays", Tr("SortenaCopy", "拡張子をコンマで区切って指定してください (mp3,m4a)"));
                run.Device.Plays = *formats;
            }
            // Has to be settled before --quality, which reads the format from
            // run.Device.ConvertTo.
            if (convertTo->count() > 0) {
                run.Device.ConvertTo = sortena::ParseAudioFormat(convertText);
                if (!run.Device.ConvertTo)
                    throw CLI::ValidationError("--convert-to", Tr("SortenaCopy", "mp3、m4a、ogg、opus のどれかを指定してください"));
            }
            if (quality->count() > 0) {
                // Without --convert-to the quality is judged as one for mp3, the default target.
                // So "--convert-to opus --quality 96k" is checked as a bit rate, while "--quality
                // 96k" alone is held against V0 to V9. ConvertTo itself stays unset.
                const sortena::AudioFormat format = run.Device.ConvertTo.value_or(sortena::AudioFormat::Mp3);
                run.Device.Quality = sortena::ParseQuality(format, qualityText);
                if (!run.Device.Quality)
                    throw CLI::ValidationError(
                        "--quality", format == sortena::AudioFormat::Mp3
                                         ? Tr("SortenaCopy", "mp3 の品質は V0 から V9 で指定してください")
                                         : Tr("SortenaCopy", "ビットレートを 32k から 512k で指定してください (opus は 6k から)"));
            }
            // Only Track and Title are copied over, because the parser has already stored --id3v23
            // in the same run.Tags.
            if (tags->count() > 0) {
                const auto parsed = sortena::ParseCopyTags(tagsText);
                if (!parsed)
                    throw CLI::ValidationError("--tags", Tr("SortenaCopy", "track、title か track,title を指定してください"));
                run.Tags.Track = parsed->Track;
                run.Tags.Title = parsed->Title;
            }
            // Fit stays unset without the option; a text that does not parse ends in the refusal
            // and not in a run without scaling.
            if (fit->count() > 0) {
                run.Device.Fit = sortena::ParsePictureBox(fitText);
                if (!run.Device.Fit)
                    throw CLI::ValidationError("--fit", Tr("SortenaCopy", "幅x高さで指定してください (1920x1080)"));
            }
            if (writePlaylist->count() > 0) {
                // The name has to stay directly in the output directory, so a path separator is
                // refused before the ending is looked at.
                const std::string& name = run.PlaylistName;
                if (name.find('/') != std::string::npos)
                    throw CLI::ValidationError("--write-playlist",
                                               Tr("SortenaCopy", "プレイリストは出力先に作ります。名前に / は使えません"));
                // A copy in lower case for the comparison only: "Car.M3U8" passes and keeps its
                // spelling. The conversion is limited to A to Z and does not depend on the locale.
                std::string lower;
                for (char c : name)
                    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (!lower.ends_with(".m3u8") && !lower.ends_with(".m3u"))
                    throw CLI::ValidationError("--write-playlist", Tr("SortenaCopy", "名前は .m3u8 か .m3u で終えてください"));
            }
        }
    } catch (const CLI::CallForHelp&) {
        // The temporary TextOut is destroyed at the end of this statement and flushes then, so
        // Finish already sees a failed write. The handlers for help and version have to stand
        // before the one for ParseError, which is their base class and would take them as errors.
        TextOut() << WrapHelp(app.help(), HelpWidth());
        return Finish(ExitAllCopied);
    } catch (const CLI::CallForVersion&) {
        TextOut() << "sortena-copy " SORTENA_VERSION "\n" << Copyright << "\n"
                  << Tr("SortenaCopy", "ライセンス: MIT ライセンス (無保証です)。全文は /usr/share/doc/sortena/copyright にあります。") << "\n";
        return Finish(ExitAllCopied);
    } catch (const CLI::ParseError& e) {
        // Reached for the parser's own failures and for the refusals thrown above, which
        // ParseErrorText tells apart. This path puts no text on standard output, so it returns
        // without Finish.
        PrintError(Substitute(Tr("SortenaCopy", "引数が正しくありません: %1\n使い方は sortena-copy --help で確かめてください。"),
                              {ParseErrorText(app, e, words)}));
        return ExitBadInput;
    }

    // The parser has stored these flags in run, whichever mode was meant; undo.List was set
    // directly by --undo-list.
    if (undoOpt->count() > 0 || undoList->count() > 0) {
        undo.DryRun = run.DryRun;
        undo.Json = run.Json;
        undo.Quiet = run.Quiet;
        return Finish(Undo(undo));
    }
    if (listDevices->count() > 0)
        return Finish(ListDevices());
    if (makeOpt->count() > 0) {
        // Here the LIST words are the files to put in the list, and the value of --make-list is
        // the file to write. OutDir is empty when --out was not given.
        make.ListFile = makeList;
        make.Files = args;
        make.OutDir = outDir;
        make.Quiet = run.Quiet;
        return Finish(MakeList(make));
    }
    run.ListFile = args.front();
    // Assigned only when the option was given; otherwise the output directory named in the list
    // file applies.
    if (out->count() > 0)
        run.OutDir = outDir;
    return Finish(RunList(run));
}
