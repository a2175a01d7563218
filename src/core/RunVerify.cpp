#include "core/RunVerify.h"

#include "platform/FatDirectory.h"
#include "platform/ReadBack.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace sortena {

namespace {

// The folder's entries as readdir gives them: the medium's order where the kernel's own FAT and
// exFAT drivers serve it, which list a folder's entries as they stand on the volume.
bool ReadDirectoryOrder(const std::string& dir, std::vector<std::string>& names)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    while (const dirent* entry = readdir(d)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(d);
    return true;
}

}  // namespace

void RunVerify::Add(std::size_t pos, const std::string& name, const platform::MadeFile& made, std::uint64_t bytes)
{
    copies_.push_back(Copy{pos, name, made.Hash, made.Kind == platform::HashKind::Whole, bytes});
}

void RunVerify::Check(const CopyPlan& plan, platform::OutputFolder& folder, bool flushed, const RunCallbacks& callbacks,
                      RunResult& run) const
{
    const platform::MediumInfo& medium = folder.Medium();
    const bool fatFamily = medium.Family == platform::FsFamily::Fat || medium.Family == platform::FsFamily::ExFat;
    auto locate = [&](const std::string& dir) {
        platform::VolumeLocation volume;
        if (fatFamily) {
            const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd >= 0) {
                volume = platform::LocateOnVolume(dirFd);
                close(dirFd);
            }
        }
        return volume;
    };
    const platform::VolumeLocation volume = locate(info_.OutputDir);
    run.Verified.assign(run.Results.size(), false);
    // Below a FUSE program the copies are read from its device or image where they can be found
    // there; the copies' place on the volume is the output folder's, and a subfolder's below it.
    std::vector<platform::WrittenCopy> written;
    written.reserve(copies_.size());
    for (const Copy& c : copies_) {
        platform::WrittenCopy copy{info_.OutputDir + c.Name, {}, c.Name, c.Whole, c.Bytes, c.Hash};
        if (medium.Fuse && !volume.Source.empty()) {
            const std::size_t slash = c.Name.rfind('/');
            copy.VolumeFolder = volume.Path;
            if (slash != std::string::npos) {
                copy.VolumeFolder += (copy.VolumeFolder.ends_with('/') ? "" : "/") + c.Name.substr(0, slash);
                copy.Name = c.Name.substr(slash + 1);
            }
        }
        written.push_back(std::move(copy));
    }
    platform::ReadBack readBack(medium.Fuse ? volume.Source : std::string(), flushed);
    const std::vector<platform::ReadBackResult> reads = platform::ReadBackCopies(readBack, written);
    PlanEntry entry;
    for (std::size_t k = 0; k < copies_.size(); ++k) {
        const Copy& c = copies_[k];
        const platform::ReadBackResult& read = reads[k];
        const bool same = read.Read && c.Whole && read.Size == c.Bytes && read.Hash == c.Hash;
        if (same) {
            run.Verified[c.Pos] = true;
            continue;
        }
        EntryResult& result = run.Results[c.Pos];
        result.Status = platform::CopyStatus::ReadBackDiffers;
        result.Error = read.Read ? 0 : read.Error;
        --run.Copied;
        ++run.Failed;
        ++run.ReadBackFailed;
        run.Bytes -= std::min(run.Bytes, c.Bytes);
        if (callbacks.OnResult) {
            plan.Fill(c.Pos, entry);
            callbacks.OnResult(entry, result);
        }
    }

    // The medium's order, folder by folder (the copies of a subfolder are in list order within it):
    // from the volume itself where it can be read, else from readdir where that shows it (not
    // through FUSE, which may list a mount's new files newest first).
    run.EntryOrder = EntryOrderVerdict::List;
    // Without copies the output folder is still looked at: whether its medium keeps an order at all.
    for (std::size_t first = 0; first < copies_.size() || first == 0;) {
        const std::size_t slash = copies_.empty() ? std::string::npos : copies_[first].Name.rfind('/');
        const std::string folderName = slash == std::string::npos ? std::string() : copies_[first].Name.substr(0, slash + 1);
        std::vector<std::string> names;  // the folder's copies, in list order
        std::size_t end = first;
        for (; end < copies_.size() && copies_[end].Name.starts_with(folderName) &&
               copies_[end].Name.find('/', folderName.size()) == std::string::npos;
             ++end)
            names.push_back(copies_[end].Name.substr(folderName.size()));
        const std::string dir = info_.OutputDir + folderName;
        const platform::VolumeLocation place = folderName.empty() ? volume : locate(dir);
        std::vector<std::string> entries;
        bool known = false;
        if (!place.Source.empty()) {
            platform::FatDirectory read = platform::ReadFatDirectory(place.Source, place.Path);
            if (read.Outcome == platform::FatReadOutcome::Read) {
                entries = std::move(read.Names);
                known = true;
            }
        }
        if (!known && !medium.Fuse && fatFamily)
            known = ReadDirectoryOrder(dir, entries);
        if (!known) {
            run.EntryOrder = EntryOrderVerdict::Unknown;
            return;
        }
        const EntryOrderCheck order = CheckEntryOrder(entries, names);
        if (order.Verdict == EntryOrderVerdict::Differs) {
            run.EntryOrder = EntryOrderVerdict::Differs;
            run.FirstOutOfOrder = copies_[first + order.FirstOutOfPlace].Pos;
            return;
        }
        if (order.Verdict != EntryOrderVerdict::List) {
            run.EntryOrder = order.Verdict;
            return;
        }
        if (end == 0)
            break;
        first = end;
    }
}

}  // namespace sortena
