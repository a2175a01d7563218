// The files of ours in an output folder besides the copies: the temporaries a copy is written into
// before it gets its name, and the journal of a copy written under its own name where there is no
// state folder. Their names; how one is made and locked, so that no other run takes it for a
// leftover; and how a killed run's leftovers are found and removed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sortena::platform {

class CopyJournal;
struct Leftovers;

constexpr std::string_view TemporaryPrefix = ".sortena-";
constexpr std::string_view JournalSuffix = ".journal";  // a journal kept in the output folder
constexpr std::size_t RandomPartLength = 6;

// True when name is one of the temporaries this program makes in an output folder
// (".sortena-XXXXXX", and the journal ".sortena-XXXXXX.journal" where there is no state folder).
bool IsTemporaryName(std::string_view name);

// RandomPartLength letters and digits, new at each call.
std::string RandomPart();
// A name for a temporary: TemporaryPrefix and a random part. Nothing is made.
std::string TemporaryName();

// Creates, locks and checks a file of ours named prefix + random part + suffix in dirFd. Returns
// the open file, or -errno.
int CreateLocked(int dirFd, std::string_view prefix, std::string_view suffix, std::string& name);

// Opens a file of ours for removal: only a regular file that no running copy holds locked, still
// under its name. -1 when it is not one to remove.
int OpenUnheld(int dirFd, const std::string& name);

// The names in a folder that pass the test.
std::vector<std::string> NamesIn(int dirFd, bool (*wanted)(std::string_view));

// The names in a folder that begin with TemporaryPrefix: all that could be a file of ours, from one
// listing, for the steps that look for files of theirs to pass on.
std::vector<std::string> OurNamesIn(int dirFd);
// Removes the temporaries in the output folder dirFd that no running copy holds (those of a run
// that was killed), with the partial copies a killed run's journal names and proves its own; journal
// is this run's own, which stays. listed, when given, is what OurNamesIn told a moment ago, in place
// of a listing of the folder's own.
Leftovers RemoveLeftovers(int dirFd, CopyJournal& journal, const std::vector<std::string>* listed = nullptr);

}  // namespace sortena::platform
