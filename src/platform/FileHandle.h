// The small pieces the platform's files share: an open file that closes itself, and the first
// checks of a path or a name.
#pragma once

#include <string_view>
#include <unistd.h>

namespace sortena::platform {

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A path with a NUL in it names nothing the system can be asked about.
inline bool HasNul(std::string_view s)
{
    return s.find('\0') != std::string_view::npos;
}

// One name in a folder: no path, no "." or "..".
inline bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && !HasNul(name);
}

}  // namespace sortena::platform
