/*
 * Makes a copy whose tags are rewritten in a temporary file before the output folder publishes it.
 * TaggedCopy::Produce fills the temporary through CopyInto, has TagCopy run the writer on it, then
 * sets the source's mode and times. When copying or tagging fails, the temporary is dropped and a
 * plain copy is wrapped in UntaggedCopy, which carries the reason to the published result. An
 * empty reason means success.
 */
#include "core/TaggedCopy.h"

#include "core/AudioConversion.h"
#include "core/ErrorText.h"
#include "core/Translate.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

namespace {

// Copies the whole of in into out from their starts; 0, or the errno that stopped it.
int CopyInto(int in, int out)
{
    for (;;) {
        // The null offsets make the kernel advance both file positions, so if a later call is
        // refused, the read loop below goes on where this one stopped.
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
        break;  // no kernel copy between these two: read and write
    }
    const std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (;;) {
        const ssize_t n = read(in, buffer.get(), 1 << 20);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            // A write may take fewer bytes than asked: with 1000 read and 400 written, the next
            // round writes the 600 from done on.
            const ssize_t w = write(out, buffer.get() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno, and trying again could loop forever, so it counts
            // as EIO.
            if (w <= 0)
                return w < 0 ? errno : EIO;
            done += w;
        }
    }
}

class UntaggedCopy final : public MadeCopy {
public:
    UntaggedCopy(std::unique_ptr<MadeCopy> made, std::string reason) : made_(std::move(made)), reason_(std::move(reason)) {}

    EntryResult Publish(platform::OutputFolder& folder, const PlanEntry& entry, bool failIfExists,
                        platform::MadeFile* made) override
    {
        EntryResult result = made_->Publish(folder, entry, failIfExists, made);
        // Only a success is relabelled; a failed publish keeps its own status and detail.
        if (result.Ok()) {
            result.Status = platform::CopyStatus::CopiedUntagged;
            result.Detail = reason_;
        }
        return result;
    }

private:
    std::unique_ptr<MadeCopy> made_;
    std::string reason_;
};

}  // namespace

// Spaces around a word are ignored and repeats are harmless: "track, title" sets both. An empty
// word matches neither name, so empty text and "track," give nullopt.
std::optional<CopyTagOptions> ParseCopyTags(std::string_view text)
{
    CopyTagOptions tags;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view word = text.substr(0, comma);
        while (!word.empty() && word.front() == ' ')
            word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ')
            word.remove_suffix(1);
        if (word == "track")
            tags.Track = true;
        else if (word == "title")
            tags.Title = true;
        else
            return std::nullopt;
        if (comma == std::string_view::npos)
            return tags;
        text.remove_prefix(comma + 1);
    }
}

std::unique_ptr<MadeCopy> Untagged(std::unique_ptr<MadeCopy> made, std::string reason)
{
    return std::make_unique<UntaggedCopy>(std::move(made), std::move(reason));
}

std::string TagCopy(CopyTagWriter writer, int fd, const PlanEntry& entry, bool* changed)
{
    if (changed)
        *changed = false;
    // Comes before the writer check, so an entry that asks for no tags succeeds even when no
    // writer is loaded.
    if (!entry.Tags.AsksAnything())
        return {};
    if (!writer)
        return Tr("CopyTags", "タグを扱う部品 (sortena-extras) を読み込めません");
    int error = 0;
    switch (writer(fd, entry.TargetName, entry.Tags, &error)) {
    case CopyTagOutcome::Written:
    case CopyTagOutcome::NothingAsked: return {};
    case CopyTagOutcome::NotSupported: return Tr("CopyTags", "この形式のタグは書けません");
    case CopyTagOutcome::Failed: break;
    }
    // A write that failed may have left the file half rewritten; a tag that could not be read, not.
    if (changed)
        *changed = error != 0;
    return error ? Substitute(Tr("CopyTags", "タグを書けませんでした (%1)"), {ErrorText(error)})
                 : Tr("CopyTags", "タグが壊れているため書けませんでした");
}

std::unique_ptr<MadeCopy> TaggedCopy::Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                              EntryResult& failure)
{
    struct stat st {};
    const int fd = SourceAndTemporary(entry, st, failure);
    if (fd < 0)
        return nullptr;
    const int in = open(entry.Source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0) {
        failure = EntryResult(errno == ENOENT ? platform::CopyStatus::SourceMissing
                              : errno == EACCES ? platform::CopyStatus::SourceUnreadable
                                                : platform::CopyStatus::Other,
                              errno);
        close(fd);
        return nullptr;
    }
    const int copyError = CopyInto(in, fd);
    close(in);
    std::string reason;
    if (copyError)
        reason = Substitute(Tr("CopyTags", "タグを書く前の複製を作れませんでした (%1)"), {ErrorText(copyError)});
    else
        reason = TagCopy(writer_, fd, entry);
    if (!reason.empty()) {
        // The source itself, as a plain copy: a failed write may have left the temporary changed.
        close(fd);
        return Untagged(plain_.Produce(entry, folder, failure), std::move(reason));
    }
    // Mode and times come after the tagging, since a later write would set the modification time
    // to now. The mask drops the file type bits from st_mode. fd stays open and is handed to
    // MadeInto.
    fchmod(fd, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
    return MadeInto(fd);
}

}  // namespace sortena
