#include "platform/ContentHash.h"

// Built in from the header: no library to load at start for a hash.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace sortena::platform {

ContentHash::ContentHash() : state_(XXH3_createState())
{
    Reset();
}

ContentHash::~ContentHash()
{
    XXH3_freeState(static_cast<XXH3_state_t*>(state_));
}

void ContentHash::Reset()
{
    XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_));
}

void ContentHash::Add(const void* data, std::size_t size)
{
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), data, size);
}

std::uint64_t ContentHash::Digest() const
{
    return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_));
}

std::uint64_t HashOf(std::string_view bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace sortena::platform
