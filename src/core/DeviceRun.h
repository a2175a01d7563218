// A device's profile applied to a run: the subfolders, numbers and names of its copies, the file
// system and limits it is checked against, and the formats it plays. The one place that turns a
// profile and the options given by hand into what the plan is asked for.
#pragma once

#include "core/CopyPlan.h"
#include "core/DeviceProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace sortena {

// The options of a run for a device: the profile's, where one is named, under those given by hand
// (the command line, the window's fields), which win.
struct DeviceChoice {
    std::optional<DeviceProfile> Profile;
    DeviceOptions ByHand;
};

// Sets the request's layout and formats from the choice. Names in ASCII go through ascii; without
// it (the module could not be loaded) names stay as they are and false comes back. The formats the
// profile plays and its picture size apply where the request has none; its tags and read-back add
// to those asked for by hand.
bool ApplyDevice(const DeviceChoice& choice, AsciiNamer ascii, PlanRequest& request);

// The choice of the window's fields: the profile of that name (none for an empty one) from the
// folders, and the folder size, which wins over the profile's. problem says why a profile named is
// not there; the choice is then the folder size alone.
DeviceChoice ChoiceOf(const std::string& device, std::size_t folderSize, const std::vector<std::string>& folders,
                      std::string& problem);

}  // namespace sortena
