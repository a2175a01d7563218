// Pictures fitted for a frame: photos the test paints with Qt and gives an EXIF orientation and a
// time of taking with Exiv2, a transparent PNG, a small picture, and files that are no picture.
#include "CopyFixtures.h"
#include "extras/PictureFit.h"
#include "platform/ChildProcess.h"

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

// Written the way EXIF stores times, with colons in the date too, so it can be compared with the
// stored text as it is.
const char* const kTaken = "2023:05:04 12:34:56";

// A photo of w×h as the camera stored it: red in its top-left corner, blue elsewhere.
void MakePhoto(const std::string& path, int w, int h, int orientation, const char* format = "JPEG")
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&image).fillRect(0, 0, w / 4, h / 4, Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(path), format, 95));
    // Orientation 0 stands for a photo with no EXIF data at all.
    if (orientation == 0)
        return;
    auto file = Exiv2::ImageFactory::open(path);
    Exiv2::ExifData exif;
    // EXIF keeps the orientation as a 16-bit number, and the type assigned here decides the type
    // stored.
    exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = std::string(kTaken);
    file->setExifData(exif);
    // Until this call the new data exists only in memory.
    file->writeMetadata();
}

std::string ExifValue(const std::string& path, const char* key)
{
    auto file = Exiv2::ImageFactory::open(path);
    file->readMetadata();
    const auto found = file->exifData().findKey(Exiv2::ExifKey(key));
    // A missing tag reads as an empty string, so tests can check for absence by comparing with "".
    return found == file->exifData().end() ? std::string() : found->toString();
}

struct Fitted {
    PictureFitResult Result;
    std::string Copy;  // the path the JPEG was written to
};

Fitted Fit(const TempDir& dir, const std::string& source, PictureBox box)
{
    Fitted f;
    // Each call with the same folder reuses this path and empties it, so read a copy before making
    // the next.
    f.Copy = dir / "copy.jpg";
    // Starts the copy at zero bytes, which lets a test tell that nothing was written. FitPicture
    // gets only the descriptor, and this function closes it afterwards.
    const int fd = open(f.Copy.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    f.Result = FitPicture(source, box, fd);
    close(fd);
    return f;
}

// The colour near a corner of the picture (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
QColor Corner(const QImage& image, int corner)
{
    // The low bit of the corner picks right, the high bit picks bottom. The sample lies two pixels
    // in from each edge: x is 717 in a picture 720 wide.
    const int x = corner % 2 ? image.width() - 3 : 2;
    const int y = corner / 2 ? image.height() - 3 : 2;
    return image.pixelColor(x, y);
}

// The limits are loose because JPEG does not keep colours exactly.
bool IsRed(const QColor& c) { return c.red() > 200 && c.blue() < 60; }

struct OrientationCase {
    int Orientation;
    // The stored 1600×1200 shrinks by the smaller of 960/1600 = 0.6 and 540/1200 = 0.45, giving
    // 720×540. Turned on its side it is 1200×1600, where 540/1600 decides and gives 405×540.
    int Width, Height;  // the copy's
    // Orientation 3 is half a turn and takes top-left to bottom-right; 6 needs a clockwise quarter
    // turn, to top-right; 8 the opposite one, to bottom-left.
    int RedCorner;      // where the stored top-left corner shows once upright
};

void PrintTo(const OrientationCase& c, std::ostream* out) { *out << "orientation " << c.Orientation; }

class PictureFitOrientation : public ::testing::TestWithParam<OrientationCase> {};

}  // namespace

TEST_P(PictureFitOrientation, TurnsUprightAndFitsTheBox)
{
    const OrientationCase& c = GetParam();
    TempDir dir;
    const std::string source = dir / "photo.jpg";
    MakePhoto(source, 1600, 1200, c.Orientation);
    // Kept to prove below that fitting leaves the source's bytes alone.
    const std::string before = ReadFile(source);

    const PictureBox box{960, 540};
    // The plan needs no output file, yet must foretell the same outcome and size as the real run.
    const PictureFitResult plan = PlanPictureFit(source, box);
    const Fitted f = Fit(dir, source, box);
    ASSERT_EQ(f.Result.Outcome, FitOutcome::Fitted) << f.Result.Reason;
    EXPECT_EQ(plan.Outcome, FitOutcome::Fitted);
    EXPECT_EQ(std::make_pair(plan.Width, plan.Height), std::make_pair(c.Width, c.Height));
    EXPECT_EQ(std::make_pair(f.Result.Width, f.Result.Height), std::make_pair(c.Width, c.Height));
    EXPECT_EQ(ReadFile(source), before);

    QImageReader reader(QString::fromStdString(f.Copy));
    // The pixels themselves must be upright. If the reader turned the picture by its tag, a copy
    // that was only tagged would pass too.
    reader.setAutoTransform(false);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage copy = reader.read();
    ASSERT_EQ(copy.size(), QSize(c.Width, c.Height));
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(IsRed(Corner(copy, corner)), corner == c.RedCorner) << "corner " << corner;
    // The pixels are already turned, so the old tag would make a viewer turn them a second time.
    EXPECT_EQ(ExifValue(f.Copy, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(ExifValue(f.Copy, "Exif.Photo.DateTimeOriginal"), kTaken);
}

INSTANTIATE_TEST_SUITE_P(Exif, PictureFitOrientation,
                         ::testing::Values(OrientationCase{1, 720, 540, 0}, OrientationCase{3, 720, 540, 3},
                                           OrientationCase{6, 405, 540, 1}, OrientationCase{8, 405, 540, 2}),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param.Orientation); });

TEST(PictureFit, AnUprightJpegThatFitsIsLeftForAPlainCopy)
{
    TempDir dir;
    MakePhoto(dir / "small.jpg", 800, 600, 1);
    MakePhoto(dir / "bare.jpg", 800, 600, 0);
    for (const char* name : {"small.jpg", "bare.jpg"}) {
        const Fitted f = Fit(dir, dir / name, PictureBox{1920, 1080});
        // Orientation 1 and no orientation at all count alike as upright.
        EXPECT_EQ(f.Result.Outcome, FitOutcome::AsItIs) << name;
        EXPECT_EQ(std::make_pair(f.Result.Width, f.Result.Height), std::make_pair(800, 600));
        EXPECT_EQ(std::filesystem::file_size(f.Copy), 0u) << "nothing is written for it";
        EXPECT_EQ(PlanPictureFit(dir / name, PictureBox{1920, 1080}).Outcome, FitOutcome::AsItIs);
    }
    // Turned, the same small photo is made anew, at its size: never scaled up.
    MakePhoto(dir / "turned.jpg", 800, 600, 6);
    // Upright it is 600×800, which fits the box, so it is turned without scaling; the need to turn
    // alone rules out a plain copy.
    const Fitted turned = Fit(dir, dir / "turned.jpg", PictureBox{1920, 1080});
    EXPECT_EQ(turned.Result.Outcome, FitOutcome::Fitted);
    EXPECT_EQ(QImage(QString::fromStdString(turned.Copy)).size(), QSize(600, 800));
}

TEST(PictureFit, APngBecomesAJpegWithWhiteForTransparency)
{
    TempDir dir;
    QImage png(400, 300, QImage::Format_ARGB32);
    // JPEG has no transparency, and these pixels are black underneath, so dropping the alpha
    // channel would give a black background.
    png.fill(Qt::transparent);
    QPainter(&png).fillRect(0, 0, 100, 75, Qt::red);
    ASSERT_TRUE(png.save(QString::fromStdString(dir / "drawing.png")));

    const Fitted f = Fit(dir, dir / "drawing.png", PictureBox{1920, 1080});
    // It fits the box at its own size, but as a PNG it still has to be converted.
    ASSERT_EQ(f.Result.Outcome, FitOutcome::Fitted) << f.Result.Reason;
    QImageReader reader(QString::fromStdString(f.Copy));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage copy = reader.read();
    ASSERT_EQ(copy.size(), QSize(400, 300));
    EXPECT_TRUE(IsRed(Corner(copy, 0)));
    const QColor white = Corner(copy, 3);
    // The darkest of the three channels is above 240, so the colour is near white and not merely
    // bright in one channel.
    EXPECT_GT(std::min({white.red(), white.green(), white.blue()}), 240);
    EXPECT_EQ(ExifValue(f.Copy, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(ExifValue(f.Copy, "Exif.Photo.DateTimeOriginal"), "") << "a PNG has no time of taking to keep";
}

// Every format the system's Qt reads becomes a JPEG; of an animated GIF, its first frame.
TEST(PictureFit, OtherFormatsBecomeJpegs)
{
    TempDir dir;
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(Qt::red);
    std::vector<std::string> names;
    for (const char* format : {"webp", "tiff", "bmp"}) {
        ASSERT_TRUE(QImageReader::supportedImageFormats().contains(format)) << "scripts/deps.sh installs the readers";
        names.push_back(dir / (std::string("picture.") + format));
        ASSERT_TRUE(red.save(QString::fromStdString(names.back()), format));
    }
    const std::string convert = platform::FindProgram("convert");
    ASSERT_FALSE(convert.empty()) << "ImageMagick makes the animated GIF";
    // Its frames are red and then blue, so the check for red below also proves that the first
    // frame was used.
    names.push_back(dir / "animated.gif");
    const platform::ChildResult made = platform::RunChild(
        convert, {"convert", "-size", "640x480", "xc:red", "xc:blue", "-loop", "0", names.back()});
    ASSERT_TRUE(made.Succeeded()) << made.LastErrorLine;
    // 16 bits a channel, as scans are: larger than Qt's own limit of 128 MB once decoded.
    QImage big(6000, 6000, QImage::Format_RGBX64);
    // 6000 × 6000 pixels at 8 bytes each come to 288 million bytes.
    big.fill(Qt::red);
    names.push_back(dir / "big.png");
    ASSERT_TRUE(big.save(QString::fromStdString(names.back())));

    for (const std::string& name : names) {
        const Fitted f = Fit(dir, name, PictureBox{320, 320});
        ASSERT_EQ(f.Result.Outcome, FitOutcome::Fitted) << name << ": " << f.Result.Reason;
        QImageReader reader(QString::fromStdString(f.Copy));
        EXPECT_EQ(reader.format(), "jpeg") << name;
        const QImage copy = reader.read();
        // In a square box the width decides for all of them: 640×480 becomes 320×240 and the big
        // one 320×320.
        EXPECT_EQ(copy.width(), 320) << name;
        EXPECT_TRUE(IsRed(Corner(copy, 3))) << name;
    }
}

TEST(PictureFit, WhatIsNoPictureOrIsBroken)
{
    TempDir dir;
    // The content decides and not the extension: this must count as no picture despite its name.
    WriteFile(dir / "notes.jpg", "plain text, named like a photo\n");
    WriteFile(dir / "song.mp3", std::string(2000, '\0'));
    for (const char* name : {"notes.jpg", "song.mp3", "missing.jpg"}) {
        const Fitted f = Fit(dir, dir / name, PictureBox{100, 100});
        // A file that cannot be read is a failure, which is kept apart from a readable file that
        // is no picture. The name is compared as a string because comparing two char pointers
        // would compare addresses.
        EXPECT_EQ(f.Result.Outcome, name == std::string("missing.jpg") ? FitOutcome::Failed : FitOutcome::NotPicture)
            << name;
        EXPECT_EQ(std::filesystem::file_size(f.Copy), 0u);
    }
    MakePhoto(dir / "whole.jpg", 1600, 1200, 1);
    const std::string whole = ReadFile(dir / "whole.jpg");
    // The first 700 bytes still begin like a JPEG, so this is a broken picture and not a file of
    // another kind, and the result must give a reason.
    WriteFile(dir / "cut.jpg", whole.substr(0, 700));
    const Fitted cut = Fit(dir, dir / "cut.jpg", PictureBox{100, 100});
    EXPECT_EQ(cut.Result.Outcome, FitOutcome::Failed);
    EXPECT_FALSE(cut.Result.Reason.empty());
}
