// A hash of a file's bytes (XXH3, 128 bits), made a piece at a time as the bytes are written, so
// that a copy can be checked later without reading its source again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sortena::platform {

struct ContentDigest {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    bool operator==(const ContentDigest&) const = default;
    std::string Hex() const;  // 32 hexadecimal digits
};

class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void Update(std::string_view bytes);
    // The digest of every byte given so far; more may follow.
    ContentDigest Digest() const;
    void Reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of bytes given whole.
ContentDigest HashOf(std::string_view bytes);

}  // namespace sortena::platform
