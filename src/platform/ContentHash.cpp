#include "platform/ContentHash.h"

// Built in from the header: no library to load at start for a hash a run may not ask for.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdio>

namespace sortena::platform {

struct ContentHasher::State {
    XXH3_state_t* Xxh = XXH3_createState();
    ~State() { XXH3_freeState(Xxh); }
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>())
{
    Reset();
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::Reset()
{
    XXH3_128bits_reset(state_->Xxh);
}

void ContentHasher::Update(std::string_view bytes)
{
    XXH3_128bits_update(state_->Xxh, bytes.data(), bytes.size());
}

ContentDigest ContentHasher::Digest() const
{
    const XXH128_hash_t h = XXH3_128bits_digest(state_->Xxh);
    return ContentDigest{h.high64, h.low64};
}

ContentDigest HashOf(std::string_view bytes)
{
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    return ContentDigest{h.high64, h.low64};
}

std::string ContentDigest::Hex() const
{
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(High),
                  static_cast<unsigned long long>(Low));
    return text;
}

}  // namespace sortena::platform
