// The picture fitted for a frame: the fitter (extras/PictureFit.h, given by the front end) writes
// the JPEG into an unnamed file of ours, which the output folder publishes as any copy. A JPEG
// that already fits upright, or a file that is no picture, is copied as it is, as long as its
// name keeps its extension; a picture that cannot be made fails with the reason.
#pragma once

#include "core/CopyProducer.h"
#include "core/PlainCopy.h"

namespace sortena {

class FittedPicture final : public CopyProducer {
public:
    explicit FittedPicture(PictureFitter fitter) : fitter_(fitter) {}

    std::unique_ptr<MadeCopy> Produce(const PlanEntry& entry, platform::OutputFolder& folder,
                                      EntryResult& failure) override;

private:
    PictureFitter fitter_;
    PlainCopy plain_;
};

}  // namespace sortena
