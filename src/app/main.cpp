// sortena: the window, with a list file to open at start when one is given.
#include "app/AppSetup.h"
#include "app/Desktop.h"
#include "app/Unit1.h"
#include "core/Translate.h"
#include "core/Version.h"
#include "i18n/Translation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace {

// TrNoop marks the text but it is looked up by Tr when printed: this constant is initialised
// before InstallTranslation has run.
constexpr const char* Usage = sortena::TrNoop("Main",
                                     "使い方: sortena [FILE.lst]\n"
                                     "ソルテナのウィンドウを開きます。リストファイルを指定すると、それを開いて始めます。\n"
                                     "\n"
                                     "オプション:\n"
                                     "  -h, --help     この説明を表示して終了します\n"
                                     "  -v, --version  版を表示して終了します\n"
                                     "\n"
                                     "コマンドラインでのコピーは sortena-copy --help をご覧ください。\n");

constexpr const char* SeeHelp = sortena::TrNoop("Main", "使い方は sortena --help で確かめてください。\n");

}  // namespace

int main(int argc, char* argv[])
{
    // The arguments are read before the application is made: --help and --version need no display,
    // but they speak the user's language.
    sortena::InstallTranslation();
    QStringList arguments;
    // The program name in argv[0] is kept, since the parser takes the first element for it and
    // skips it.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // The descriptions are empty because the parser's own help is not used; Usage is printed
    // instead.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE.lst"), QString());
    // parse() reports failure by its return value, where process() would print and exit by itself.
    if (!parser.parse(arguments)) {
        QStringList unknown;
        // Puts back the dashes the parser took off: "x" is shown as "-x" and "colour" as
        // "--colour".
        for (const QString& name : parser.unknownOptionNames())
            unknown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        // No unknown name means another kind of error, such as a value given to an option that
        // takes none (--help=1), so the parser's own text is used.
        const QString why = unknown.isEmpty() ? parser.errorText()
                                              : QString::fromStdString(sortena::Substitute(
                                                    sortena::Tr("Main", "使えないオプションです: %1"),
                                                    {unknown.join(QStringLiteral(", ")).toStdString()}));
        const std::string line = sortena::Substitute(sortena::Tr("Main", "sortena: 引数が正しくありません: %1\n"),
                                                     {why.toLocal8Bit().toStdString()});
        std::fputs(line.c_str(), stderr);
        std::fputs(sortena::Tr("Main", SeeHelp).c_str(), stderr);
        return 2;
    }
    // Tested ahead of the version and the file count, so --help wins when given with either.
    if (parser.isSet(help)) {
        std::fputs(sortena::Tr("Main", Usage).c_str(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("sortena %s\n", SORTENA_VERSION);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs(sortena::Tr("Main", "sortena: リストファイルは一つだけ指定してください。\n").c_str(), stderr);
        std::fputs(sortena::Tr("Main", SeeHelp).c_str(), stderr);
        return 2;
    }

    // The application must exist before any widget. The desktop is declared ahead of the window
    // that is given it, so it is destroyed after it.
    QApplication app(argc, argv);
    sortena::SetUpApplication(app);
    sortena::QtDesktop desktop;
    sortena::TMainWnd mainWnd(nullptr, desktop);
    mainWnd.show();
    // Opened once the window is shown, as OpenList may put up an error message over it. A path
    // that does not exist starts an empty list under that name.
    if (!files.isEmpty())
        mainWnd.OpenList(files.front());
    return app.exec();
}
