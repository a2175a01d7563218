// The texts of the core in the user's language. The core speaks Japanese; a front end that has a
// translation installs it here, and every text the core shows passes through Tr. The language is
// chosen once, from the locale variables, by the same rule for the window and sortena-copy.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sortena {

enum class Language { Japanese, English };

// The locale variables as the environment holds them; an empty value counts as unset.
struct LocaleVariables {
    std::string_view LcAll;
    std::string_view LcMessages;
    std::string_view Lang;
    std::string_view Language;  // gettext's list of preferred languages, "en_GB:en"
};

// English when the messages locale (LC_ALL, else LC_MESSAGES, else LANG) is an English one, or
// when LANGUAGE names English before Japanese; LANGUAGE counts only outside the C locale, as in
// gettext. Every other case, C and POSIX included, is Japanese.
Language ChooseLanguage(const LocaleVariables& vars);
Language LanguageFromEnvironment();

// The front end's lookup: the translation of text in context, or text itself when there is none.
// n is -1 for a text without a count; otherwise it picks the translation's form for that count,
// whose %n the caller then fills.
using Translator = std::string (*)(const char* context, const char* text, const char* disambiguation, int n);

// Called once at start, before any other thread runs.
void InstallTranslator(Language language, Translator translator);
// Japanese until a front end installs a translator.
Language CurrentLanguage();

// The text (UTF-8, Japanese) in the user's language. lupdate reads these calls as translate().
std::string Tr(const char* context, const char* text);

// A text that shows a count: %n in it is n, in the form the language gives that count ("1 file",
// "2 files"); Japanese has one form for all. lupdate reads the four arguments as a plural text.
// disambiguation tells apart the same words used two ways in one context; usually nullptr.
std::string Tr(const char* context, const char* text, const char* disambiguation, long long n);

// Marks a text in a table for extraction; Tr translates it where it is shown.
constexpr const char* TrNoop(const char* /*context*/, const char* text)
{
    return text;
}

// The pattern with %1 to %9 replaced by the arguments, in one pass, so an argument's own "%1"
// stays as it is; a number with no argument stays too. Translations may put them in any order.
std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace sortena
