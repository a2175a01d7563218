#include "core/DeviceRun.h"

namespace sortena {

bool ApplyDevice(const DeviceChoice& choice, AsciiNamer ascii, PlanRequest& request)
{
    const DeviceOptions profile = choice.Profile ? choice.Profile->Options : DeviceOptions{};
    const DeviceOptions o = Overlay(profile, choice.ByHand);
    DeviceLayout& layout = request.Layout;
    layout.FolderSize = o.FolderSize.value_or(0);
    layout.NumberPerFolder = layout.FolderSize > 0 && o.NumberPerFolder.value_or(false);
    layout.NumberOnlyNames = o.NumberOnlyNames.value_or(false);
    layout.MaxNameLength = o.MaxNameLength.value_or(0);
    const bool wantsAscii = o.AsciiNames.value_or(false);
    layout.Ascii = wantsAscii ? ascii : nullptr;
    if (o.Digits)
        request.Format.KetaNum = *o.Digits;
    // What the device itself takes comes from its profile alone: a folder size chosen by hand
    // does not change how many files the device sees.
    if (choice.Profile) {
        layout.Device = choice.Profile->Name;
        layout.DeviceFolderSize = profile.FolderSize.value_or(0);
        layout.MaxFolders = profile.MaxFolders.value_or(0);
        layout.FileSystem = profile.FileSystem.value_or(DeviceFileSystem::Any);
        if (request.Device.Plays.PlaysEverything() && !choice.Profile->Formats.empty())
            request.Device.Plays.Extensions = choice.Profile->Formats;
        // Tags and the read-back can only be asked for by hand, never turned off: the profile's
        // add to them. A --tags given by hand says which tags, over the profile's.
        if (!request.Tags.Track && !request.Tags.Title) {
            request.Tags.Track = profile.TagTrack.value_or(false);
            request.Tags.Title = profile.TagTitle.value_or(false);
        }
        request.Tags.Id3v23 = request.Tags.Id3v23 || profile.Id3v23.value_or(false);
        request.Verify = request.Verify || profile.Verify.value_or(false);
        if (!request.Device.Fit && choice.Profile->PictureWidth > 0 && choice.Profile->PictureHeight > 0)
            request.Device.Fit = PictureBox{static_cast<int>(choice.Profile->PictureWidth),
                                            static_cast<int>(choice.Profile->PictureHeight)};
    }
    return !wantsAscii || ascii != nullptr;
}

DeviceChoice ChoiceOf(const std::string& device, std::size_t folderSize, const std::vector<std::string>& folders,
                      std::string& problem)
{
    DeviceChoice choice;
    problem.clear();
    if (!device.empty()) {
        DeviceProfileRead read = FindDeviceProfile(device, folders);
        choice.Profile = std::move(read.Profile);
        problem = std::move(read.Problem);
    }
    choice.ByHand.FolderSize = folderSize;
    return choice;
}

}  // namespace sortena
