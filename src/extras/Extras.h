// sortena-copy's module: the parts that need Qt, TagLib or Exiv2 (the English translation, the
// natural order of names, the order by tags, pictures fitted for a frame, tags written into the
// copies), so that a plain copy loads none of them.
#pragma once

#include "core/Conversion.h"
#include "core/CopyTags.h"
#include "core/DeviceNames.h"
#include "core/EntryList.h"
#include "core/MediaOrder.h"
#include "core/Translate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// What the module's entry point answers. A change of this table takes a new entry point name, so
// that a module of another build is refused rather than called wrongly.
struct ExtrasV3 {
    // The English lookup to install with InstallTranslator; nullptr when no translation loaded.
    Translator (*LoadEnglish)();
    // Each name's place in the order people read them (the window's sort by name); names the
    // collation takes as equal get the same place.
    std::vector<std::size_t> (*NaturalRanks)(const std::vector<std::string>& names);
    // OrderByMedia (core/MediaOrder.h).
    decltype(&sortena::OrderByMedia) OrderByTags;
    // FitPicture (extras/PictureFit.h), for RunCallbacks::FitPicture.
    PictureFitter FitPicture;
    // ReadAudioLength (core/MediaTags.h), for PlanRequest::AudioLength.
    std::optional<std::int64_t> (*AudioLength)(const std::string& path);
    // WriteCopyTags (core/CopyTags.h), for RunCallbacks::WriteTags.
    CopyTagWriter WriteTags;
};

inline constexpr const char* ExtrasEntryPoint = "sortena_extras_v3";
using ExtrasEntry = const ExtrasV3* (*)();

// The module of names in ASCII (AsciiModule.cpp): apart from this one, so that only a run that
// asks for such names loads ICU. Its entry point answers AsciiName (core/DeviceAscii.h).
inline constexpr const char* AsciiEntryPoint = "sortena_ascii_v1";
using AsciiEntry = AsciiNamer (*)();

}  // namespace sortena
