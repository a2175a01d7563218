#include "platform/CopyJournal.h"

#include "platform/FileHandle.h"
#include "platform/System.h"
#include "platform/Temporaries.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

namespace {

constexpr std::string_view StateJournalPrefix = "journal-";       // a journal kept in the user's state folder
constexpr std::string_view JournalMagicV1 = "sortena journal 1\n"; // one record, no folder line
constexpr std::string_view JournalMagic = "sortena journal 2\n";   // folder line, then records
constexpr std::uint64_t JournalRotateBytes = 1 << 20;

// A decimal number ended by a line feed, taken off the front of text.
bool TakeNumber(std::string_view& text, std::uint64_t& value)
{
    const std::size_t end = text.find('\n');
    if (end == 0 || end == std::string_view::npos || end > 20)
        return false;
    value = 0;
    for (char c : text.substr(0, end)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    text.remove_prefix(end + 1);
    return true;
}

// "length\ntext\n" taken off the front of text (the last line feed may be missing: version 1).
bool TakeText(std::string_view& text, std::string& out)
{
    std::uint64_t length = 0;
    if (!TakeNumber(text, length) || text.size() < length)
        return false;
    out = std::string(text.substr(0, static_cast<std::size_t>(length)));
    text.remove_prefix(static_cast<std::size_t>(length));
    if (!text.empty() && text.front() == '\n')
        text.remove_prefix(1);
    return true;
}

struct JournalContent {
    std::string Folder;  // empty in a version 1 journal
    std::string Name;    // the last whole record's target
    std::uint64_t Size = 0;
    bool HasRecord = false;
};

// A journal: its first line, the folder it is about, then a record per copy ("size\nlength\nname\n")
// appended one after another (appending is what every FUSE program gets right); the last whole
// record names the copy that was being written.
bool ParseJournal(std::string_view text, JournalContent& content)
{
    const bool v1 = text.starts_with(JournalMagicV1);
    if (!v1 && !text.starts_with(JournalMagic))
        return false;
    text.remove_prefix(JournalMagic.size());
    if (!v1 && !TakeText(text, content.Folder))
        return false;
    for (;;) {
        std::uint64_t size = 0;
        std::string name;
        if (!TakeNumber(text, size) || !TakeText(text, name) || !IsPlainName(name))
            return true;
        content.Name = std::move(name);
        content.Size = size;
        content.HasRecord = true;
    }
}

// The folder for journals outside the output folder: $XDG_STATE_HOME/sortena, else
// ~/.local/state/sortena; made when missing. -1 when there is none to be had.
int OpenStateFolder()
{
    const std::string dir = StateFolder();
    return dir.empty() ? -1 : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool IsStateJournalName(std::string_view name)
{
    if (!name.starts_with(StateJournalPrefix))
        return false;
    name.remove_prefix(StateJournalPrefix.size());
    return name.size() == RandomPartLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

CopyJournal::CopyJournal(int dirFd, std::string dir) : dirFd_(dirFd), dir_(std::move(dir)) {}

CopyJournal::~CopyJournal()
{
    Finish();
}

// Found when a journal first needs it: most runs never do, and resolving a path costs a look at
// each of its folders.
const std::string& CopyJournal::FolderPath()
{
    if (folderPath_.empty()) {
        char resolved[PATH_MAX];
        folderPath_ = realpath(dir_.c_str(), resolved) ? std::string(resolved) : dir_;
    }
    return folderPath_;
}

void CopyJournal::Finish()
{
    // Closed before it is removed: a FUSE program keeps an open file that is removed under a hidden
    // name instead.
    if (journalFd_ >= 0) {
        close(journalFd_);
        journalFd_ = -1;
        unlinkat(journalDirFd_, journalName_.c_str(), 0);
    }
    if (journalDirFd_ >= 0 && journalDirFd_ != dirFd_)
        close(journalDirFd_);
    journalDirFd_ = -1;
}

bool CopyJournal::IsOwn(int folderFd, std::string_view name) const
{
    return journalDirFd_ >= 0 && journalDirFd_ == folderFd && name == journalName_;
}

// Tells a later run which file this one is writing under its final name, so that a run killed
// part-way through it leaves no partial copy: the next run into the folder finds the journal
// unlocked and removes the file if it is shorter than the size recorded. The record is written
// after the file was created with O_EXCL, so it only ever names a file this run made. The journal
// lives in the user's state folder, so that a FAT folder holds nothing but the copies (a file made
// and removed there leaves a gap that later names fill, out of order); in the output folder only
// where there is no state folder.
void CopyJournal::Record(const std::string& name, std::uint64_t size)
{
    const std::string record = std::to_string(size) + "\n" + std::to_string(name.size()) + "\n" + name + "\n";
    if (journalFd_ >= 0 && journalBytes_ + record.size() > JournalRotateBytes) {
        // A long run starts a fresh journal rather than growing one without end.
        close(journalFd_);
        journalFd_ = -1;
        unlinkat(journalDirFd_, journalName_.c_str(), 0);
    }
    if (journalFd_ < 0) {
        if (journalDirFd_ < 0) {
            journalDirFd_ = OpenStateFolder();
            if (journalDirFd_ < 0)
                journalDirFd_ = dirFd_;
        }
        const bool inFolder = journalDirFd_ == dirFd_;
        int fd = CreateLocked(journalDirFd_, inFolder ? TemporaryPrefix : StateJournalPrefix,
                              inFolder ? JournalSuffix : std::string_view(), journalName_);
        if (fd < 0 && !inFolder) {
            close(journalDirFd_);
            journalDirFd_ = dirFd_;
            fd = CreateLocked(dirFd_, TemporaryPrefix, JournalSuffix, journalName_);
        }
        if (fd < 0)
            return;
        journalFd_ = fd;
        const std::string header =
            std::string(JournalMagic) + std::to_string(FolderPath().size()) + "\n" + FolderPath() + "\n";
        journalBytes_ = header.size();
        (void)!write(journalFd_, header.data(), header.size());
    }
    if (write(journalFd_, record.data(), record.size()) == static_cast<ssize_t>(record.size()))
        journalBytes_ += record.size();
}

std::size_t CopyJournal::RecoverFrom(int journalFd, bool inStateFolder, bool& aboutThisFolder)
{
    aboutThisFolder = !inStateFolder;
    // As much as the journal holds, up to the most a journal grows to: a run that starts finds the
    // journals of other folders in the state folder too, and reads each of them.
    struct stat st;
    const std::uint64_t most = JournalRotateBytes + 8192;
    const std::uint64_t size = fstat(journalFd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : most;
    std::string text(static_cast<std::size_t>(std::min(size, most)), '\0');
    const ssize_t n = pread(journalFd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    JournalContent content;
    if (!ParseJournal(text, content))
        return 0;
    if (inStateFolder) {
        aboutThisFolder = content.Folder == FolderPath();
        if (!aboutThisFolder)
            return 0;
    }
    struct stat partial;
    const bool remove = content.HasRecord && fstatat(dirFd_, content.Name.c_str(), &partial, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(partial.st_mode) && static_cast<std::uint64_t>(partial.st_size) < content.Size;
    return remove && unlinkat(dirFd_, content.Name.c_str(), 0) == 0 ? 1 : 0;
}

std::size_t CopyJournal::RecoverFromStateFolder()
{
    const int stateFd = OpenStateFolder();
    if (stateFd < 0)
        return 0;
    std::size_t removed = 0;
    for (const std::string& name : NamesIn(stateFd, IsStateJournalName)) {
        if (journalDirFd_ >= 0 && journalDirFd_ != dirFd_ && name == journalName_)
            continue;
        const int fd = OpenUnheld(stateFd, name);
        if (fd < 0)
            continue;
        bool aboutThisFolder = false;
        removed += RecoverFrom(fd, true, aboutThisFolder);
        close(fd);
        if (aboutThisFolder)
            unlinkat(stateFd, name.c_str(), 0);
    }
    close(stateFd);
    return removed;
}

}  // namespace sortena::platform
