#include "i18n/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

namespace sortena {

namespace {

// Loaded before any thread starts and then only read; QTranslator::translate is const.
std::vector<std::unique_ptr<QTranslator>>& Loaded()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

QPointer<QCoreApplication>& InstalledInto()
{
    static QPointer<QCoreApplication> app;
    return app;
}

std::string TranslateCore(const char* context, const char* text, const char* disambiguation, int n)
{
    for (const auto& translator : Loaded()) {
        // With n >= 0 the translation's plural rules pick the form; %n is left for Tr to fill.
        const QString translated = translator->translate(context, text, disambiguation, n);
        if (!translated.isEmpty())
            return translated.toStdString();
    }
    return text;
}

// The translations built into the program, installed into app too when there is one.
bool LoadEnglish(QCoreApplication* app)
{
    // One file per part of the program: sortena_app_en.qm, sortena_core_en.qm, ...
    const QDir folder(QStringLiteral(":/i18n"));
    for (const QString& name : folder.entryList({QStringLiteral("*_en.qm")}, QDir::Files, QDir::Name)) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(folder.filePath(name)))
            continue;
        if (app)
            QCoreApplication::installTranslator(translator.get());
        Loaded().push_back(std::move(translator));
    }
    return !Loaded().empty();
}

}  // namespace

Language InstallTranslation(QCoreApplication* app)
{
    InstallTranslator(Language::Japanese, nullptr);
    if (QCoreApplication* old = InstalledInto().data()) {
        for (const auto& translator : Loaded())
            old->removeTranslator(translator.get());
    }
    Loaded().clear();
    InstalledInto() = app;

    const Language language = LanguageFromEnvironment();
    if (language != Language::English)
        return language;
    LoadEnglish(app);
    InstallTranslator(language, &TranslateCore);
    return language;
}

Translator LoadEnglishTranslator()
{
    if (Loaded().empty() && !LoadEnglish(nullptr))
        return nullptr;
    return &TranslateCore;
}

}  // namespace sortena
