// sortena-copy: the numbered copy of a list file without the window, lists made from paths and
// playlists, and the undo of a run.
#include "cli/Commands.h"
#include "cli/ExtrasModule.h"
#include "core/Version.h"
#include "core/ListFile.h"
#include "core/Translate.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <string>

using namespace sortena::cli;
using sortena::Substitute;
using sortena::Tr;
using sortena::TrNoop;

namespace {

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
  1  コピーできなかった項目があります (標準エラーに理由を表示します)
  2  引数またはリストファイルが正しくないか、出力先が使えないか、リストを書き込めません
  130, 143  Ctrl-C (SIGINT)、SIGTERM で中断しました (残りは未実行です))");

// What after the given text follows in the parser's message ("...: --foo" gives "--foo").
std::string After(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

// The argument parser's failures in the words the rest of the tool speaks. Its own messages are
// fixed English; ours (ValidationError) are in the user's language already.
std::string ParseErrorText(const CLI::ParseError& e)
{
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ValidationError*>(&e))
        return what;
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        std::string extra = After(what, "expected: ");
        return Substitute(Tr("SortenaCopy", "使えない引数があります: %1"), {extra.empty() ? what : extra});
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        if (std::string rest = After(what, "Could not convert: "); !rest.empty()) {
            const std::size_t eq = rest.find(" = ");
            if (eq != std::string::npos)
                return Substitute(Tr("SortenaCopy", "%1 の値「%2」を数として読めません"), {rest.substr(0, eq), rest.substr(eq + 3)});
        }
        return Substitute(Tr("SortenaCopy", "値を読み取れません (%1)"), {what});
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const std::size_t colon = what.find(':');
        const std::string name = colon == std::string::npos ? After(what, "arguments to ") : what.substr(0, colon);
        return name.empty() ? Tr("SortenaCopy", "オプションに値を付けてください")
                            : Substitute(Tr("SortenaCopy", "%1 に値を付けてください"), {name});
    }
    if (dynamic_cast<const CLI::RequiredError*>(&e))
        return Substitute(Tr("SortenaCopy", "%1 を指定してください"), {what.substr(0, what.find(" is required"))});
    return Substitute(Tr("SortenaCopy", "引数を読み取れません (%1)"), {what});
}

}  // namespace

int main(int argc, char** argv)
{
    // The English texts come with the module; without it the program speaks Japanese.
    if (sortena::LanguageFromEnvironment() == sortena::Language::English) {
        if (const sortena::ExtrasV2* extras = LoadExtras()) {
            if (const sortena::Translator english = extras->LoadEnglish())
                sortena::InstallTranslator(sortena::Language::English, english);
        }
    }
    CLI::App app{Tr("SortenaCopy", "ソルテナのリストファイルのとおりに、連番を付けてファイルをコピーします。"), "sortena-copy"};
    const std::string options = Tr("SortenaCopy", "オプション");
    const std::string arguments = Tr("SortenaCopy", "引数");
    app.option_defaults()->group(options);
    app.get_formatter()->label("Usage", Tr("SortenaCopy", "使い方"));
    app.get_formatter()->label("OPTIONS", options);
    app.get_formatter()->label("Positionals", arguments);
    app.get_formatter()->column_width(30);
    app.set_help_flag("-h,--help", Tr("SortenaCopy", "この説明を表示して終了します"));
    app.set_version_flag("--version", "sortena-copy " SORTENA_VERSION, Tr("SortenaCopy", "版を表示して終了します"));
    app.footer(Tr("SortenaCopy", Footer));

    std::vector<std::string> args;
    std::string outDir;
    std::string makeList;
    RunOptions run;
    MakeListOptions make;
    UndoOptions undo;

    app.add_option("LIST", args, Tr("SortenaCopy", "実行するリストファイル (--make-list では、リストに入れるファイル)"))
        ->group(arguments)
        ->type_name("");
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
    CLI::Option* digits =
        app.add_option("--digits", make.Format.KetaNum, Tr("SortenaCopy", "連番桁数 0 から 19 (--make-list、既定は 3)"))->type_name("N");
    CLI::Option* startNum =
        app.add_option("--start", make.Format.InitNum, Tr("SortenaCopy", "連番初期値 (--make-list、既定は 1)"))->type_name("N");
    CLI::Option* force = app.add_flag("--force", make.Force, Tr("SortenaCopy", "同じ名前のリストファイルを置き換えます (--make-list)"));
    CLI::Option* nul = app.add_flag("-0,--null", make.NulSeparated,
                                    Tr("SortenaCopy", "FILE の - で読む標準入力のパスを NUL 区切りにします (find -print0 と組み合わせて)"));
    CLI::Option* playlists =
        app.add_option("--playlist", make.Playlists,
                       Tr("SortenaCopy", "M3U、M3U8、PLS のプレイリストの項目を、その順にリストに入れます (--make-list、何度でも、FILE より前に)"))
            ->type_name("P.m3u8")
            ->allow_extra_args(false);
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
    bool undoLast = false;
    CLI::Option* undoOpt = app.add_flag("--undo", undoLast, Tr("SortenaCopy", "直前のコピーで作ったファイルを削除します (--dry-run、--json も可)"));
    CLI::Option* undoList =
        app.add_flag("--undo-list", undo.List, Tr("SortenaCopy", "取り消せるコピーを新しい順に表示します: 日時、出力先、件数、終わり方 (--json も可)"));

    try {
        app.parse(argc, argv);
        if (undoOpt->count() > 0 || undoList->count() > 0) {
            if (undoOpt->count() > 0 && undoList->count() > 0)
                throw CLI::ValidationError("--undo", Tr("SortenaCopy", "--undo-list と一緒には使えません"));
            const std::string name = undoOpt->count() > 0 ? "--undo" : "--undo-list";
            for (CLI::Option* o : {out, makeOpt, prefix, suffix, digits, startNum, force, nul, playlists, sort,
                                   perCategory, writePlaylist, plays, convertTo, quality, fit}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), sortena::Substitute(Tr("SortenaCopy", "%1 と一緒には使えません"), {name}));
            }
            if (!args.empty())
                throw CLI::ValidationError(name, Tr("SortenaCopy", "リストファイルは指定できません"));
        } else if (makeOpt->count() > 0) {
            for (CLI::Option* o : {dryRun, json, perCategory, writePlaylist, plays, convertTo, quality, fit}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), Tr("SortenaCopy", "--make-list と一緒には使えません"));
            }
            if (make.Format.KetaNum < 0 || make.Format.KetaNum > sortena::MaxKetaNum)
                throw CLI::ValidationError("--digits", Tr("SortenaCopy", "0 から 19 までの数を指定してください"));
            if (sort->count() > 0) {
                const auto order = orders.find(sortName);
                if (order == orders.end())
                    throw CLI::ValidationError("--sort", Tr("SortenaCopy", "natural、track、taken、mtime のどれかを指定してください"));
                make.Order = order->second;
            }
            if (args.empty() && playlists->count() == 0)
                throw CLI::ValidationError("--make-list", Tr("SortenaCopy", "リストに入れるファイルかプレイリストを指定してください"));
        } else {
            for (CLI::Option* o : {prefix, suffix, digits, startNum, force, nul, playlists, sort}) {
                if (o->count() > 0)
                    throw CLI::ValidationError(o->get_name(), Tr("SortenaCopy", "--make-list と一緒にだけ使えます"));
            }
            if (args.size() != 1)
                throw CLI::ValidationError("LIST", args.empty() ? Tr("SortenaCopy", "リストファイルを指定してください")
                                                                : Tr("SortenaCopy", "リストファイルは一つだけ指定してください"));
            if (plays->count() > 0) {
                const auto formats = sortena::ParsePlayedFormats(playsText);
                if (!formats || formats->PlaysEverything())
                    throw CLI::ValidationError("--plays", Tr("SortenaCopy", "拡張子をコンマで区切って指定してください (mp3,m4a)"));
                run.Device.Plays = *formats;
            }
            if (convertTo->count() > 0) {
                run.Device.ConvertTo = sortena::ParseAudioFormat(convertText);
                if (!run.Device.ConvertTo)
                    throw CLI::ValidationError("--convert-to", Tr("SortenaCopy", "mp3、m4a、ogg、opus のどれかを指定してください"));
            }
            if (quality->count() > 0) {
                const sortena::AudioFormat format = run.Device.ConvertTo.value_or(sortena::AudioFormat::Mp3);
                run.Device.Quality = sortena::ParseQuality(format, qualityText);
                if (!run.Device.Quality)
                    throw CLI::ValidationError(
                        "--quality", format == sortena::AudioFormat::Mp3
                                         ? Tr("SortenaCopy", "mp3 の品質は V0 から V9 で指定してください")
                                         : Tr("SortenaCopy", "ビットレートを 32k から 512k で指定してください (opus は 6k から)"));
            }
            if (fit->count() > 0) {
                run.Device.Fit = sortena::ParsePictureBox(fitText);
                if (!run.Device.Fit)
                    throw CLI::ValidationError("--fit", Tr("SortenaCopy", "幅x高さで指定してください (1920x1080)"));
            }
            if (writePlaylist->count() > 0) {
                const std::string& name = run.PlaylistName;
                if (name.find('/') != std::string::npos)
                    throw CLI::ValidationError("--write-playlist",
                                               Tr("SortenaCopy", "プレイリストは出力先に作ります。名前に / は使えません"));
                std::string lower;
                for (char c : name)
                    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (!lower.ends_with(".m3u8") && !lower.ends_with(".m3u"))
                    throw CLI::ValidationError("--write-playlist", Tr("SortenaCopy", "名前は .m3u8 か .m3u で終えてください"));
            }
        }
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        PrintError(Substitute(Tr("SortenaCopy", "引数が正しくありません: %1\n使い方は sortena-copy --help で確かめてください。"),
                              {ParseErrorText(e)}));
        return ExitBadInput;
    }

    if (undoOpt->count() > 0 || undoList->count() > 0) {
        undo.DryRun = run.DryRun;
        undo.Json = run.Json;
        undo.Quiet = run.Quiet;
        return Undo(undo);
    }
    if (makeOpt->count() > 0) {
        make.ListFile = makeList;
        make.Files = args;
        make.OutDir = outDir;
        make.Quiet = run.Quiet;
        return MakeList(make);
    }
    run.ListFile = args.front();
    if (out->count() > 0)
        run.OutDir = outDir;
    return RunList(run);
}
