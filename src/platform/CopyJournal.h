// The journal of the copy being written under its final name (the way FAT, exFAT and some FUSE
// mounts publish, with no temporary): it tells a later run which file a killed run was writing, so
// that no partial copy stays. It lives in the user's state folder, else in the output folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sortena::platform {

class CopyJournal {
public:
    // For the output folder open as dirFd (held by the caller), which the caller named dir.
    CopyJournal(int dirFd, std::string dir);
    ~CopyJournal();
    CopyJournal(const CopyJournal&) = delete;
    CopyJournal& operator=(const CopyJournal&) = delete;

    // Names the file about to be written under its final name, and the size it is to have.
    void Record(const std::string& name, std::uint64_t size);
    // Every copy the journal could name has ended, whole or removed: the journal goes.
    void Finish();

    // True when name in the folder folderFd is this journal.
    bool IsOwn(int folderFd, std::string_view name) const;
    // Removes the file a killed run's journal, open as journalFd, names if it is shorter than it
    // was to be. A journal in the state folder is only this folder's when it names it:
    // aboutThisFolder says so. Returns how many files it removed (0 or 1).
    std::size_t RecoverFrom(int journalFd, bool inStateFolder, bool& aboutThisFolder);
    // Recovers from every journal in the state folder that no running copy holds and that is about
    // this folder, and removes those journals. Returns how many partial copies it removed.
    std::size_t RecoverFromStateFolder();

private:
    const std::string& FolderPath();

    int dirFd_;
    std::string dir_;         // as the caller named it
    std::string folderPath_;  // the folder's own path, links resolved: what journals name it by; see FolderPath
    int journalFd_ = -1;
    int journalDirFd_ = -1;   // the folder that holds the journal: the state folder, or dirFd_
    std::string journalName_;
    std::uint64_t journalBytes_ = 0;
};

}  // namespace sortena::platform
