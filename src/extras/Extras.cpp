#include "extras/Extras.h"

#include "core/CopyTags.h"
#include "core/MediaTags.h"
#include "extras/NaturalOrder.h"
#include "extras/PictureFit.h"
#include "i18n/Translation.h"

#include <QBuffer>
#include <QImageReader>

namespace sortena {

namespace {

// Each entry is noexcept: the module's copy of the core is its own, and an exception (memory
// running out) ends the program here rather than unwinding into sortena-copy's frames.
const ExtrasV3 Table{
    []() noexcept { return LoadEnglishTranslator(); },
    [](const std::vector<std::string>& names) noexcept { return NaturalRanks(names); },
    [](const EntryList& list, const std::vector<std::size_t>& indices, FileOrder order,
       const std::function<bool(std::size_t, std::size_t)>& progress) noexcept {
        return OrderByMedia(list, indices, order, progress);
    },
    [](const std::string& source, PictureBox box, int outFd) noexcept { return FitPicture(source, box, outFd); },
    [](const std::string& path) noexcept { return ReadAudioLength(path); },
    [](int fd, std::string_view fileName, const CopyTagRequest& request, int* errorNumber) noexcept {
        return WriteCopyTags(fd, fileName, request, errorNumber);
    },
};

}  // namespace

// Qt's image plugins are objects of the thread that first asks for them. Made by the threads that
// fit pictures, which end before the program does, they were torn down at its exit with their
// thread's data gone, now and then corrupting the heap there: made here, on the thread that loads
// the module, they belong to one that lasts. What the readers say of an empty picture is not shown.
void MakeImagePlugins()
{
    const QtMessageHandler shown = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer none;
        QImageReader reader(&none, format);
        reader.canRead();
    }
    qInstallMessageHandler(shown);
}

}  // namespace sortena

extern "C" __attribute__((visibility("default"))) const sortena::ExtrasV3* sortena_extras_v3()
{
    sortena::MakeImagePlugins();
    return &sortena::Table;
}
