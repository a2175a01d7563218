#include "extras/PictureFit.h"

#include "platform/System.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace sortena {

namespace {

// The source, opened by its bytes (a name need not be valid in any encoding) for Qt's reader.
class SourcePicture {
public:
    explicit SourcePicture(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return;
        if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            close(fd);
            return;
        }
        reader_.setDevice(&file_);
        reader_.setAutoTransform(true);
        // Qt's default of 128 MB refuses a picture of 34 megapixels that is no JPEG (a JPEG is
        // decoded at a fraction of its size); 512 MB takes 130, as panoramas and scans have.
        reader_.setAllocationLimit(512);
    }
    bool IsOpen() const { return file_.isOpen(); }
    QImageReader& Reader() { return reader_; }

private:
    QFile file_;
    QImageReader reader_;
};

bool Turned(QImageIOHandler::Transformations t) { return t.testFlag(QImageIOHandler::TransformationRotate90); }

// The size that fits the box keeping the aspect; the size itself when it fits already.
QSize Fit(QSize upright, PictureBox box)
{
    if (upright.width() <= box.Width && upright.height() <= box.Height)
        return upright;
    QSize fitted = upright.scaled(box.Width, box.Height, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

struct Look {
    PictureFitResult Result;
    QSize Stored;  // as the file holds it, before it is turned upright
    bool TurnedOver = false;
};

Look LookAt(QImageReader& reader, PictureBox box)
{
    Look look;
    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        look.Result.Outcome = FitOutcome::NotPicture;
        return look;
    }
    look.Stored = reader.size();
    if (!look.Stored.isValid()) {
        look.Result.Outcome = FitOutcome::Failed;
        look.Result.Reason = reader.errorString().toStdString();
        return look;
    }
    const QImageIOHandler::Transformations transformation = reader.transformation();
    look.TurnedOver = Turned(transformation);
    const QSize upright = look.TurnedOver ? look.Stored.transposed() : look.Stored;
    const QSize fitted = Fit(upright, box);
    look.Result.Width = fitted.width();
    look.Result.Height = fitted.height();
    const bool asItIs = format == "jpeg" && transformation == QImageIOHandler::TransformationNone && fitted == upright;
    look.Result.Outcome = asItIs ? FitOutcome::AsItIs : FitOutcome::Fitted;
    return look;
}

// The source's EXIF time of taking, "YYYY:MM:DD hh:mm:ss"; empty when it has none.
std::string TakenTime(const std::string& path)
{
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
        if (!image.get())
            return {};
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto taken = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        return taken == exif.end() ? std::string() : taken->toString();
    } catch (const Exiv2::AnyError&) {
        return {};
    }
}

// The JPEG with an EXIF block of its own: upright (orientation 1) and the time it was taken.
bool AddExif(QByteArray& jpeg, const std::string& taken)
{
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
        if (!image.get())
            return false;
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
        if (!taken.empty())
            exif["Exif.Photo.DateTimeOriginal"] = taken;
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return false;
        const Exiv2::DataBuf bytes = io.read(static_cast<long>(io.size()));
        io.close();
        jpeg = QByteArray(reinterpret_cast<const char*>(bytes.pData_), static_cast<int>(bytes.size_));
        return !jpeg.isEmpty();
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

void QuietExiv2()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

PictureFitResult Failed(const QString& reason)
{
    PictureFitResult result;
    result.Outcome = FitOutcome::Failed;
    result.Reason = reason.toStdString();
    return result;
}

}  // namespace

PictureFitResult PlanPictureFit(const std::string& source, PictureBox box)
{
    SourcePicture picture(source);
    if (!picture.IsOpen())
        return {};
    return LookAt(picture.Reader(), box).Result;
}

PictureFitResult FitPicture(const std::string& source, PictureBox box, int outFd)
{
    QuietExiv2();
    SourcePicture picture(source);
    if (!picture.IsOpen())
        return Failed(QStringLiteral("cannot open the file"));
    QImageReader& reader = picture.Reader();
    const Look look = LookAt(reader, box);
    if (look.Result.Outcome != FitOutcome::Fitted)
        return look.Result;

    const QSize upright(look.Result.Width, look.Result.Height);
    // The reader scales before it turns the picture, and a JPEG reader decodes at a fraction of
    // its size when asked for a smaller one: much faster for a camera's photo.
    if (upright != (look.TurnedOver ? look.Stored.transposed() : look.Stored))
        reader.setScaledSize(look.TurnedOver ? upright.transposed() : upright);
    QImage image = reader.read();
    if (image.isNull())
        return Failed(reader.errorString());
    if (image.size() != upright)
        image = image.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // A JPEG has no transparency: transparent parts become white, as a viewer shows them.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(opaque);
    }

    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        if (!writer.write(image))
            return Failed(writer.errorString());
    }
    if (!AddExif(jpeg, TakenTime(source)))
        return Failed(QStringLiteral("cannot write the EXIF block"));
    if (const int error = platform::WriteAllAt(outFd, std::string_view(jpeg.constData(), jpeg.size()), 0)) {
        PictureFitResult result = Failed(QString::fromLocal8Bit(std::strerror(error)));
        result.Error = error;
        return result;
    }
    return look.Result;
}

}  // namespace sortena
