// The plan: every entry's number and names, what the file system says of its source and target,
// the statuses that follow, and the room the run takes.
#include "core/CopyPlan.h"

#include "core/DeviceNames.h"
#include "core/Encoding.h"
#include "core/NameMatch.h"
#include "core/ErrorText.h"
#include "core/Playlist.h"
#include "core/RunJournal.h"
#include "core/Translate.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

namespace sortena {

namespace {

bool WillBeCopied(bool overwrite, PlanStatus status)
{
    switch (status) {
    case PlanStatus::Ready:
    case PlanStatus::OrderWarning: return true;
    case PlanStatus::TargetExists:
    case PlanStatus::DuplicateTarget: return overwrite;
    default: return false;
    }
}

}  // namespace

bool WillBeCopied(const PlanInfo& info, const PlanEntry& entry)
{
    return WillBeCopied(info.Overwrite, entry.Status);
}

bool NeedsMoreSpace(const PlanInfo& info, const platform::FreeSpace& space)
{
    return info.Probed && space.Known && info.BytesToWrite > space.Available;
}

namespace {

struct FileIdHash {
    std::size_t operator()(const platform::FileId& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.Ino * 0x9E3779B97F4A7C15ull ^ id.Dev);
    }
};

// Keys to plan positions in one block of memory, a key possibly more than once: the planning of a
// list of millions of entries must not cost a heap block per entry.
template <class Key, class Hash>
class PositionIndex {
public:
    explicit PositionIndex(std::size_t expected = 0) { Grow(expected); }

    void Add(const Key& key, std::size_t pos)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3)
            Grow(slots_.size());
        Place(Slot{key, pos});
        ++size_;
    }

    // Calls found(pos) for every position added under the key; stops when it returns false.
    template <class Found>
    void Find(const Key& key, Found&& found) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Hash()(key) & mask; slots_[at].Pos != Empty; at = (at + 1) & mask) {
            if (slots_[at].K == key && !found(slots_[at].Pos))
                return;
        }
    }

private:
    static constexpr std::size_t Empty = static_cast<std::size_t>(-1);
    struct Slot {
        Key K{};
        std::size_t Pos = Empty;
    };

    void Place(const Slot& slot)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = Hash()(slot.K) & mask;
        while (slots_[at].Pos != Empty)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }

    void Grow(std::size_t atLeast)
    {
        std::size_t capacity = 16;
        while (capacity * 3 < atLeast * 4 + 4)
            capacity *= 2;
        if (capacity <= slots_.size())
            capacity = slots_.size() * 2;
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.Pos != Empty)
                Place(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

struct MixHash {
    std::size_t operator()(std::uint64_t h) const noexcept { return static_cast<std::size_t>(h ^ (h >> 29)); }
};

std::uint64_t TextHash(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

// a + b into out, in one block of the size needed.
void Join(std::string& out, std::string_view a, std::string_view b)
{
    out.clear();
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
}

// An entry whose target name is taken by a file: the room a replacement gives back, and the last
// later entry that reads the file under that name (0 when none does).
struct TakenTarget {
    std::size_t Pos = 0;
    std::uint64_t Size = 0;
    std::size_t LaterReader = 0;
};

// FAT, exFAT and NTFS hold names of up to 255 UTF-16 units, whatever their UTF-8 takes; other file
// systems count the bytes.
bool NameLengthFits(std::string_view name, platform::FsFamily family, std::uint64_t nameMax)
{
    if (family == platform::FsFamily::Other)
        return nameMax == 0 || name.size() <= nameMax;
    std::size_t units = 0;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        units += (u & 0xC0) == 0x80 ? 0 : (u >= 0xF0 ? 2 : 1);
    }
    return units <= 255;
}

// A plan of this many entries or more has its sources looked at ahead, by three threads (raced on
// 2,000 files, a third still shortened the plan).
constexpr std::size_t LookAheadFrom = 256;
constexpr std::size_t LookAheadThreads = 3;

// The work of one plan: the entries are looked at one by one in list order, each kept as a
// PlanItem, then the passes over all of them.
class Planner {
public:
    Planner(const EntryList& list, const PlanRequest& request, const ListNumbering& numbering)
        : list_(list), request_(request), numbering_(numbering)
    {
    }

    void Run(PlanInfo& plan, std::vector<PlanItem>& items, std::vector<std::size_t>& indices);

private:
    void MakeEntry(std::size_t pos, std::size_t index, PlanEntry& e) const;
    platform::SourceFacts SourceAt(std::size_t pos, const std::string& source);
    void ProbeFolder(const std::string& folder);
    void AddDeviceWarnings(std::size_t count);
    std::string_view NameAt(std::size_t pos);
    std::uint64_t NameHash(std::string_view name);
    std::optional<std::size_t> FirstWriter(std::string_view name);
    void Check(std::size_t pos, PlanEntry& e, PlanItem& item);
    void FindLaterReaders(std::size_t pos, const PlanEntry& e, const platform::SourceFacts& source);
    void MarkSourceConflicts();
    std::uint64_t PeakBytes() const;

    const EntryList& list_;
    const PlanRequest& request_;
    const ListNumbering& numbering_;
    PlanInfo* plan_ = nullptr;
    std::vector<PlanItem>* items_ = nullptr;
    std::vector<std::size_t>* indices_ = nullptr;
    std::optional<platform::PlanProbe> probe_;
    // A long plan's sources, looked at ahead by a few threads; without it, each in its turn.
    std::optional<platform::SourceLookahead> ahead_;
    // The targets of a subfolder are looked at through a probe of their own, one folder at a time.
    std::optional<platform::PlanProbe> folderProbe_;
    std::string probedFolder_;
    bool folderBlocked_ = false;  // a file that is no folder has the subfolder's name
    PositionIndex<std::uint64_t, MixHash> writers_;  // target name -> the entry that writes it first
    std::vector<TakenTarget> taken_;                  // in plan order
    // With the guard off, the taken targets by what they are and by their path, for the entries
    // after them that read them.
    PositionIndex<platform::FileId, FileIdHash> takenById_;
    PositionIndex<std::uint64_t, MixHash> takenByPath_;
    std::string nameBuffer_;
    std::string pathBuffer_;
    bool foldsCase_ = false;  // the output folder takes names that differ in letter case for one
    std::u32string key_;      // the caseless key of the name being looked up
};

// A copy the device gets converted takes its format's extension; the format, or nothing.
// A picture fitted for a frame becomes a JPEG: one that was none is named .jpg.
std::optional<AudioFormat> DeviceName(const DeviceFormats& device, std::string_view sourceName, std::string& targetName,
                                      std::optional<PictureBox>* fit = nullptr)
{
    const std::optional<AudioFormat> format = device.ConversionOf(sourceName);
    if (format)
        targetName = WithExtension(targetName, FormatExtension(*format));
    const bool fitted = !format && device.FitsPicture(sourceName);
    if (fitted && !IsJpegExtension(LowerExtension(sourceName)))
        targetName = WithExtension(targetName, "jpg");
    if (fit)
        *fit = fitted ? device.Fit : std::nullopt;
    return format;
}

// The number of the plan's pos-th entry, the list's entry at index: with numbers per folder its
// place in its folder counts, else its place in the list.
std::int64_t NumberAt(const ListNumbering& numbering, const NamingFormat& format, const DeviceLayout& layout,
                      std::size_t pos, std::size_t index)
{
    if (layout.NumberPerFolder && layout.FolderSize > 0)
        return EntryNumber(format.InitNum, pos % layout.FolderSize);
    return numbering.Number(index);
}

// The copy's name as the device gets it: the naming rule's, or its number alone; with the extension
// of a converted or fitted copy; in ASCII and cut to the device's length when the layout asks.
std::optional<AudioFormat> CopyName(const NamingFormat& format, const DeviceLayout& layout, const DeviceFormats& device,
                                    const EntryView& data, std::string_view numberText, std::string& out,
                                    std::optional<PictureBox>* fit = nullptr)
{
    if (!layout.ChangesNames()) {
        out = TargetName(format, data, numberText);
        return DeviceName(device, data.Name, out, fit);
    }
    std::string head;
    std::string tail;
    if (layout.NumberOnlyNames) {
        tail = NameExtension(data.Name);
    } else {
        head.append(format.PreStr).append(data.Cate);
        tail.append(format.PstStr).append(data.Name);
    }
    if (layout.Ascii) {
        head = layout.Ascii(head);
        tail = layout.Ascii(tail);
    }
    out.clear();
    out.append(head).append(numberText).append(tail);
    const std::optional<AudioFormat> converted = DeviceName(device, data.Name, out, fit);
    if (layout.MaxNameLength > 0)
        out = FitNameLength(out, head.size(), head.size() + numberText.size(), layout.MaxNameLength);
    return converted;
}

// Output folder + subfolder + "/" + name, in one block.
void JoinTarget(std::string& out, std::string_view dir, std::string_view folder, std::string_view name)
{
    out.clear();
    out.reserve(dir.size() + folder.size() + 1 + name.size());
    out.append(dir);
    if (!folder.empty())
        out.append(folder).push_back(PlatformSeparator);
    out.append(name);
}

void Planner::MakeEntry(std::size_t pos, std::size_t index, PlanEntry& e) const
{
    const EntryView data = list_[index];
    const DeviceLayout& layout = request_.Layout;
    e.Index = index;
    e.Number = NumberAt(numbering_, request_.Format, layout, pos, index);
    e.NumberText = NumberText(e.Number, request_.Format.KetaNum);
    e.Category = data.Cate;
    Join(e.Source, data.Path, data.Name);
    e.Convert = CopyName(request_.Format, layout, request_.Device, data, e.NumberText, e.TargetName, &e.Fit);
    e.Quality = e.Convert ? request_.Device.QualityFor(*e.Convert) : 0;
    e.Folder = PlanFolder(*plan_, pos);
    JoinTarget(e.Target, plan_->OutputDir, e.Folder, e.TargetName);
    e.Status = PlanStatus::Ready;
    e.Size = 0;
    e.DuplicateOf = 0;
    e.SourceOf = 0;
    e.Hints = {};
}

// What the writers' index is keyed by: the name, or where the folder folds case its caseless key.
std::uint64_t Planner::NameHash(std::string_view name)
{
    if (!foldsCase_)
        return TextHash(name);
    key_ = CaselessKey(name);
    return TextHash(std::string_view(reinterpret_cast<const char*>(key_.data()), key_.size() * sizeof(char32_t)));
}

// The first entry that takes the name (under the folder's case folding); an earlier entry with
// another name of the same hash is passed over.
std::optional<std::size_t> Planner::FirstWriter(std::string_view name)
{
    const std::uint64_t hash = NameHash(name);
    const std::u32string key = foldsCase_ ? key_ : std::u32string();
    const std::string wanted(name);
    std::optional<std::size_t> first;
    writers_.Find(hash, [&](std::size_t earlier) {
        const std::string_view theirs = NameAt(earlier);
        if (foldsCase_ ? CaselessKey(theirs) != key : theirs != wanted)
            return true;
        first = earlier;
        return false;
    });
    return first;
}

// The target name of an earlier entry, made again: the plan keeps no names. In subfolders it is
// the path from the output folder ("01/001_a.mp3"), which tells the copies of two folders apart.
std::string_view Planner::NameAt(std::size_t pos)
{
    const std::size_t index = indices_->empty() ? pos : (*indices_)[pos];
    const std::string number =
        NumberText(NumberAt(numbering_, request_.Format, request_.Layout, pos, index), request_.Format.KetaNum);
    std::string name;
    CopyName(request_.Format, request_.Layout, request_.Device, list_[index], number, name);
    JoinTarget(nameBuffer_, {}, PlanFolder(*plan_, pos), name);
    return nameBuffer_;
}

void Planner::Run(PlanInfo& plan, std::vector<PlanItem>& items, std::vector<std::size_t>& indices)
{
    plan_ = &plan;
    items_ = &items;
    indices_ = &indices;
    plan.OutputDir = OutputDirectory(request_.OutDirText);
    plan.Overwrite = !request_.FailIfExists;
    plan.KetaNum = request_.Format.KetaNum;
    plan.PerCategory = request_.Format.PerCategory;
    plan.PlaylistName = request_.PlaylistName;
    plan.Layout = request_.Layout;
    const std::vector<bool>* selection = request_.Selection;
    auto selected = [&](std::size_t i) { return !selection || (i < selection->size() && (*selection)[i]); };

    std::size_t count = list_.size();
    if (selection) {
        count = 0;
        for (std::size_t i = 0; i < list_.size(); ++i)
            count += selected(i) ? 1 : 0;
        indices.reserve(count);
    }
    items.reserve(count);
    plan.FolderCount = plan.Layout.FolderSize > 0 ? FolderCount(count, plan.Layout.FolderSize) : 0;
    writers_ = PositionIndex<std::uint64_t, MixHash>(count);

    if (request_.Probe) {
        plan.Probed = true;
        const platform::FolderFacts folder = platform::DescribeFolder(plan.OutputDir);
        plan.Medium = folder.Medium;
        plan.Space = folder.Space;
        plan.NameMax = folder.NameMax;
        plan.OutputWriteError = platform::DirectoryWriteError(plan.OutputDir);
        probe_.emplace(plan.OutputDir);
        // Names equal under the medium's case folding are one file there: a second copy would
        // replace the first (the guard off) or find it taken.
        foldsCase_ = folder.FoldsCase;
    }
    // Known before the loop, for the threads that look at the sources ahead of it.
    if (selection) {
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (selected(i))
                indices.push_back(i);
        }
    }
    if (const std::size_t cpus = std::thread::hardware_concurrency(); probe_ && count >= LookAheadFrom && cpus > 1) {
        ahead_.emplace(count, [this](std::size_t pos, std::string& path) {
            const EntryView data = list_[indices_->empty() ? pos : (*indices_)[pos]];
            Join(path, data.Path, data.Name);
        }, std::min(LookAheadThreads, cpus - 1));
        if (!ahead_->Looking())
            ahead_.reset();
    }

    PlanEntry scratch;
    for (std::size_t i = 0; i < list_.size(); ++i) {
        if (!selected(i))
            continue;
        const std::size_t pos = items.size();
        MakeEntry(pos, i, scratch);
        Check(pos, scratch, items.emplace_back());
    }
    ahead_.reset();

    // Copied all the same, but the user is told: the names would not sort in the list's order.
    // Counted per category, each category's names sort among themselves from its first one.
    if (!items.empty()) {
        const std::int64_t first =
            NumberAt(numbering_, request_.Format, plan.Layout, 0, indices.empty() ? 0 : indices.front());
        for (std::size_t pos = 0; pos < items.size(); ++pos) {
            const std::size_t index = indices.empty() ? pos : indices[pos];
            const std::int64_t number = NumberAt(numbering_, request_.Format, plan.Layout, pos, index);
            std::int64_t reference = first;
            if (plan.PerCategory) {
                const std::string cate(list_[index].Cate);
                auto it = plan.CategoryFirst.find(cate);
                if (it == plan.CategoryFirst.end())
                    it = plan.CategoryFirst.emplace(cate, number).first;
                reference = it->second;
            }
            if (items[pos].Status == PlanStatus::Ready && BreaksOrder(number, reference, plan.KetaNum))
                items[pos].Status = PlanStatus::OrderWarning;
        }
    }

    // A playlist under a copy's name would replace the copy, or be refused for it after the run.
    if (!plan.PlaylistName.empty()) {
        if (const std::optional<std::size_t> clash = FirstWriter(plan.PlaylistName))
            plan.PlaylistClash = std::string(NameAt(*clash));
    }

    if (request_.Probe) {
        if (plan.Overwrite)
            MarkSourceConflicts();
        if (plan.OutputWriteError != 0) {
            for (PlanItem& item : items) {
                if (WillBeCopied(plan.Overwrite, item.Status))
                    item.Status = PlanStatus::OutputNotWritable;
            }
        }
        plan.BytesToWrite = PeakBytes();
    }
    AddDeviceWarnings(items.size());
}

// What the device takes and the plan does not keep to: the copies are made all the same, and the
// user is told before.
void Planner::AddDeviceWarnings(std::size_t count)
{
    PlanInfo& plan = *plan_;
    const DeviceLayout& layout = plan.Layout;
    const std::string device = layout.Device.empty() ? Tr("CopyPlan", "機器") : Substitute(Tr("CopyPlan", "機器「%1」"), {layout.Device});
    if (layout.FileSystem != DeviceFileSystem::Any && plan.Probed) {
        const bool same = (layout.FileSystem == DeviceFileSystem::Fat32 && plan.Medium.Family == platform::FsFamily::Fat) ||
                          (layout.FileSystem == DeviceFileSystem::ExFat && plan.Medium.Family == platform::FsFamily::ExFat) ||
                          (layout.FileSystem == DeviceFileSystem::Ntfs && plan.Medium.Family == platform::FsFamily::Ntfs);
        if (!same) {
            const std::string medium = plan.Medium.TypeName.empty() ? Tr("CopyPlan", "別の形式") : plan.Medium.TypeName;
            plan.DeviceWarnings.push_back(Substitute(Tr("CopyPlan", "%1は %2 の媒体を読みますが、出力先は %3 です。"),
                                                     {device, std::string(DeviceFileSystemName(layout.FileSystem)), medium}));
        }
    }
    const std::size_t perFolder = layout.FolderSize > 0 ? std::min(layout.FolderSize, count) : count;
    if (layout.DeviceFolderSize > 0 && perFolder > layout.DeviceFolderSize) {
        plan.DeviceWarnings.push_back(
            Substitute(Tr("CopyPlan", "%1は 1 フォルダに %2 件までしか見ませんが、1 フォルダに %3 件コピーします。"),
                       {device, std::to_string(layout.DeviceFolderSize), std::to_string(perFolder)}));
    }
    if (layout.MaxFolders > 0 && plan.FolderCount > layout.MaxFolders) {
        plan.DeviceWarnings.push_back(Substitute(
            Tr("CopyPlan", "%1は %2 フォルダまでしか読みませんが、コピーは %3 フォルダになります (%4 件目から後は機器に見えません)。"),
            {device, std::to_string(layout.MaxFolders), std::to_string(plan.FolderCount),
             std::to_string(layout.MaxFolders * layout.FolderSize + 1)}));
    }
}

// What the entry's source is: looked at ahead, or now.
platform::SourceFacts Planner::SourceAt(std::size_t pos, const std::string& source)
{
    return ahead_ ? ahead_->Take(pos) : probe_->Source(source);
}

// The probe the targets of this subfolder are looked at through.
void Planner::ProbeFolder(const std::string& folder)
{
    if (folder == probedFolder_ && folderProbe_)
        return;
    probedFolder_ = folder;
    const std::string path = plan_->OutputDir + folder;
    folderBlocked_ = platform::PathExists(path) && !platform::IsDirectory(path);
    folderProbe_.emplace(path);
}

void Planner::Check(std::size_t pos, PlanEntry& e, PlanItem& item)
{
    // The name must also be what the file system sees as the last part of the target: an output
    // directory ending in a backslash, which is no separator here, would put the copy beside it.
    const std::size_t sep = e.Target.rfind(PlatformSeparator);
    const std::string_view lastPart =
        sep == std::string::npos ? std::string_view(e.Target) : std::string_view(e.Target).substr(sep + 1);
    if (!IsAllowedFileName(e.TargetName) || lastPart != e.TargetName) {
        item.Status = PlanStatus::NameNotAllowed;
        return;
    }
    bool targetExists = false;
    if (probe_) {
        if (!NameLengthFits(e.TargetName, plan_->Medium.Family, plan_->NameMax)) {
            item.Status = PlanStatus::NameNotAllowed;
            return;
        }
        if (!platform::NameFitsMedium(e.TargetName, plan_->Medium.Family)) {
            item.Status = PlanStatus::NameNotAllowedOnMedium;
            return;
        }
        const platform::SourceFacts source = SourceAt(pos, e.Source);
        item.Size = source.Size;
        // A converted copy takes the room its length at its bitrate gives, not the source's.
        if (e.Convert && request_.AudioLength && source.Kind == platform::PathKind::Regular) {
            if (const std::optional<std::int64_t> length = request_.AudioLength(e.Source))
                item.Size = EstimatedConvertedSize(*e.Convert, e.Quality, *length);
        }
        if (plan_->Overwrite && source.Kind == platform::PathKind::Regular)
            FindLaterReaders(pos, e, source);
        if (source.Kind == platform::PathKind::Missing) {
            item.Status = PlanStatus::SourceMissing;
            return;
        }
        if (source.Kind == platform::PathKind::NotRegular) {
            item.Status = PlanStatus::NotRegular;
            return;
        }
        item.Hints.SourceRegular = source.Kind == platform::PathKind::Regular;
        if (!source.Readable) {
            item.Status = PlanStatus::SourceUnreadable;
            return;
        }
        if (plan_->Medium.MaxFileSize && item.Size > plan_->Medium.MaxFileSize) {
            item.Status = PlanStatus::TooLargeForMedium;
            return;
        }
        if (!e.Folder.empty())
            ProbeFolder(e.Folder);
        if (!e.Folder.empty() && folderBlocked_) {
            item.Status = PlanStatus::OutputNotWritable;
            return;
        }
        const platform::TargetFacts target =
            (e.Folder.empty() ? *probe_ : *folderProbe_).Target(e.TargetName, e.Target);
        if (target.Kind == platform::TargetKind::Folder) {
            item.Status = PlanStatus::TargetIsFolder;
            return;
        }
        targetExists = target.Kind == platform::TargetKind::Taken;
        if (targetExists) {
            taken_.push_back(TakenTarget{pos, target.Size, 0});
            if (plan_->Overwrite) {
                takenById_.Add(target.Id, taken_.size() - 1);
                takenByPath_.Add(TextHash(e.Target), taken_.size() - 1);
            }
        }
    }
    std::string keyed;
    const std::string& key = e.Folder.empty() ? e.TargetName : (JoinTarget(keyed, {}, e.Folder, e.TargetName), keyed);
    const std::optional<std::size_t> firstWriter = FirstWriter(key);
    if (!firstWriter)
        writers_.Add(NameHash(key), pos);
    // The copy need not look for a name that was free and that no earlier entry takes.
    item.Hints.TargetFree = probe_ && !targetExists && !firstWriter;
    if (targetExists && request_.FailIfExists)
        item.Status = PlanStatus::TargetExists;
    else if (firstWriter) {
        item.Status = PlanStatus::DuplicateTarget;
        item.Link = indices_->empty() ? *firstWriter : (*indices_)[*firstWriter];
    } else if (targetExists)
        item.Status = PlanStatus::TargetExists;
    else
        item.Status = PlanStatus::Ready;
}

// With the guard off, a copy replaces what has its name. If that is the source of a later entry
// (the output folder is a source folder: "x" copied as "1x" before "1x" is read), the later
// entry's file would be gone before it is read: such a copy is not made. Every target taken so far
// that this source is, under either identity or by its path, is read later by this entry.
void Planner::FindLaterReaders(std::size_t pos, const PlanEntry& e, const platform::SourceFacts& source)
{
    if (taken_.empty())
        return;
    const std::size_t index = e.Index;
    auto mark = [&](std::size_t t) {
        if (taken_[t].Pos != pos)
            taken_[t].LaterReader = index;
        return true;
    };
    takenById_.Find(source.Id, mark);
    if (!(source.NameId == source.Id))
        takenById_.Find(source.NameId, mark);
    takenByPath_.Find(TextHash(e.Source), [&](std::size_t t) {
        pathBuffer_.assign(plan_->OutputDir).append(NameAt(taken_[t].Pos));
        return pathBuffer_ != e.Source || mark(t);
    });
}

void Planner::MarkSourceConflicts()
{
    std::vector<PlanItem>& items = *items_;
    for (const TakenTarget& t : taken_) {
        PlanItem& item = items[t.Pos];
        const std::size_t index = indices_->empty() ? t.Pos : (*indices_)[t.Pos];
        if (t.LaterReader > index && WillBeCopied(plan_->Overwrite, item.Status)) {
            item.Status = PlanStatus::WouldDestroySource;
            item.Link = t.LaterReader;
        }
    }
}

// The most room the run takes at any moment, copies rounded up to the medium's blocks: a
// replaced file gives its room back only after its replacement is whole.
std::uint64_t Planner::PeakBytes() const
{
    const std::uint64_t block = plan_->Space.BlockSize;
    std::uint64_t peak = 0;
    std::uint64_t used = 0;
    std::size_t next = 0;  // the first taken target not passed yet
    const std::vector<PlanItem>& items = *items_;
    for (std::size_t pos = 0; pos < items.size(); ++pos) {
        while (next < taken_.size() && taken_[next].Pos < pos)
            ++next;
        const PlanItem& item = items[pos];
        if (!WillBeCopied(plan_->Overwrite, item.Status))
            continue;
        used += platform::RoundUpToBlock(item.Size, block);
        peak = std::max(peak, used);
        if (item.Status == PlanStatus::TargetExists && next < taken_.size() && taken_[next].Pos == pos)
            used -= std::min(used, platform::RoundUpToBlock(taken_[next].Size, block));
    }
    return peak;
}

}  // namespace

CopyPlan MakeCopyPlan(const EntryList& list, const PlanRequest& request)
{
    CopyPlan plan;
    plan.list_ = &list;
    plan.format_ = request.Format;
    plan.device_ = request.Device;
    plan.numbering_ = ListNumbering(request.Format, list);
    Planner(list, request, plan.numbering_).Run(plan.Info, plan.items_, plan.indices_);
    plan.Info.Tags = request.Tags;
    plan.Info.Verify = request.Verify;
    if (request.Tags.Track) {
        // Numbered among the copies the folder holds for the list afterwards: a target that is there
        // already (kept by the guard, or by an update) has its place, so that the numbers written
        // now agree with those of the copies made before.
        plan.trackOf_.resize(plan.items_.size());
        for (std::size_t k = 0; k < plan.items_.size(); ++k) {
            const PlanStatus status = plan.items_[k].Status;
            if (WillBeCopied(plan.Info.Overwrite, status) || status == PlanStatus::TargetExists)
                plan.trackOf_[k] = ++plan.trackTotal_;
        }
    }
    return plan;
}

std::int64_t CopyPlan::FirstNumber(std::string_view category) const
{
    if (Info.PerCategory) {
        if (auto it = Info.CategoryFirst.find(category); it != Info.CategoryFirst.end())
            return it->second;
    }
    return FirstNumber();
}

std::string DefaultPlaylistName(const std::string& listFileName)
{
    const std::size_t sep = FindLastSeparator(listFileName);
    std::string base = sep == std::string::npos ? listFileName : listFileName.substr(sep + 1);
    // A leading dot names a hidden file, not an extension.
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    return base.empty() || base == "." || base == ".." ? std::string("playlist.m3u8") : base + ".m3u8";
}

void CopyPlan::Fill(std::size_t k, PlanEntry& e) const
{
    const std::size_t index = IndexOf(k);
    const EntryView data = (*list_)[index];
    const PlanItem& item = items_[k];
    e.Index = index;
    e.Number = NumberAt(numbering_, format_, Info.Layout, k, index);
    e.NumberText = NumberText(e.Number, format_.KetaNum);
    e.Category = data.Cate;
    Join(e.Source, data.Path, data.Name);
    e.Convert = CopyName(format_, Info.Layout, device_, data, e.NumberText, e.TargetName, &e.Fit);
    e.Quality = e.Convert ? device_.QualityFor(*e.Convert) : 0;
    e.Folder = PlanFolder(Info, k);
    JoinTarget(e.Target, Info.OutputDir, e.Folder, e.TargetName);
    e.Status = item.Status;
    e.Size = item.Size;
    e.Hints = item.Hints;
    e.DuplicateOf = item.Status == PlanStatus::DuplicateTarget ? item.Link : 0;
    e.SourceOf = item.Status == PlanStatus::WouldDestroySource ? item.Link : 0;
    e.Tags = CopyTagRequest{};
    if (Info.Tags.Any() && !e.Fit) {
        if (Info.Tags.Track && trackOf_[k] > 0) {
            e.Tags.TrackNumber = trackOf_[k];
            e.Tags.TrackTotal = trackTotal_;
        }
        if (Info.Tags.Title) {
            e.Tags.TitleNumber = e.NumberText;
            const std::string_view name = data.Name;
            const std::size_t dot = name.rfind('.');
            e.Tags.FallbackTitle = name.substr(0, dot == std::string_view::npos || dot == 0 ? name.size() : dot);
        }
        // Only an MP3 has an ID3 tag to write in another version.
        e.Tags.Id3v23 = Info.Tags.Id3v23 && LowerExtension(e.TargetName) == "mp3";
    }
}

std::optional<std::string> CopyPlan::NumberTextAt(std::size_t index) const
{
    std::size_t pos = index;
    if (indices_.empty()) {
        if (index >= items_.size())
            return std::nullopt;
    } else {
        const auto at = std::lower_bound(indices_.begin(), indices_.end(), index);
        if (at == indices_.end() || *at != index)
            return std::nullopt;
        pos = static_cast<std::size_t>(at - indices_.begin());
    }
    return NumberText(NumberAt(numbering_, format_, Info.Layout, pos, index), format_.KetaNum);
}

std::string PlanFolder(const PlanInfo& info, std::size_t pos)
{
    if (info.Layout.FolderSize == 0)
        return {};
    return FolderName(FolderIndex(pos, info.Layout.FolderSize), info.FolderCount);
}

std::size_t CopyPlan::Count(PlanStatus status) const
{
    std::size_t n = 0;
    for (const PlanItem& item : items_)
        n += item.Status == status ? 1 : 0;
    return n;
}

std::uint64_t CopyPlan::TotalBytes() const
{
    std::uint64_t total = 0;
    for (const PlanItem& item : items_)
        total += item.Size;
    return total;
}

OutDirCheck CheckOutputDirectory(std::string_view outDirText)
{
    if (outDirText.empty())
        return OutDirCheck::Empty;
    const std::string dir(outDirText);
    if (outDirText.find('\0') != std::string_view::npos || !platform::IsDirectory(dir))
        return OutDirCheck::Missing;
    switch (platform::DirectoryWriteError(dir)) {
    case 0: return OutDirCheck::Ok;
    case EROFS: return OutDirCheck::ReadOnly;
    default: return OutDirCheck::NotWritable;
    }
}

}  // namespace sortena
