// A file's identity: what the probe of a plan, a copy and an undo tell a file again by.
#pragma once

#include <cstdint>

namespace sortena::platform {

// The same on every path that leads to the file.
struct FileId {
    std::uint64_t Dev = 0;
    std::uint64_t Ino = 0;
    bool operator==(const FileId&) const = default;
};

}  // namespace sortena::platform
