// Which producer makes an entry's copy, and where it runs; what they make goes to the publisher.
// An entry the plan or the output folder's medium rules out gets no copy, only its result, which
// is published in its place all the same. Today every copy is the plain copy, made inline: the
// entry is ready for the publisher at once. A new way of making a copy is a producer in a file of
// its own, chosen here; one that runs on threads of its own runs here too, never in the executor.
#pragma once

#include "core/CopyPlan.h"
#include "core/OrderedPublisher.h"
#include "core/PlainCopy.h"

namespace sortena {

class Producers {
public:
    Producers(platform::OutputFolder& folder, OrderedPublisher& publisher);

    // Has the copy of the plan's entry at pos made, and hands it to the publisher; production holds
    // the entry, and gets back buffers to reuse. False when the publisher has stopped.
    bool Submit(std::size_t pos, Production& production);

private:
    platform::OutputFolder& folder_;
    OrderedPublisher& publisher_;
    PlainCopy plain_;
};

}  // namespace sortena
