// The entries of a list, stored compactly: one small record per entry, the file names one after
// another in one block, and each folder and each category stored once however many entries share
// it. Reading an entry gives an EntryView of the three texts; the reorderings move the records
// only. TData stays the type an entry is built from and handed around in on its own.
//
// A removed or replaced entry leaves its bytes behind until the garbage outgrows the live bytes;
// then the list is packed again, so that a long session of edits keeps it bounded.
#pragma once

#include "core/TData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sortena {

// One entry as the list holds it. The texts point into the list and stay valid until it changes.
// The fields are const, so that writing to an entry read from a list does not compile (it would
// change nothing): the list's setters write.
struct EntryView {
    const std::string_view Path;  // the directory with its trailing separator, or empty
    const std::string_view Name;
    const std::string_view Cate;

    EntryView() = default;
    EntryView(std::string_view path, std::string_view name, std::string_view cate)
        : Path(path), Name(name), Cate(cate)
    {
    }
    // Not explicit: a TData reads as an entry wherever one is read.
    EntryView(const TData& d) : Path(d.Path), Name(d.Name), Cate(d.Cate) {}

    std::string FullPath() const;
    // An owning copy.
    TData Data() const { return TData(std::string(Path), std::string(Name), std::string(Cate)); }

    friend bool operator==(const EntryView& a, const EntryView& b)
    {
        return a.Path == b.Path && a.Name == b.Name && a.Cate == b.Cate;
    }
};

// Texts that are stored once each, under a number that stays until the pool is packed. Each text
// counts the entries that use it; one that none uses is garbage, unless it comes back.
class StringPool {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    // The text's number, its use counted; the last few texts asked for are tried first.
    std::uint32_t Intern(std::string_view text);
    // One use fewer of a text.
    void Release(std::uint32_t id);
    std::string_view At(std::uint32_t id) const
    {
        const Slot& s = slots_[id];
        return std::string_view(bytes_.data() + s.At, s.Size);
    }

    std::size_t Count() const { return slots_.size(); }
    std::size_t GarbageBytes() const { return garbage_; }
    std::size_t LiveBytes() const { return bytes_.size() - garbage_; }
    // The unused texts dropped: the new number of each old one, None for a dropped one.
    std::vector<std::uint32_t> Pack();
    void Clear();

private:
    struct Slot {
        std::uint64_t At = 0;
        std::uint32_t Size = 0;
        std::uint32_t Uses = 0;
    };
    std::uint32_t Find(std::string_view text, std::uint64_t hash) const;
    void Insert(std::uint32_t id, std::uint64_t hash);
    void Rehash(std::size_t buckets);

    std::string bytes_;
    std::vector<Slot> slots_;
    // Open addressing, at most half full: in each used bucket the upper half of the text's hash
    // over id + 1, so that most texts that differ are told apart without comparing them; 0 in a
    // free one.
    std::vector<std::uint64_t> table_;
    // Lists go folder by folder, or take turns among a few: these are compared before any hash is made.
    std::array<std::uint32_t, 4> recent_{None, None, None, None};
    std::size_t nextRecent_ = 0;
    std::size_t garbage_ = 0;
};

class EntryList {
public:
    EntryList() = default;
    EntryList(std::initializer_list<TData> entries);
    explicit EntryList(const std::vector<TData>& entries);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    EntryView operator[](std::size_t i) const
    {
        const Record& r = records_[i];
        return EntryView(folders_.At(r.Folder), std::string_view(names_.data() + r.NameAt, r.NameSize),
                         cates_.At(r.Cate));
    }
    EntryView front() const { return (*this)[0]; }
    EntryView back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = EntryView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = EntryView;

        const_iterator() = default;
        const_iterator(const EntryList* list, std::size_t i) : list_(list), i_(i) {}
        EntryView operator*() const { return (*list_)[i_]; }
        EntryView operator[](difference_type d) const { return (*list_)[i_ + static_cast<std::size_t>(d)]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++i_; return t; }
        const_iterator& operator--() { --i_; return *this; }
        const_iterator operator--(int) { const_iterator t = *this; --i_; return t; }
        const_iterator& operator+=(difference_type d) { i_ += static_cast<std::size_t>(d); return *this; }
        const_iterator& operator-=(difference_type d) { i_ -= static_cast<std::size_t>(d); return *this; }
        friend const_iterator operator+(const_iterator a, difference_type d) { return a += d; }
        friend const_iterator operator+(difference_type d, const_iterator a) { return a += d; }
        friend const_iterator operator-(const_iterator a, difference_type d) { return a -= d; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const EntryList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Room for this many entries in all, and for this many bytes of file names.
    void reserve(std::size_t entries, std::size_t nameBytes = 0);
    void clear();

    // Appends an entry; the texts may come from this list.
    void push_back(const EntryView& entry) { Append(entry.Path, entry.Name, entry.Cate); }
    void Append(std::string_view path, std::string_view name, std::string_view cate);
    // Appends the path split at its last separator (as TData splits it), under the default category.
    void AppendPath(std::string_view fullPath);

    // Replaces entry i.
    void Set(std::size_t i, const EntryView& entry);
    void SetCategory(std::size_t i, std::string_view cate);

    // --- reorderings: only the records move

    void Swap(std::size_t i, std::size_t j) { std::swap(records_[i], records_[j]); }
    // Removes the entries whose flag is set; the others keep their order. Returns how many went.
    std::size_t RemoveFlagged(const std::vector<bool>& flags);
    // The entries whose flag equals first ahead of the others, each group in its previous order.
    // Returns how many the first group holds.
    std::size_t PartitionBy(const std::vector<bool>& flags, bool first);
    // The entry at from[k] to places[k], for every k; from must be a reordering of places.
    void Rearrange(const std::vector<std::size_t>& places, const std::vector<std::size_t>& from);

    // --- what the storage holds, for tests and benchmarks

    std::size_t FolderCount() const { return folders_.Count(); }
    std::size_t CategoryCount() const { return cates_.Count(); }
    std::size_t LiveBytes() const;
    std::size_t GarbageBytes() const;

    friend bool operator==(const EntryList& a, const EntryList& b);
    friend bool operator==(const EntryList& a, const std::vector<TData>& b);

private:
    // Leaves what it makes uninitialised, so that a block about to be written over is not cleared
    // first.
    template <class T>
    struct UninitialisedAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UninitialisedAllocator<U>;
        };
        template <class U, class... Args>
        void construct(U* p, Args&&... args)
        {
            if constexpr (sizeof...(Args) == 0)
                ::new (static_cast<void*>(p)) U;
            else
                ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    struct Record {
        std::uint64_t NameAt;
        std::uint32_t NameSize;
        std::uint32_t Folder;
        std::uint32_t Cate;
    };
    void AppendName(std::string_view name);
    void Release(const Record& r);
    // Packs the storage when its garbage has outgrown the live bytes.
    void Tidy();
    void Pack();

    std::vector<Record, UninitialisedAllocator<Record>> records_;
    std::vector<char, UninitialisedAllocator<char>> names_;
    std::size_t nameGarbage_ = 0;
    StringPool folders_;
    StringPool cates_;
};

}  // namespace sortena
