// sortena-copy's module of names in ASCII: AsciiName alone, so that ICU is loaded only by a run that
// asks for such names.
#include "core/DeviceAscii.h"
#include "extras/Extras.h"

extern "C" __attribute__((visibility("default"))) sortena::AsciiNamer sortena_ascii_v1()
{
    // noexcept: the module's copy of the core is its own, and nothing unwinds into the caller's frames.
    return [](std::string_view text) noexcept { return sortena::AsciiName(text); };
}
