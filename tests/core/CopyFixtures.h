// Temporary folders and small file helpers for the copy tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sortena::testing {

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/sortena-copy-XXXXXX";
        if (mkdtemp(tmpl))
            path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Folders a test made read-only must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // path_ + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Makes a sub-folder and returns its path with a trailing slash.
    std::string MakeDir(const std::string& name) const
    {
        std::filesystem::create_directories(path_ + "/" + name);
        return path_ + "/" + name + "/";
    }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Names in the folder, sorted.
inline std::vector<std::string> Listing(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Points XDG_STATE_HOME at a folder of the test's own while it lives: the runs' journals go there.
class OwnStateFolder {
public:
    explicit OwnStateFolder(const std::string& path)
    {
        const char* saved = std::getenv("XDG_STATE_HOME");
        hadSaved_ = saved != nullptr;
        saved_ = saved ? saved : "";
        setenv("XDG_STATE_HOME", path.c_str(), 1);
    }
    ~OwnStateFolder()
    {
        if (hadSaved_)
            setenv("XDG_STATE_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    OwnStateFolder(const OwnStateFolder&) = delete;
    OwnStateFolder& operator=(const OwnStateFolder&) = delete;

private:
    std::string saved_;
    bool hadSaved_ = false;
};

// Sets an environment variable while it lives, and puts back what it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        const char* saved = std::getenv(name);
        hadSaved_ = saved != nullptr;
        saved_ = saved ? saved : "";
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (hadSaved_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool hadSaved_ = false;
};

// Runs body in a forked child and returns its exit code (or 128 + signal).
template <typename F>
int InChild(F&& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit code Unprivileged gives when it cannot drop to an unprivileged user.
inline constexpr int NoUnprivilegedUser = 99;

// Runs body as an unprivileged user, to meet permission faults that root would not: as root, in a
// child switched to nobody. Returns body's result, or NoUnprivilegedUser.
template <typename F>
int Unprivileged(F&& body)
{
    if (geteuid() != 0)
        return body();
    return InChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return NoUnprivilegedUser;
        if (geteuid() == 0)
            return NoUnprivilegedUser;
        return body();
    });
}

}  // namespace sortena::testing
