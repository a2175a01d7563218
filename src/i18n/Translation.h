// The user's language for the Qt front ends: the English translations, built into the programs,
// are loaded when the locale asks for English, and the core's texts (Tr) are looked up in them.
#pragma once

#include "core/Translate.h"

class QCoreApplication;

namespace sortena {

// Decides the language from the environment and loads what it needs; with an application, tr()
// in its classes translates too. sortena-copy makes no application and passes none. Calling it
// again (after the environment changed) replaces what an earlier call loaded.
Language InstallTranslation(QCoreApplication* app = nullptr);

// The English lookup, loaded once, for a caller that installs it itself: sortena-copy, whose
// copy of the core is not this one's when this code sits in its module. Nothing when no
// translation could be loaded.
Translator LoadEnglishTranslator();

}  // namespace sortena
