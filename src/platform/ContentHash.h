// The hash of a file's bytes (XXH3, 64 bits), made a piece at a time as the bytes are written: what
// a copy is known again by (MadeFile), and what its read-back is checked against without reading
// its source again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sortena::platform {

class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;
    void Reset();
    void Add(const void* data, std::size_t size);
    // The hash of every byte given so far; more may follow.
    std::uint64_t Digest() const;

private:
    void* state_;
};

// The hash of bytes given whole.
std::uint64_t HashOf(std::string_view bytes);

}  // namespace sortena::platform
