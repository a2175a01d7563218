// The journal of the copies being written under their final names (the way FAT, exFAT and some FUSE
// mounts publish, with no temporary): written ahead, it tells a later run which files a killed run
// may have left part-written, so that no partial copy stays. It lives in the user's state folder,
// else in the output folder. A later run removes such a file only when it is provably the partial
// copy: on the same medium, no larger than its source, and holding the source's first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sortena::platform {

// What a clean-up did: the files it removed, and the files a killed run's journal named that are
// not provably that run's (the user's, left as they are).
struct Leftovers {
    std::size_t Removed = 0;               // temporaries, journals and partial copies
    std::vector<std::string> Partial;      // the partial copies removed, as names in the folder
    std::vector<std::string> Kept;         // left: a journal named them, but they are not provably ours
};

class CopyJournal {
public:
    // For the output folder open as dirFd (held by the caller), which the caller named dir.
    CopyJournal(int dirFd, std::string dir);
    ~CopyJournal();
    CopyJournal(const CopyJournal&) = delete;
    CopyJournal& operator=(const CopyJournal&) = delete;

    // Before the file is created: names it, its source and the size it is to have. A source of
    // bytes in memory has no path: its file is never taken for a partial copy.
    void Intend(const std::string& name, const std::string& source, std::uint64_t size);
    // The file an Intend named is whole, or was never made, or was removed. Several may be open at
    // once: copies named ahead are filled side by side.
    void Done(const std::string& name);
    // Every copy the journal could name has ended: the journal goes.
    void Finish();

    // True when name in the folder folderFd is this journal.
    bool IsOwn(int folderFd, std::string_view name) const;
    // Removes the partial copies a killed run's journal, open as journalFd, names. A journal is only
    // this folder's when it is about its path (in the state folder) and its medium: aboutThisFolder
    // says so; one that is not is passed over.
    void RecoverFrom(int journalFd, bool inStateFolder, bool& aboutThisFolder, Leftovers& done);
    // Recovers from every journal in the state folder that no running copy holds and that is about
    // this folder, and removes those journals.
    void RecoverFromStateFolder(Leftovers& done);

private:
    const std::string& FolderPath();
    const std::string& MediumId();
    void Append(const std::string& record);
    bool Start();
    void Drop();

    int dirFd_;
    std::string dir_;         // as the caller named it
    std::string folderPath_;  // the folder's own path, links resolved: what journals name it by; see FolderPath
    std::string medium_;      // the folder's medium (MediumIdentity), found when first needed
    std::string cwd_;         // what a relative source is taken from
    int journalFd_ = -1;
    int journalDirFd_ = -1;   // the folder that holds the journal: the state folder, or dirFd_
    std::string journalName_;
    std::uint64_t journalBytes_ = 0;
    // The intents not done yet, by name, with their records: a journal started afresh names them
    // again before the old one goes.
    std::vector<std::pair<std::string, std::string>> open_;
};

}  // namespace sortena::platform
