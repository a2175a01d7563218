/*
 * Keeps a list's texts in shared buffers: names lie end to end in one, folders and categories are
 * interned in pools that count uses, and a record holds offsets and ids. Removing or replacing an
 * entry leaves its bytes behind and adds them to a garbage count. The edits that release text end
 * in Tidy, which calls Pack once garbage outweighs live text. Pack changes offsets and ids, so
 * those taken earlier no longer hold.
 */
#include "core/EntryList.h"

#include "core/Encoding.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace sortena {

std::string EntryView::FullPath() const
{
    std::string full;
    full.reserve(Path.size() + Name.size());
    full.append(Path).append(Name);
    return full;
}

// --- StringPool

namespace {

// Spreads the input bits over the whole result, since the bucket comes from the low bits and the
// tag from the high 32.
std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// Categories are a few bytes: those are hashed as one number, the longer texts byte by byte.
std::uint64_t TextHash(std::string_view text)
{
    // The length goes in first: with seven bytes it fills the 64 bits exactly, and texts that
    // differ only in leading zero bytes stay apart.
    if (text.size() <= 7) {
        std::uint64_t v = text.size();
        for (const char c : text)
            v = (v << 8) | static_cast<unsigned char>(c);
        return Mix(v);
    }
    return Mix(std::hash<std::string_view>{}(text));
}

}  // namespace

// Probes onward from the hash's bucket until the text or an empty bucket turns up; the loop ends
// because Intern keeps the table at most half full.
std::uint32_t StringPool::Find(std::string_view text, std::uint64_t hash) const
{
    if (table_.empty())
        return None;
    const std::size_t mask = table_.size() - 1;
    const std::uint64_t tag = hash >> 32;
    for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
        const std::uint64_t held = table_[b];
        if (held == 0)
            return None;
        // Ids are stored plus one, so that 0 can mean an empty bucket.
        const auto id = static_cast<std::uint32_t>(held) - 1;
        if (held >> 32 == tag && At(id) == text)
            return id;
    }
}

void StringPool::Insert(std::uint32_t id, std::uint64_t hash)
{
    const std::size_t mask = table_.size() - 1;
    std::size_t b = hash & mask;
    while (table_[b] != 0)
        b = (b + 1) & mask;
    table_[b] = (hash >> 32 << 32) | (std::uint64_t{id} + 1);
}

void StringPool::Rehash(std::size_t buckets)
{
    table_.assign(buckets, 0);
    for (std::uint32_t id = 0; id < slots_.size(); ++id)
        Insert(id, TextHash(At(id)));
}

std::uint32_t StringPool::Intern(std::string_view text)
{
    std::uint32_t id = None;
    for (const std::uint32_t r : recent_) {
        if (r != None && At(r) == text) {
            id = r;
            break;
        }
    }
    if (id == None) {
        const std::uint64_t hash = TextHash(text);
        id = Find(text, hash);
        if (id == None) {
            // Grows before the new slot exists, as Rehash inserts each slot and would enter this
            // id twice. Eight texts fit 16 buckets; the ninth makes 18 > 16 and doubles the table.
            if ((slots_.size() + 1) * 2 > table_.size())
                Rehash(table_.empty() ? 16 : table_.size() * 2);
            id = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(Slot{bytes_.size(), static_cast<std::uint32_t>(text.size()), 0});
            bytes_.append(text);
            Insert(id, hash);
            garbage_ += text.size();  // until it is used, just below
        }
        recent_[nextRecent_] = id;
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
    }
    Slot& s = slots_[id];
    // A released text comes back here too: its slot stays findable until Pack, with its size
    // counted as garbage.
    if (s.Uses++ == 0)
        garbage_ -= s.Size;  // no longer unused
    return id;
}

void StringPool::Release(std::uint32_t id)
{
    if (--slots_[id].Uses == 0)
        garbage_ += slots_[id].Size;
}

// Keeps the used texts in their old order and returns the new id for each old one, None for a
// dropped text. The caller must translate every id it holds.
std::vector<std::uint32_t> StringPool::Pack()
{
    std::vector<std::uint32_t> renumbered(slots_.size(), None);
    std::string bytes;
    bytes.reserve(LiveBytes());
    std::vector<Slot> slots;
    for (std::uint32_t id = 0; id < slots_.size(); ++id) {
        const Slot& s = slots_[id];
        if (s.Uses == 0)
            continue;
        renumbered[id] = static_cast<std::uint32_t>(slots.size());
        slots.push_back(Slot{bytes.size(), s.Size, s.Uses});
        bytes.append(bytes_, s.At, s.Size);
    }
    bytes_ = std::move(bytes);
    slots_ = std::move(slots);
    garbage_ = 0;
    // These are old ids, which may now name another text.
    recent_.fill(None);
    std::size_t buckets = 16;
    // The mask needs a power of two: 20 texts ask for 40 buckets, so 16 grows to 64.
    while (buckets < slots_.size() * 2)
        buckets *= 2;
    Rehash(buckets);
    return renumbered;
}

void StringPool::Clear()
{
    *this = StringPool();
}

// --- EntryList

EntryList::EntryList(std::initializer_list<TData> entries)
{
    reserve(entries.size());
    for (const TData& e : entries)
        push_back(e);
}

EntryList::EntryList(const std::vector<TData>& entries)
{
    reserve(entries.size());
    for (const TData& e : entries)
        push_back(e);
}

void EntryList::reserve(std::size_t entries, std::size_t nameBytes)
{
    records_.reserve(entries);
    if (nameBytes > 0)
        names_.reserve(nameBytes);
}

void EntryList::clear()
{
    *this = EntryList();
}

void EntryList::AppendName(std::string_view name)
{
    const std::size_t at = names_.size();
    const char* base = names_.data();
    // A name that points into this very buffer is remembered as an offset, because reserve may
    // move the bytes.
    const bool own = !name.empty() && name.data() >= base && name.data() < base + at;
    const std::size_t from = own ? static_cast<std::size_t>(name.data() - base) : 0;
    if (at + name.size() > names_.capacity())
        names_.reserve(std::max(2 * names_.capacity(), at + name.size()));
    names_.resize(at + name.size());
    if (!name.empty())
        std::memcpy(names_.data() + at, own ? names_.data() + from : name.data(), name.size());
}

void EntryList::Append(std::string_view path, std::string_view name, std::string_view cate)
{
    Record r;
    r.NameAt = names_.size();
    r.NameSize = static_cast<std::uint32_t>(name.size());
    AppendName(name);
    r.Folder = folders_.Intern(path);
    r.Cate = cates_.Intern(cate);
    records_.push_back(r);
}

void EntryList::AppendPath(std::string_view fullPath)
{
    // "/music/a.mp3" becomes "/music/" and "a.mp3"; the separator stays with the folder because
    // FullPath joins the two without adding one.
    const std::size_t sep = FindLastSeparator(fullPath);
    if (sep == std::string_view::npos)
        Append({}, fullPath, DefaultCategory);
    else
        Append(fullPath.substr(0, sep + 1), fullPath.substr(sep + 1), DefaultCategory);
}

// Only adjusts the counts: the caller must then drop or overwrite the record, or its texts would
// be released twice.
void EntryList::Release(const Record& r)
{
    nameGarbage_ += r.NameSize;
    folders_.Release(r.Folder);
    cates_.Release(r.Cate);
}

void EntryList::Set(std::size_t i, const EntryView& entry)
{
    // Appended first, so that texts from this very entry are still there to be read.
    Append(entry.Path, entry.Name, entry.Cate);
    Release(records_[i]);
    records_[i] = records_.back();
    records_.pop_back();
    Tidy();
}

void EntryList::SetCategory(std::size_t i, std::string_view cate)
{
    Record& r = records_[i];
    const std::uint32_t id = cates_.Intern(cate);
    cates_.Release(r.Cate);
    r.Cate = id;
    Tidy();
}

std::size_t EntryList::RemoveFlagged(const std::vector<bool>& flags)
{
    const std::size_t n = records_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (flags[i]) {
            Release(records_[i]);
            continue;
        }
        records_[kept++] = records_[i];
    }
    records_.resize(kept);
    Tidy();
    return n - kept;
}

// Keeps the order within both groups and returns the size of the first. With flags 1, 0, 1 and
// first true, records 0, 1, 2 become 0, 2, 1 and the result is 2.
std::size_t EntryList::PartitionBy(const std::vector<bool>& flags, bool first)
{
    // The first group closes up in place; only the other waits in a buffer.
    const std::size_t n = records_.size();
    std::vector<Record> rest;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (flags[i] == first)
            records_[kept++] = records_[i];
        else
            rest.push_back(records_[i]);
    }
    std::copy(rest.begin(), rest.end(), records_.begin() + static_cast<std::ptrdiff_t>(kept));
    return kept;
}

// The record at from[k] moves to places[k], by way of a copy since the two may overlap: places 1,
// 3 with from 3, 1 swaps two records. Both must hold the same positions, or the use counts no
// longer match the records.
void EntryList::Rearrange(const std::vector<std::size_t>& places, const std::vector<std::size_t>& from)
{
    std::vector<Record> moved;
    moved.reserve(from.size());
    for (std::size_t k : from)
        moved.push_back(records_[k]);
    for (std::size_t k = 0; k < places.size(); ++k)
        records_[places[k]] = moved[k];
}

std::size_t EntryList::LiveBytes() const
{
    return names_.size() - nameGarbage_ + folders_.LiveBytes() + cates_.LiveBytes();
}

std::size_t EntryList::GarbageBytes() const
{
    return nameGarbage_ + folders_.GarbageBytes() + cates_.GarbageBytes();
}

void EntryList::Tidy()
{
    // Below this a list is small whatever its garbage; packing it would only cost time.
    constexpr std::size_t MinGarbage = 64 * 1024;
    const std::size_t garbage = GarbageBytes();
    // 100 KiB of garbage beside 80 KiB of live text is packed, beside 200 KiB it is not, so a pack
    // copies less text than it drops.
    if (garbage >= MinGarbage && garbage > LiveBytes())
        Pack();
}

void EntryList::Pack()
{
    const std::vector<std::uint32_t> folders = folders_.Pack();
    const std::vector<std::uint32_t> cates = cates_.Pack();
    // Exactly the bytes the records still use, as long as nameGarbage_ has counted each name given
    // up; the copies below rely on that for room.
    decltype(names_) names(names_.size() - nameGarbage_);
    std::size_t at = 0;
    for (Record& r : records_) {
        if (r.NameSize > 0)
            std::memcpy(names.data() + at, names_.data() + r.NameAt, r.NameSize);
        r.NameAt = at;
        at += r.NameSize;
        r.Folder = folders[r.Folder];
        r.Cate = cates[r.Cate];
    }
    names_ = std::move(names);
    nameGarbage_ = 0;
}

// Compares texts, not records: the same text may have a different offset or id in each list.
bool operator==(const EntryList& a, const EntryList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

bool operator==(const EntryList& a, const std::vector<TData>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == EntryView(b[i])))
            return false;
    }
    return true;
}

}  // namespace sortena
