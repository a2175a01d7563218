#include "System.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

std::string ExecutablePath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ConfigHome()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    if (!home || !*home)
        return {};
    return std::string(home) + "/.config";
}

bool IsDirectoryWritable(const std::string& dir)
{
    return DirectoryWriteError(dir) == 0;
}

int DirectoryWriteError(const std::string& dir)
{
    if (dir.empty() || dir.find('\0') != std::string::npos)
        return ENOENT;
    // The effective ids decide, as they will when the files are created.
    return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool CreateDirectories(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

std::int64_t Clock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, int* errorNumber)
{
    auto fail = [&](int fd, const std::string& tmp) {
        int e = errno;
        if (fd >= 0)
            close(fd);
        if (!tmp.empty())
            unlink(tmp.c_str());
        if (errorNumber)
            *errorNumber = e;
        return false;
    };
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return fail(-1, {});
    // Keep the permissions an existing file had; a new one gets the usual 0666 less the umask.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fd, tmp);
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0)
        return fail(fd, tmp);
    if (close(fd) != 0)
        return fail(-1, tmp);
    if (rename(tmp.c_str(), path.c_str()) != 0)
        return fail(-1, tmp);
    return true;
}

}  // namespace sortena::platform
