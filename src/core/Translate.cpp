/*
 * Picks the interface language from the locale variables and turns source texts into shown texts.
 * InstallTranslator stores the language and the translator in two atomics that CurrentLanguage and
 * both Tr functions read. Until a translator is installed, Tr works on the source text itself.
 * Substitute fills numbered places separately, after translation, so a translated pattern may
 * order them differently.
 */
#include "core/Translate.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <vector>

namespace sortena {

namespace {

std::atomic<Translator> InstalledTranslator{nullptr};
std::atomic<Language> InstalledLanguage{Language::Japanese};

// "en_US.UTF-8" -> "en", "ja_JP@euro" -> "ja", "C.UTF-8" -> "C".
std::string_view LanguageCode(std::string_view locale)
{
    return locale.substr(0, locale.find_first_of("_.@"));
}

// An unset variable and an empty one look the same to the caller. The view points into the
// environment, so it must not outlive a change to it.
std::string_view Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

Language ChooseLanguage(const LocaleVariables& vars)
{
    // The first variable that is not empty decides, even if its language is not one of ours.
    std::string_view locale = vars.LcAll;
    if (locale.empty())
        locale = vars.LcMessages;
    if (locale.empty())
        locale = vars.Lang;
    const std::string_view code = LanguageCode(locale);
    // Tested before the LANGUAGE list, so LANG=C gives Japanese even with LANGUAGE=en.
    if (code.empty() || code == "C" || code == "POSIX")
        return Language::Japanese;

    if (!vars.Language.empty()) {
        // The first language we have a face for decides; with none, the source texts stay.
        std::string_view list = vars.Language;
        // Unknown and empty entries are stepped over: "fr:en:ja" gives English.
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view entry = LanguageCode(list.substr(0, colon));
            if (entry == "en")
                return Language::English;
            if (entry == "ja")
                return Language::Japanese;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
        return Language::Japanese;
    }
    return code == "en" ? Language::English : Language::Japanese;
}

Language LanguageFromEnvironment()
{
    return ChooseLanguage({Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"), Variable("LANGUAGE")});
}

void InstallTranslator(Language language, Translator translator)
{
    InstalledLanguage.store(language);
    InstalledTranslator.store(translator);
}

Language CurrentLanguage()
{
    return InstalledLanguage.load();
}

std::string Tr(const char* context, const char* text)
{
    if (Translator translator = InstalledTranslator.load())
        return translator(context, text, nullptr, -1);
    return text;
}

std::string Tr(const char* context, const char* text, const char* disambiguation, long long n)
{
    std::string form = text;
    if (Translator translator = InstalledTranslator.load()) {
        // The plural rules take an int; a count past its range reads as a large plural.
        const int forRules = static_cast<int>(std::clamp<long long>(n, 0, std::numeric_limits<int>::max()));
        form = translator(context, text, disambiguation, forRules);
    }
    // Made from n itself, not the clamped value, so the text shows the true count even when the
    // plural rules saw a limited one.
    const std::string number = std::to_string(n);
    std::string out;
    out.reserve(form.size() + number.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] == 'n') {
            out += number;
            ++i;
        } else {
            out += form[i];
        }
    }
    return out;
}

std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // One pass over the pattern, so an inserted value is never searched again: a file name
        // containing "%2" stays as it is. Only one digit is read, making "%10" the first value
        // followed by "0", and a number with no matching value stays in the text.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace sortena
