/*
 * Sets the names, fonts, icon and language that belong to the whole application, so
 * SetUpApplication has to run before the first window is made. The font part puts the same list of
 * Japanese faces behind a Windows face in two ways: as substitutions by name and as the fallback
 * families of WindowsFont. The language part can run again later and then replaces the translator
 * it added before.
 */
#include "app/AppSetup.h"

#include "app/AppIcon.h"
#include "core/Version.h"
#include "i18n/Translation.h"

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
    // Order is preference: the first face that is installed supplies the glyphs.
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
    // Covers fonts that name a Windows face directly, without going through WindowsFont.
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), JapaneseFaces());
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), JapaneseFaces());
    app.setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));

    QIcon icon;
    // PaintAppIcon draws 16 in its simple form, 32 with plain badges, and 48 and 256 with digits.
    for (int size : {16, 32, 48, 256})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    QApplication::setWindowIcon(icon);
    // Ties the window to its menu entry, io.github.sortena.sortena.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.sortena.sortena"));

    SetUpLanguage(app);
}

Language SetUpLanguage(QApplication& app)
{
    static const QString qtbaseName = QStringLiteral("qtbase-ja");
    // Found by object name among the application's direct children, and removed before the new
    // language is known, so a change from Japanese to English leaves no Japanese stock buttons
    // behind.
    for (QTranslator* old : app.findChildren<QTranslator*>(qtbaseName, Qt::FindDirectChildrenOnly)) {
        QApplication::removeTranslator(old);
        delete old;
    }
    const Language language = InstallTranslation(&app);
    if (language != Language::Japanese)
        return language;
    // The tool was made for the Japanese desktop: stock buttons read はい, いいえ, キャンセル. The
    // English face keeps Qt's own English.
    auto* qtbase = new QTranslator(&app);
    qtbase->setObjectName(qtbaseName);
    // If the load fails the translator is not installed, and the language is still returned as
    // Japanese.
    if (qtbase->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtbase);
    return language;
}

}  // namespace sortena
