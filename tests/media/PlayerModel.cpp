/*
 * Works out the order in which a player would play a folder tree. Names and their order come from
 * the volume through ReadFatDirectory, while each entry's kind and tags come from the mounted
 * path, so both paths must lead to the same folder and grow in step on the way down. A folder's
 * files are limited, sorted if the rules ask for it and added to one shared list before its
 * subfolders are visited.
 */
#include "PlayerModel.h"

#include "platform/FatDirectory.h"

#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <algorithm>

namespace sortena::testing {

namespace {

struct Heard {
    std::string Title;
    unsigned Track = 0;
};

// What the device reads of a file's tags; a device that reads no ID3v2.4 sees an MP3 with such a
// tag as untagged but for an ID3v1 tag beside it.
Heard Listen(const std::string& path, bool id3v23Only)
{
    Heard heard;
    if (id3v23Only && path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0) {
        TagLib::MPEG::File file(path.c_str(), false);
        const TagLib::Tag* tag = nullptr;
        // A version 3 tag passes; a version 4 one falls through to ID3v1. With neither, the title
        // stays empty and the track 0, which sorts first.
        if (file.hasID3v2Tag() && file.ID3v2Tag()->header()->majorVersion() <= 3)
            tag = file.ID3v2Tag();
        else if (file.hasID3v1Tag())
            tag = file.ID3v1Tag();
        if (tag) {
            heard.Title = tag->title().to8Bit(true);
            heard.Track = tag->track();
        }
        return heard;
    }
    const TagLib::FileRef file(path.c_str(), false);
    if (!file.isNull() && file.tag()) {
        heard.Title = file.tag()->title().to8Bit(true);
        heard.Track = file.tag()->track();
    }
    return heard;
}

bool PlayFolder(const std::string& volume, const std::string& folder, const std::string& mounted,
                const std::string& prefix, const PlayerRules& rules, std::vector<std::string>& played)
{
    const platform::FatDirectory read = platform::ReadFatDirectory(volume, folder);
    if (read.Outcome != platform::FatReadOutcome::Read)
        return false;
    std::vector<std::pair<std::string, Heard>> files;
    std::vector<std::string> folders;
    for (const std::string& name : read.Names) {
        struct stat st;
        if (stat((mounted + "/" + name).c_str(), &st) != 0)
            continue;
        // The limit applies before sorting and counts no folders: with a limit of 2 and entries c,
        // a, b, file b is dropped and only c and a are sorted.
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (rules.FilesPerFolder == 0 || files.size() < rules.FilesPerFolder)
            files.emplace_back(name, Listen(mounted + "/" + name, rules.Id3v23Only));
    }
    // The sort is stable, so files with equal titles or tracks keep their entry order.
    if (rules.By == PlayerRules::Order::Title)
        std::stable_sort(files.begin(), files.end(),
                         [](const auto& a, const auto& b) { return a.second.Title < b.second.Title; });
    else if (rules.By == PlayerRules::Order::TrackNumber)
        std::stable_sort(files.begin(), files.end(),
                         [](const auto& a, const auto& b) { return a.second.Track < b.second.Track; });
    for (const auto& file : files)
        played.push_back(prefix + file.first);
    for (const std::string& sub : folders) {
        if (!PlayFolder(volume, folder + "/" + sub, mounted + "/" + sub, prefix + sub + "/", rules, played))
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> Play(const std::string& volume, const std::string& folder, const std::string& mounted,
                              const PlayerRules& rules)
{
    std::vector<std::string> played;
    // A read that fails deep in the tree leaves earlier files in the list, so it is emptied rather
    // than returned in part.
    if (!PlayFolder(volume, folder, mounted, "", rules, played))
        played.clear();
    return played;
}

}  // namespace sortena::testing
