#include "platform/RenameSet.h"

#include "platform/FileHandle.h"
#include "platform/MadeFile.h"
#include "platform/Temporaries.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace sortena::platform {

namespace {

constexpr std::string_view Header = "sortena-renames 1\n";
constexpr std::size_t MaxJournalBytes = 64u << 20;
// FAT keeps a file's time to 2 s.
constexpr std::int64_t TimeSlackNs = 2'000'000'000;

// One rename syscall's worth: a file of the user's to a temporary, or a temporary to its new name
// (Back: where it goes when that name is taken).
struct Move {
    std::string Src;
    std::string Dst;
    std::string Back;
    std::uint64_t Size = 0;   // of Src, where Src is not ours: what tells the file again
    std::int64_t MtimeNs = 0;
};

enum class MoveState { Pending, Done, Failed };

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::int64_t MtimeNs(const struct stat& st) { return TimeNs(st.st_mtim); }

// Names go into the journal's lines with the bytes that would break a line or a field escaped.
std::string Encode(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size())
            return std::nullopt;
        const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (r.ec != std::errc() || r.ptr != text.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::vector<std::string_view> Split(std::string_view line, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(sep, start);
        parts.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Unsupported(int e)
{
    return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EPERM || e == EXDEV || e == EMLINK;
}

// The moves of one folder, done in order and recorded one by one, live or after a crash.
class Mover {
public:
    Mover(int dirFd, const RenameStepHook& hook) : dirFd_(dirFd), hook_(hook) {}
    ~Mover()
    {
        for (auto& [index, fd] : held_)
            close(fd);
    }

    std::vector<Move> Moves;
    std::vector<MoveState> States;
    std::vector<int> Errors;
    std::vector<bool> PutBack;  // a failed move's file went back under its old name
    int JournalFd = -1;
    bool Stopped = false;  // a record could not be written: nothing more is done

    // Live: every pending move is not done yet. After a crash the first one may be done but not
    // recorded, and the temporaries are not held by anyone.
    void Run(bool afterCrash)
    {
        std::unordered_map<std::string_view, std::size_t> byTemporary;
        for (std::size_t k = 0; k < Moves.size(); ++k) {
            if (!Moves[k].Back.empty())
                byTemporary.emplace(Moves[k].Src, k);
        }
        second_.assign(Moves.size(), Moves.size());
        for (std::size_t k = 0; k < Moves.size(); ++k) {
            const auto it = byTemporary.find(Moves[k].Dst);
            if (Moves[k].Back.empty() && it != byTemporary.end())
                second_[k] = it->second;
        }
        if (afterCrash)
            HoldLeftTemporaries();
        for (std::size_t k = 0; k < Moves.size() && !Stopped; ++k)
            Step(k, afterCrash);
    }

    void Hook() const
    {
        if (hook_)
            hook_();
    }

private:
    void HoldLeftTemporaries()
    {
        for (std::size_t k = 0; k < Moves.size(); ++k) {
            if (!Moves[k].Back.empty() && States[k] != MoveState::Done) {
                const int fd = OpenUnheld(dirFd_, Moves[k].Src);
                if (fd >= 0)
                    held_.emplace(k, fd);
            }
        }
    }

    void Release(std::size_t k)
    {
        const auto it = held_.find(k);
        if (it != held_.end()) {
            close(it->second);
            held_.erase(it);
        }
    }

    bool Record(char kind, std::size_t k)
    {
        Hook();
        if (!WriteAll(JournalFd, std::string(1, kind) + "\t" + std::to_string(k) + "\n")) {
            Stopped = true;
            return false;
        }
        return true;
    }

    // The index of the temporary-to-name move that follows a user's-name-to-temporary one.
    std::size_t SecondOf(std::size_t k) const { return second_[k]; }

    void Step(std::size_t k, bool afterCrash)
    {
        const Move& m = Moves[k];
        const bool toTemporary = m.Back.empty();
        if (States[k] == MoveState::Done)
            return;
        if (States[k] == MoveState::Failed) {
            // Recorded as failed before its file went back: send it back if it has not gone.
            struct stat st;
            if (afterCrash && !toTemporary && fstatat(dirFd_, m.Src.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                Hook();
                PutBack[k] = MoveOne(m.Src, m.Back) == 0;
            }
            Release(k);
            return;
        }

        struct stat src;
        if (fstatat(dirFd_, m.Src.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0) {
            // After a crash: done but not recorded, or gone. Live: gone under our hands.
            if (afterCrash)
                States[k] = MoveState::Done;
            else
                Fail(k, errno);
            Release(k);
            return;
        }
        struct stat dst;
        if (afterCrash && fstatat(dirFd_, m.Dst.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(src, dst)) {
            // Killed between the link to the new name and the old name's removal.
            Hook();
            unlinkat(dirFd_, m.Src.c_str(), 0);
            States[k] = MoveState::Done;
            Record('D', k);
            if (!toTemporary)
                Release(k);
            return;
        }
        if (toTemporary) {
            if (!S_ISREG(src.st_mode) || src.st_size < 0 || static_cast<std::uint64_t>(src.st_size) != m.Size ||
                std::llabs(MtimeNs(src) - m.MtimeNs) > TimeSlackNs) {
                Fail(k, ESTALE);
                return;
            }
            // Held locked while it has a name of ours, so that no clean-up takes it for a leftover.
            FileHandle fd(openat(dirFd_, m.Src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat opened;
            if (!fd.Valid() || fstat(fd.Get(), &opened) != 0 || !SameFile(opened, src)) {
                Fail(k, fd.Valid() ? ESTALE : errno);
                return;
            }
            if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
                Fail(k, errno);
                return;
            }
            const std::size_t second = SecondOf(k);
            if (second < Moves.size())
                held_.emplace(second, fd.Release());
        }
        Hook();
        const int e = MoveOne(m.Src, m.Dst);
        if (e == 0) {
            States[k] = MoveState::Done;
            if (!Record('D', k) && toTemporary && MoveOne(m.Dst, m.Src) == 0) {
                // Unrecorded, it must not stay under our name: a rerun would take it for not moved.
                States[k] = MoveState::Pending;
            }
            if (!toTemporary)
                Release(k);
            return;
        }
        if (toTemporary) {
            Fail(k, e);
            Release(SecondOf(k));
            return;
        }
        Errors[k] = e;
        States[k] = MoveState::Failed;
        if (Record('F', k)) {
            Hook();
            PutBack[k] = MoveOne(m.Src, m.Back) == 0;
        }
        Release(k);
    }

    void Fail(std::size_t k, int e)
    {
        States[k] = MoveState::Failed;
        Errors[k] = e;
        Record('F', k);
    }

public:
    // Never over a file: RENAME_NOREPLACE; where the file system lacks it, a hard link and the old
    // name's removal; where it has neither (FAT, exFAT through FUSE), a rename after a look.
    int MoveOne(const std::string& from, const std::string& to)
    {
        if (way_ == Way::NoReplace || way_ == Way::Unknown) {
            if (renameat2(dirFd_, from.c_str(), dirFd_, to.c_str(), RENAME_NOREPLACE) == 0) {
                way_ = Way::NoReplace;
                return 0;
            }
            const int e = errno;
            if (way_ == Way::NoReplace || (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP))
                return e;
            way_ = Way::Link;
        }
        if (way_ == Way::Link) {
            if (linkat(dirFd_, from.c_str(), dirFd_, to.c_str(), 0) == 0) {
                way_ = Way::Link;
                Hook();
                unlinkat(dirFd_, from.c_str(), 0);
                return 0;
            }
            const int e = errno;
            if (e == EEXIST || !Unsupported(e))
                return e;
            way_ = Way::Checked;
        }
        struct stat src;
        struct stat dst;
        if (fstatat(dirFd_, from.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (fstatat(dirFd_, to.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!SameFile(src, dst))
                return EEXIST;  // only a change of case on a medium that folds it is the one file
        } else if (errno != ENOENT) {
            return errno;
        }
        if (renameat(dirFd_, from.c_str(), dirFd_, to.c_str()) != 0)
            return errno;
        KeepTimesOverRename(dirFd_, to.c_str(), src);
        return 0;
    }

private:
    enum class Way { Unknown, NoReplace, Link, Checked };
    int dirFd_;
    const RenameStepHook& hook_;
    Way way_ = Way::Unknown;
    std::map<std::size_t, int> held_;  // by the move that ends a file's stay under our name
    std::vector<std::size_t> second_;
};

std::string MovesText(const std::vector<Move>& moves)
{
    std::string text(Header);
    for (const Move& m : moves) {
        text += "M\t";
        text += m.Back.empty() ? std::to_string(m.Size) + "\t" + std::to_string(m.MtimeNs) : std::string("-\t-");
        text += "\t" + Encode(m.Src) + "\t" + Encode(m.Dst) + "\t" + Encode(m.Back) + "\n";
    }
    return text + "E\n";  // the plan is whole: the moves begin after it
}

enum class Parsed { Journal, Unstarted, NotOurs };

// The journal's moves and what is recorded of them. Unstarted: killed before its plan was whole, so
// no file was moved. NotOurs for anything else than a journal of ours: each move takes a user's name
// to a temporary, or a temporary that an earlier move made to a name with one to go back to.
Parsed ParseJournal(std::string_view text, Mover& mover)
{
    if (text.empty() || (Header.starts_with(text) && text.size() < Header.size()))
        return Parsed::Unstarted;
    if (!text.starts_with(Header))
        return Parsed::NotOurs;
    text.remove_prefix(Header.size());
    std::unordered_set<std::string> temporaries;
    bool planned = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            break;  // a record cut short by the crash
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::vector<std::string_view> f = Split(line, '\t');
        if (f[0] == "M" && f.size() == 6 && !planned) {
            Move m;
            const auto src = Decode(f[3]), dst = Decode(f[4]), back = Decode(f[5]);
            if (!src || !dst || !back || !IsPlainName(*src) || !IsPlainName(*dst))
                return Parsed::NotOurs;
            m.Src = *src;
            m.Dst = *dst;
            m.Back = *back;
            if (m.Back.empty()) {
                if (IsTemporaryName(m.Src) || !IsTemporaryName(m.Dst) || !ParseNumber(f[1], m.Size) ||
                    !ParseNumber(f[2], m.MtimeNs) || !temporaries.insert(m.Dst).second)
                    return Parsed::NotOurs;
            } else if (!IsTemporaryName(m.Src) || IsTemporaryName(m.Dst) || !IsPlainName(m.Back) ||
                       IsTemporaryName(m.Back) || !temporaries.erase(m.Src)) {
                return Parsed::NotOurs;
            }
            mover.Moves.push_back(std::move(m));
        } else if (line == "E" && !planned) {
            planned = true;
            mover.States.assign(mover.Moves.size(), MoveState::Pending);
        } else if ((f[0] == "D" || f[0] == "F") && f.size() == 2 && planned) {
            std::size_t k = 0;
            if (!ParseNumber(f[1], k) || k >= mover.Moves.size())
                return Parsed::NotOurs;
            mover.States[k] = f[0] == "D" ? MoveState::Done : MoveState::Failed;
        } else {
            return Parsed::NotOurs;
        }
    }
    if (!planned)
        return Parsed::Unstarted;
    mover.Errors.assign(mover.Moves.size(), 0);
    mover.PutBack.assign(mover.Moves.size(), false);
    return Parsed::Journal;
}

// Reaches the folder's entries on the medium (FAT's directory), where the file system does it.
void FlushFolder(int dirFd)
{
    fsync(dirFd);
}

}  // namespace

bool IsRenamesJournalName(std::string_view name)
{
    if (!name.ends_with(RenamesSuffix))
        return false;
    name.remove_suffix(RenamesSuffix.size());
    return IsTemporaryName(name) && !name.ends_with(JournalSuffix);
}

std::vector<RenameResult> RenameAll(int dirFd, const std::vector<RenameRequest>& requests,
                                    const RenameStepHook& beforeStep)
{
    const std::size_t n = requests.size();
    std::vector<RenameResult> results(n);
    std::vector<bool> out(n, false);  // settled before any move: failed, or nothing to do
    auto settle = [&](std::size_t i, RenameOutcome outcome, int error) {
        results[i].Outcome = outcome;
        results[i].Error = error;
        out[i] = true;
    };

    std::unordered_map<std::string_view, std::size_t> byFrom;
    std::unordered_set<std::string_view> tos;
    std::vector<struct stat> st(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RenameRequest& r = requests[i];
        if (!IsPlainName(r.From) || !IsPlainName(r.To) || IsTemporaryName(r.From) || IsTemporaryName(r.To) || !byFrom.emplace(r.From, i).second ||
            !tos.insert(r.To).second) {
            settle(i, RenameOutcome::Failed, EINVAL);
            continue;
        }
        if (fstatat(dirFd, r.From.c_str(), &st[i], AT_SYMLINK_NOFOLLOW) != 0) {
            settle(i, RenameOutcome::Failed, errno);
            continue;
        }
        if (!S_ISREG(st[i].st_mode))
            settle(i, RenameOutcome::Failed, EISDIR);
        else if (r.From == r.To)
            settle(i, RenameOutcome::Done, 0);
    }

    // next[i]: the request that must leave To(i) before i can take it.
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    std::vector<std::size_t> next(n, None);
    std::vector<std::size_t> previous(n, None);
    std::vector<std::size_t> blocked;  // a file outside the set has the new name
    for (std::size_t i = 0; i < n; ++i) {
        if (out[i])
            continue;
        const auto it = byFrom.find(requests[i].To);
        if (it != byFrom.end() && it->second != i) {
            next[i] = it->second;
            previous[it->second] = i;
            if (out[it->second])  // that file stays where it is
                blocked.push_back(i);
            continue;
        }
        struct stat taken;
        if (fstatat(dirFd, requests[i].To.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!SameFile(taken, st[i]))  // the one file under a name that differs only in case
                blocked.push_back(i);
        } else if (errno != ENOENT) {
            blocked.push_back(i);
        }
    }
    // A request that cannot go keeps its old name taken, and so blocks the one that wanted it.
    for (std::size_t i : blocked) {
        for (std::size_t j = i; j != None && !out[j]; j = previous[j])
            settle(j, RenameOutcome::Failed, EEXIST);
    }

    // The order: each chain from its end; a cycle opened by moving its first file to its temporary,
    // which takes its new name last.
    Mover mover(dirFd, beforeStep);
    std::vector<std::size_t> second(n, None);  // the move that gives request i its new name
    std::vector<std::size_t> first(n, None);
    std::vector<std::string> temporary(n);
    std::unordered_set<std::string> usedTemporaries;
    auto newTemporary = [&](std::size_t i) {
        for (;;) {
            std::string name = TemporaryName();
            struct stat any;
            // Distinct under case folding too: FAT takes two names that differ in case for one.
            std::string folded = name;
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (fstatat(dirFd, name.c_str(), &any, AT_SYMLINK_NOFOLLOW) != 0 && usedTemporaries.insert(folded).second) {
                temporary[i] = name;
                return;
            }
        }
    };
    auto addFirst = [&](std::size_t i) {
        newTemporary(i);
        first[i] = mover.Moves.size();
        mover.Moves.push_back({requests[i].From, temporary[i], {}, static_cast<std::uint64_t>(st[i].st_size),
                               MtimeNs(st[i])});
    };
    auto addSecond = [&](std::size_t i) {
        second[i] = mover.Moves.size();
        mover.Moves.push_back({temporary[i], requests[i].To, requests[i].From, 0, 0});
    };
    std::vector<bool> ordered(n, false);
    auto live = [&](std::size_t i) { return i != None && !out[i]; };
    for (std::size_t i = 0; i < n; ++i) {
        if (!live(i) || ordered[i] || live(previous[i]))
            continue;
        std::vector<std::size_t> chain;
        for (std::size_t j = i; live(j) && !ordered[j]; j = next[j]) {
            chain.push_back(j);
            ordered[j] = true;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            addFirst(*it);
            addSecond(*it);
        }
    }
    for (std::size_t h = 0; h < n; ++h) {
        if (!live(h) || ordered[h])
            continue;
        std::vector<std::size_t> cycle;
        for (std::size_t j = next[h]; j != h; j = next[j]) {
            cycle.push_back(j);
            ordered[j] = true;
        }
        ordered[h] = true;
        addFirst(h);
        for (auto it = cycle.rbegin(); it != cycle.rend(); ++it) {
            addFirst(*it);
            addSecond(*it);
        }
        addSecond(h);
    }
    if (mover.Moves.empty())
        return results;

    mover.States.assign(mover.Moves.size(), MoveState::Pending);
    mover.Errors.assign(mover.Moves.size(), 0);
    mover.PutBack.assign(mover.Moves.size(), false);
    std::string journalName;
    mover.Hook();
    FileHandle journal(CreateLocked(dirFd, TemporaryPrefix, RenamesSuffix, journalName));
    if (!journal.Valid()) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!out[i])
                settle(i, RenameOutcome::Failed, -journal.Get());
        }
        return results;
    }
    mover.JournalFd = journal.Get();
    mover.Hook();
    if (!WriteAll(journal.Get(), MovesText(mover.Moves)) || fsync(journal.Get()) != 0) {
        const int e = errno;
        journal.Close();
        unlinkat(dirFd, journalName.c_str(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (!out[i])
                settle(i, RenameOutcome::Failed, e);
        }
        return results;
    }

    mover.Run(false);

    for (std::size_t i = 0; i < n; ++i) {
        if (out[i])
            continue;
        const std::size_t a = first[i], b = second[i];
        RenameResult& r = results[i];
        if (mover.States[a] == MoveState::Failed) {
            r = {RenameOutcome::Failed, mover.Errors[a], {}};
        } else if (mover.States[b] == MoveState::Done) {
            r = {RenameOutcome::Done, 0, {}};
        } else if (mover.States[b] == MoveState::Failed && mover.PutBack[b]) {
            r = {RenameOutcome::Failed, mover.Errors[b], {}};
        } else if (mover.States[a] == MoveState::Done) {
            r = {RenameOutcome::Stranded, mover.States[b] == MoveState::Failed ? mover.Errors[b] : EIO, temporary[i]};
        } else {
            r = {RenameOutcome::Failed, EIO, {}};  // stopped before it began
        }
    }
    FlushFolder(dirFd);
    // A journal that could not record everything stays, for the next update to finish with.
    if (!mover.Stopped) {
        journal.Close();  // closed first: a FUSE program hides a removed file that is still open
        mover.Hook();
        unlinkat(dirFd, journalName.c_str(), 0);
    }
    return results;
}

std::size_t FinishRenames(int dirFd, const RenameStepHook& beforeStep)
{
    std::size_t finished = 0;
    for (const std::string& name : NamesIn(dirFd, IsRenamesJournalName)) {
        FileHandle fd(OpenUnheld(dirFd, name));
        struct stat st;
        if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || st.st_size > static_cast<off_t>(MaxJournalBytes))
            continue;
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        if (pread(fd.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            continue;
        Mover mover(dirFd, beforeStep);
        const Parsed parsed = ParseJournal(text, mover);
        if (parsed == Parsed::NotOurs)
            continue;
        if (parsed == Parsed::Unstarted) {
            fd.Close();
            mover.Hook();
            unlinkat(dirFd, name.c_str(), 0);
            continue;
        }
        // Its records go on in a new journal of what is there (a cut line given its end): fusefat
        // lets no file grow but through the open that made it. The old one goes once the new one is
        // whole; a crash between leaves two alike, and finishing the second finds its moves done.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        std::string goOn;
        mover.Hook();
        FileHandle append(CreateLocked(dirFd, TemporaryPrefix, RenamesSuffix, goOn));
        if (!append.Valid())
            continue;
        if (!WriteAll(append.Get(), text) || fsync(append.Get()) != 0) {
            append.Close();
            unlinkat(dirFd, goOn.c_str(), 0);
            continue;
        }
        fd.Close();
        mover.Hook();
        unlinkat(dirFd, name.c_str(), 0);
        mover.JournalFd = append.Get();
        mover.Run(true);
        FlushFolder(dirFd);
        if (mover.Stopped)
            continue;
        append.Close();
        mover.Hook();
        if (unlinkat(dirFd, goOn.c_str(), 0) == 0)
            ++finished;
    }
    return finished;
}

}  // namespace sortena::platform
