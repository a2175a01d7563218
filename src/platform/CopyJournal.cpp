#include "platform/CopyJournal.h"

#include "platform/FileHandle.h"
#include "platform/MadeFile.h"
#include "platform/Medium.h"
#include "platform/System.h"
#include "platform/Temporaries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

namespace {

constexpr std::string_view StateJournalPrefix = "journal-";       // a journal kept in the user's state folder
constexpr std::string_view JournalMagic = "sortena journal 3\n";   // folder, medium, then records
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

// "length\ntext\n" taken off the front of text.
bool TakeText(std::string_view& text, std::string& out)
{
    std::uint64_t length = 0;
    if (!TakeNumber(text, length) || text.size() < length + 1 || text[static_cast<std::size_t>(length)] != '\n')
        return false;
    out = std::string(text.substr(0, static_cast<std::size_t>(length)));
    text.remove_prefix(static_cast<std::size_t>(length) + 1);
    return true;
}

std::string Text(std::string_view s)
{
    return std::to_string(s.size()) + "\n" + std::string(s) + "\n";
}

struct Intent {
    std::string Name;
    std::string Source;
    std::uint64_t Size = 0;
};

struct JournalContent {
    std::string Folder;
    std::string Medium;
    std::vector<Intent> Open;  // named before their files were made, and not done
};

// A journal: its first line, the folder and the medium it is about, then records appended one after
// another (appending is what every FUSE program gets right): "+size\nname\nsource\n" (each text with
// its length before it) before a file is made, "-name\n" when it has ended. A record a killed run was
// writing is cut short, and ends the reading. Journals of the older versions named a file after it
// was made and not its medium: they prove nothing, and are not read.
bool ParseJournal(std::string_view text, JournalContent& content)
{
    if (!text.starts_with(JournalMagic))
        return false;
    text.remove_prefix(JournalMagic.size());
    if (!TakeText(text, content.Folder) || !TakeText(text, content.Medium) || content.Medium.empty())
        return false;
    while (!text.empty()) {
        const char kind = text.front();
        text.remove_prefix(1);
        Intent intent;
        if (kind == '+') {
            if (!TakeNumber(text, intent.Size) || !TakeText(text, intent.Name) || !TakeText(text, intent.Source))
                break;
            content.Open.push_back(std::move(intent));
        } else if (kind == '-') {
            if (!TakeText(text, intent.Name))
                break;
            std::erase_if(content.Open, [&](const Intent& i) { return i.Name == intent.Name; });
        } else {
            break;
        }
    }
    return true;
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

// A name a run makes: something with the entry's number, then the source's own file name.
bool IsRunsName(std::string_view name, std::string_view source)
{
    const std::size_t slash = source.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? source : source.substr(slash + 1);
    if (file.empty() || name.size() <= file.size() || !name.ends_with(file))
        return false;
    const std::string_view head = name.substr(0, name.size() - file.size());
    return std::any_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; });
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

const std::string& CopyJournal::MediumId()
{
    if (medium_.empty() && dirFd_ >= 0)
        medium_ = MediumIdentity(dirFd_);
    return medium_;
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
    journalName_.clear();
    open_.clear();
}

bool CopyJournal::IsOwn(int folderFd, std::string_view name) const
{
    return journalDirFd_ >= 0 && journalDirFd_ == folderFd && name == journalName_;
}

// The journal lives in the user's state folder, so that a FAT folder holds nothing but the copies (a
// file made and removed there leaves a gap that later names fill, out of order); in the output
// folder only where there is no state folder. One write a record: a process killed after it loses
// nothing.
void CopyJournal::Append(const std::string& record)
{
    if (journalFd_ >= 0 && journalBytes_ + record.size() > JournalRotateBytes) {
        // A long run starts a fresh journal rather than growing one without end; the copies still
        // being written are named in the new one before the old one goes.
        const int old = journalFd_;
        const std::string oldName = journalName_;
        journalFd_ = -1;
        if (!Start()) {
            journalFd_ = old;
            journalName_ = oldName;
        } else {
            close(old);
            unlinkat(journalDirFd_, oldName.c_str(), 0);
        }
    }
    if (journalFd_ < 0 && !Start())
        return;
    if (WriteAllAt(journalFd_, record, static_cast<off_t>(journalBytes_)) == 0)
        journalBytes_ += record.size();
}

// A new journal: its header, then the intents still open. False, with nothing left, when it cannot be written.
bool CopyJournal::Start()
{
    if (journalDirFd_ < 0) {
        journalDirFd_ = OpenStateFolder();
        if (journalDirFd_ < 0)
            journalDirFd_ = dirFd_;
    }
    const bool inFolder = journalDirFd_ == dirFd_;
    std::string name;
    int fd = CreateLocked(journalDirFd_, inFolder ? TemporaryPrefix : StateJournalPrefix,
                          inFolder ? JournalSuffix : std::string_view(), name);
    if (fd < 0 && !inFolder && journalName_.empty()) {  // not while a journal there goes on
        close(journalDirFd_);
        journalDirFd_ = dirFd_;
        fd = CreateLocked(dirFd_, TemporaryPrefix, JournalSuffix, name);
    }
    if (fd < 0)
        return false;
    std::string text = std::string(JournalMagic) + Text(FolderPath()) + Text(MediumId());
    for (const auto& [intent, record] : open_)
        text += record;
    if (WriteAllAt(fd, text, 0) != 0) {
        close(fd);
        unlinkat(journalDirFd_, name.c_str(), 0);
        return false;
    }
    journalFd_ = fd;
    journalName_ = name;
    journalBytes_ = text.size();
    return true;
}

void CopyJournal::Intend(const std::string& name, const std::string& source, std::uint64_t size)
{
    std::string path = source;
    if (!path.empty() && path.front() != '/') {
        if (cwd_.empty()) {
            char cwd[PATH_MAX];
            cwd_ = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
        }
        path = cwd_.empty() ? std::string() : cwd_ + "/" + path;
    }
    std::string record = "+" + std::to_string(size) + "\n" + Text(name) + Text(path);
    Append(record);
    open_.emplace_back(name, std::move(record));
}

void CopyJournal::Done(const std::string& name)
{
    const auto intent = std::find_if(open_.begin(), open_.end(), [&](const auto& i) { return i.first == name; });
    if (intent == open_.end())
        return;
    open_.erase(intent);
    if (journalFd_ >= 0)
        Append("-" + Text(name));
}

void CopyJournal::RecoverFrom(int journalFd, bool inStateFolder, bool& aboutThisFolder, Leftovers& done)
{
    aboutThisFolder = false;
    // As much as the journal holds, up to the most a journal grows to: a run that starts finds the
    // journals of other folders in the state folder too, and reads each of them.
    struct stat st;
    const std::uint64_t most = JournalRotateBytes + 8192;
    const std::uint64_t size = fstat(journalFd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : most;
    std::string text(static_cast<std::size_t>(std::min(size, most)), '\0');
    const ssize_t n = pread(journalFd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    JournalContent content;
    if (!ParseJournal(text, content)) {
        // An older version's journal in the state folder proves nothing, and every run would read
        // it again: it goes, as one about this folder would. One in an output folder is left.
        aboutThisFolder = inStateFolder && text.starts_with("sortena journal ");
        return;
    }
    // Another folder's, another medium's (a stick used elsewhere, or another one at the same place):
    // passed over. Nothing is removed on a guess: a medium known only for as long as it is mounted
    // is this one only while that mount lasts.
    if ((inStateFolder && content.Folder != FolderPath()) || content.Medium != MediumId())
        return;
    aboutThisFolder = true;
    for (const Intent& intent : content.Open) {
        struct stat there;
        if (!IsPlainName(intent.Name) || fstatat(dirFd_, intent.Name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // never made, or gone
        bool ours = false;
        FileHandle file(openat(dirFd_, intent.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        FileHandle source(intent.Source.empty() || HasNul(intent.Source)
                              ? -1
                              : open(intent.Source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat mine;
        struct stat theirs;
        if (S_ISREG(there.st_mode) && IsRunsName(intent.Name, intent.Source) && file.Valid() && source.Valid() &&
            fstat(file.Get(), &mine) == 0 && fstat(source.Get(), &theirs) == 0 && S_ISREG(theirs.st_mode) &&
            mine.st_dev == there.st_dev && mine.st_ino == there.st_ino &&
            !(mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino)) {
            const auto held = static_cast<std::uint64_t>(mine.st_size);
            ours = held <= intent.Size && held <= static_cast<std::uint64_t>(theirs.st_size) &&
                   IsPrefixOf(file.Get(), held, source.Get());
        }
        file.Close();  // closed first: a FUSE program would hide an open file instead of removing it
        if (ours && unlinkat(dirFd_, intent.Name.c_str(), 0) == 0) {
            ++done.Removed;
            done.Partial.push_back(intent.Name);
        } else if (!ours) {
            done.Kept.push_back(intent.Name);
        }
    }
}

void CopyJournal::RecoverFromStateFolder(Leftovers& done)
{
    const int stateFd = OpenStateFolder();
    if (stateFd < 0)
        return;
    for (const std::string& name : NamesIn(stateFd, IsStateJournalName)) {
        if (journalDirFd_ >= 0 && journalDirFd_ != dirFd_ && name == journalName_)
            continue;
        const int fd = OpenUnheld(stateFd, name);
        if (fd < 0)
            continue;
        bool aboutThisFolder = false;
        RecoverFrom(fd, true, aboutThisFolder, done);
        close(fd);
        if (aboutThisFolder)
            unlinkat(stateFd, name.c_str(), 0);
    }
    close(stateFd);
}

}  // namespace sortena::platform
