#include "app/AppSetup.h"

#include "app/AppIcon.h"
#include "core/Version.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sortena {

namespace {

const QStringList& JapaneseFaces()
{
    static const QStringList faces = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                                      QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                                      QStringLiteral("TakaoGothic")};
    return faces;
}

}  // namespace

QFont WindowsFont(const QString& face, int pixelHeight)
{
    QFont font;
    font.setFamilies(QStringList{face} + JapaneseFaces());
    font.setPixelSize(pixelHeight);
    return font;
}

void SetUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("sortena"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationVersion(QStringLiteral(SORTENA_VERSION));
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), JapaneseFaces());
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), JapaneseFaces());
    app.setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));

    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    QApplication::setWindowIcon(icon);
    // Ties the window to the menu entry sortena.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("sortena"));

    // The tool was made for the Japanese desktop: stock buttons read はい, いいえ, キャンセル.
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtbase);
}

}  // namespace sortena
