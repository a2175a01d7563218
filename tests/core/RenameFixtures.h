// A set of renames with every shape in it, and what must hold of a folder after any part of it: for
// the tests of renames killed at each step, on whatever file system holds the folder.
#pragma once

#include "platform/RenameSet.h"
#include "platform/Temporaries.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sortena::testing {

// A swap, a cycle of four, a chain into a free name, a plain rename; "10" is not in the set.
inline const std::vector<platform::RenameRequest> EveryShape = {
    {"01", "02"}, {"02", "01"},                              // a swap
    {"03", "04"}, {"04", "05"}, {"05", "06"}, {"06", "03"},  // a cycle
    {"07", "08"}, {"08", "09"}, {"09", "11"},                // a chain
    {"12", "13"},
};
inline const std::vector<std::string> EveryShapeFiles = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "12"};

inline std::string ContentOf(const std::string& name)
{
    return "the file first named " + name + "\n";
}

inline void MakeFiles(const std::string& dir, const std::vector<std::string>& names)
{
    for (const std::string& n : names) {
        std::ofstream out(dir + "/" + n, std::ios::binary | std::ios::trunc);
        out << ContentOf(n);
    }
}

// name -> content of every file in the folder, and the journals aside.
struct FolderState {
    std::map<std::string, std::string> Files;
    std::vector<std::string> Journals;
};

inline FolderState ReadFolder(const std::string& dir)
{
    FolderState state;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return state;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // A FUSE program's name for a removed file that a killed process had open, gone once the
        // program hears of the close.
        if (name == "." || name == ".." || name.starts_with(".fuse_hidden"))
            continue;
        if (platform::IsRenamesJournalName(name)) {
            state.Journals.push_back(name);
            continue;
        }
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        state.Files[name] = ss.str();
    }
    closedir(d);
    return state;
}

// Every file there once, under its old, its new or a temporary name of ours; nothing else.
inline std::string EachFileOnce(const FolderState& state, const std::vector<std::string>& files,
                                const std::vector<platform::RenameRequest>& requests)
{
    std::map<std::string, std::string> newName;
    for (const auto& r : requests)
        newName[r.From] = r.To;
    std::map<std::string, int> seen;
    for (const auto& [name, content] : state.Files) {
        std::string first;
        for (const std::string& f : files) {
            if (content == ContentOf(f))
                first = f;
        }
        if (first.empty())
            return name + " holds no file of the test";
        if (name != first && !(newName.contains(first) && newName[first] == name) && !platform::IsTemporaryName(name))
            return "the file first named " + first + " is under " + name;
        ++seen[first];
    }
    for (const std::string& f : files) {
        if (seen[f] != 1)
            return f + " is there " + std::to_string(seen[f]) + " times";
    }
    return {};
}

// Every file under its new name, the one outside the set under its own, no journal left.
inline std::string AllRenamed(const FolderState& state, const std::vector<std::string>& files,
                              const std::vector<platform::RenameRequest>& requests)
{
    if (!state.Journals.empty())
        return "a journal is left: " + state.Journals[0];
    std::map<std::string, std::string> expected;
    for (const std::string& f : files)
        expected[f] = ContentOf(f);
    for (const auto& r : requests)
        expected.erase(r.From);
    for (const auto& r : requests)
        expected[r.To] = ContentOf(r.From);
    if (state.Files == expected)
        return {};
    std::string got;
    for (const auto& [name, content] : state.Files)
        got += " " + name + "=" + content.substr(content.size() > 3 ? content.size() - 3 : 0, 2);
    return "the folder holds" + got;
}

// Runs the renames in a child that kills itself before the step-th change (0 is the first); true
// when it was killed, false when it ran to its end first.
inline bool KilledAtStep(const std::string& dir, const std::vector<platform::RenameRequest>& requests, int step)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int count = 0;
        platform::RenameAll(dirFd, requests, [&] {
            if (count++ == step)
                raise(SIGKILL);
        });
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// How many changes the renames make, counted on a folder made for it.
inline int StepsOf(const std::string& dir, const std::vector<platform::RenameRequest>& requests)
{
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int count = 0;
    platform::RenameAll(dirFd, requests, [&] { ++count; });
    close(dirFd);
    return count;
}

inline std::size_t Finish(const std::string& dir)
{
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::size_t n = platform::FinishRenames(dirFd);
    close(dirFd);
    return n;
}

}  // namespace sortena::testing
