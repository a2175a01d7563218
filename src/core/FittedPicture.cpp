/*
 * Produces one copy by letting the fitter write into a temporary file, then sorts its outcome into
 * a finished copy, a plain copy of the source or a failure. The descriptor goes to MadeInto only
 * when the picture was fitted; the other outcomes close it first.
 */
#include "core/FittedPicture.h"

#include "core/AudioConversion.h"
#include "core/Translate.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

std::unique_ptr<MadeCopy> FittedPicture::Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                                 EntryResult& failure)
{
    const bool renamed = LowerExtension(entry.TargetName) != LowerExtension(entry.Source);
    if (!fitter_) {
        failure.Status = platform::CopyStatus::ConversionFailed;
        failure.Detail = Tr("Conversion", "画像を扱う部品 (sortena-extras) を読み込めません");
        return nullptr;
    }
    struct stat st {};
    const int fd = SourceAndTemporary(entry, st, failure);
    if (fd < 0)
        return nullptr;
    const PictureFitResult r = fitter_(entry.Source, *entry.Fit, fd);
    switch (r.Outcome) {
    case FitOutcome::Fitted: {
        // Mode and times come from the source's stat. They are set after the fitter has written,
        // since a later write would move the modification time again.
        fchmod(fd, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(fd, times);
        return MadeInto(fd);
    }
    case FitOutcome::AsItIs:
    case FitOutcome::NotPicture:
        close(fd);
        if (!renamed)
            return plain_.Produce(entry, folder, failure);
        // A file named as a picture that is none is not copied under a .jpg name.
        failure.Status = platform::CopyStatus::ConversionFailed;
        failure.Detail = Tr("Conversion", "画像として読めないファイルです");
        return nullptr;
    case FitOutcome::Failed:
        close(fd);
        if (r.Error) {
            // A full disk gets its own status; other errno values go out as Other, and a zero
            // Error means that Reason tells why.
            failure.Status = r.Error == ENOSPC ? platform::CopyStatus::DiskFull : platform::CopyStatus::Other;
            failure.Error = r.Error;
            return nullptr;
        }
        failure.Status = platform::CopyStatus::ConversionFailed;
        failure.Detail = r.Reason;
        return nullptr;
    }
    close(fd);
    return nullptr;
}

}  // namespace sortena
