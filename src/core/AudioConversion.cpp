#include "core/AudioConversion.h"

#include "core/TaggedCopy.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

namespace {

// Nothing of it is left behind, even by a killed run, and the medium gets only whole copies.
int UnnamedTemporary()
{
    const char* env = std::getenv("TMPDIR");
    const std::string dir = env && *env == '/' ? env : "/tmp";
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = dir + "/sortena-convert-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.c_str());
    return named;
}

}  // namespace

int SourceAndTemporary(const PlanEntry& entry, struct stat& st, EntryResult& failure)
{
    if (stat(entry.Source.c_str(), &st) != 0) {
        failure.Status = errno == ENOENT ? platform::CopyStatus::SourceMissing : platform::CopyStatus::Other;
        failure.Error = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        failure.Status = platform::CopyStatus::NotRegular;
        return -1;
    }
    const int fd = UnnamedTemporary();
    if (fd < 0) {
        failure.Status = errno == ENOSPC ? platform::CopyStatus::DiskFull : platform::CopyStatus::Other;
        failure.Error = errno;
    }
    return fd;
}

namespace {

class ConvertedFile final : public MadeCopy {
public:
    explicit ConvertedFile(int fd) : fd_(fd) {}
    ~ConvertedFile() override { close(fd_); }

    EntryResult Publish(platform::OutputFolder& folder, const PlanEntry& entry, bool failIfExists,
                        platform::MadeFile* made) override
    {
        platform::CopyHints hints;
        hints.SourceRegular = true;
        hints.TargetFree = entry.Hints.TargetFree;
        EntryResult result = folder.Copy("/proc/self/fd/" + std::to_string(fd_), entry.TargetName, failIfExists, hints, made);
        result.SourceSeen = false;  // what it saw is the file made from the source, not the source
        return result;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<MadeCopy> MadeInto(int fd) { return std::make_unique<ConvertedFile>(fd); }

AudioConversion::AudioConversion(std::string converter, const platform::CancelSignal& cancel, CopyTagWriter tagWriter)
    : converter_(std::move(converter)), cancel_(cancel), tagWriter_(tagWriter)
{
}

std::unique_ptr<MadeCopy> AudioConversion::Produce(const PlanEntry& entry, platform::OutputFolder&,
                                                   EntryResult& failure)
{
    struct stat st {};
    const int fd = SourceAndTemporary(entry, st, failure);
    if (fd < 0)
        return nullptr;
    auto copy = std::make_unique<ConvertedFile>(fd);
    SongTags tags;
    tags.FromSource = true;
    const ConversionResult r =
        ConvertAudio(converter_, entry.Source, ConversionTarget{fd, {}}, *entry.Convert, entry.Quality, tags, &cancel_);
    switch (r.Outcome) {
    case ConversionOutcome::Converted: break;
    case ConversionOutcome::NoConverter:
        failure.Status = platform::CopyStatus::ConverterMissing;
        return nullptr;
    case ConversionOutcome::Cancelled:
        failure.Status = platform::CopyStatus::Other;
        failure.Error = ECANCELED;
        return nullptr;
    case ConversionOutcome::Failed:
        failure.Status = platform::CopyStatus::ConversionFailed;
        failure.Detail = r.Reason;
        return nullptr;
    }
    // A tag that cannot be written leaves the converted copy as ffmpeg made it; one whose write
    // broke off may have spoilt it, and it is not published.
    bool spoilt = false;
    std::string untagged = TagCopy(tagWriter_, fd, entry, &spoilt);
    if (spoilt) {
        failure.Status = platform::CopyStatus::ConversionFailed;
        failure.Detail = untagged;
        return nullptr;
    }
    // The copy keeps the source's permission bits and times, as a plain copy does.
    fchmod(fd, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
    if (!untagged.empty())
        return Untagged(std::move(copy), std::move(untagged));
    return copy;
}

}  // namespace sortena
