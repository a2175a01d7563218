// Tags and photo times read from small files the test makes itself: frames of silence tagged with
// TagLib, bare JPEG, PNG and TIFF files given their Exif and XMP by Exiv2, and HEIC and AVIF files
// made by libheif.
#include "CopyFixtures.h"
#include "core/MediaOrder.h"
#include "core/MediaTags.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

// Eight MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz) of nothing: enough for TagLib to call it an MP3.
void WriteSilentMp3(const std::string& path)
{
    // An unpadded frame is 144 * 128000 / 44100 = 417.9 bytes, cut to 417. Each header must stand
    // exactly where the one before says the next frame begins, so the length and the header bytes
    // have to be changed together.
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    // The stream is closed when the function returns, so the whole file is on disk before TagLib
    // opens it.
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 8; ++i)
        out << frame;
}

// Starts from fresh silence each time, so whatever stood at the path is lost. Track 0 leaves the
// file without a track number, an empty disc leaves the disc out, and with id3v1Only the disc is
// not looked at. A failed ASSERT leaves only this function: the test that called it is marked
// failed but runs on.
void TagMp3(const std::string& path, unsigned track, const std::string& disc, bool id3v1Only = false)
{
    WriteSilentMp3(path);
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.isValid());
    if (id3v1Only) {
        // ID3v1 has a field for the track but none for a disc. Saving this tag alone makes sure
        // that the reader finds no ID3v2 tag to prefer.
        file.ID3v1Tag(true)->setTrack(track);
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v1));
        return;
    }
    file.ID3v2Tag(true)->setTrack(track);
    if (!disc.empty()) {
        // setProperties replaces the whole set, so the map is taken from the file after the track
        // was set. Starting from an empty map would drop the track number again.
        TagLib::PropertyMap properties = file.properties();
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String(disc)));
        file.setProperties(properties);
    }
    ASSERT_TRUE(file.save());
}

// A FLAC stream's signature and its one STREAMINFO block, marked the last: a FLAC with no audio.
void WriteEmptyFlac(const std::string& path)
{
    std::string bytes = "fLaC";
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    bytes += std::string("\x80\x00\x00\x22", 4);  // last block, STREAMINFO, 34 bytes
    std::string info(34, '\0');
    info[0] = 0x10;  // minimum block size 4096
    info[2] = 0x10;  // maximum block size 4096
    // 44100 is 0x0AC44 in 20 bits: 0A, C4 and the upper half of 0x42. The lower half, 0010, holds
    // the channels less one in three bits (001) and the top bit of the sample size less one. The
    // other four bits of that are the F of 0xF0, so 01111 is 15, for 16 bits.
    info[10] = 0x0A; // 44100 Hz (20 bits) ...
    info[11] = static_cast<char>(0xC4);
    info[12] = 0x42; // ... 2 channels, 16 bits per sample
    info[13] = static_cast<char>(0xF0);
    bytes += info;
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the caller opens it with TagLib.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Metadata a photo is given: Exif keys ("Exif.Photo.DateTimeOriginal") and XMP keys
// ("Xmp.xmp.CreateDate") with their values.
using Tags = std::vector<std::pair<std::string, std::string>>;

// Sorts the tags by the prefix of their key: "Exif." goes to the Exif data and everything else is
// taken for an XMP key. Indexing creates the entry when it is not there yet, and a key given twice
// keeps the later value.
void Tag(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, const Tags& tags)
{
    for (const auto& [key, value] : tags) {
        if (key.starts_with("Exif."))
            exif[key] = value;
        else
            xmp[key] = value;
    }
}

// A photo of the kind ("jpg", "png", "tif") with no metadata, then given the tags by Exiv2.
void WritePhoto(const std::string& path, const std::string& kind, const Tags& tags)
{
    // The three pictures hold zero bytes, so each is built with its exact length. When one of them
    // is edited, the number after it must be changed too, or the file is cut short or reads past
    // the literal.
    static const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
    // One grey pixel.
    static const std::string png(
        "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x00\x00\x00\x00\x3A\x7E\x9B\x55"
        "\x00\x00\x00\x0AIDAT\x78\x9C\x63\x68\x00\x00\x00\x82\x00\x81\x77\xCD\x72\xB6\x00\x00\x00\x00IEND\xAE\x42\x60\x82",
        67);
    static const std::string tiff(
        "II*\x00\x08\x00\x00\x00\x09\x00"
        "\x00\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00"
        "\x02\x01\x03\x00\x01\x00\x00\x00\x08\x00\x00\x00\x03\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00"
        "\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x11\x01\x04\x00\x01\x00\x00\x00\x7A\x00\x00\x00"
        "\x15\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x16\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00"
        "\x17\x01\x04\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x80",
        123);
    // Any kind other than "png" and "tif" is written as a JPEG, including a misspelt one.
    const std::string& bytes = kind == "png" ? png : kind == "tif" ? tiff : jpeg;
    std::ofstream(path, std::ios::binary) << bytes;
    // Without tags the file stays just as written and Exiv2 never touches it, which gives the
    // tests a photo with no metadata block at all.
    if (tags.empty())
        return;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    // The new tags are added to the Exif data just read instead of replacing it. In a TIFF, Exiv2
    // counts the entries that describe the image itself among the Exif data, and they have to
    // survive the writing. The XMP can start empty, as none of the three pictures brings any.
    Exiv2::ExifData exif = image->exifData();
    Exiv2::XmpData xmp;
    Tag(exif, xmp, tags);
    image->setExifData(exif);
    image->setXmpData(xmp);
    // The two setters change only the image object in memory; this call puts the tags into the
    // file.
    image->writeMetadata();
}

void WriteJpeg(const std::string& path, const std::string& taken)
{
    // An empty time means no tag at all, not a tag with an empty value.
    WritePhoto(path, "jpg", taken.empty() ? Tags{} : Tags{{"Exif.Photo.DateTimeOriginal", taken}});
}

// A 64 by 64 HEIC (or AVIF) made by libheif's encoder, with the tags as its Exif and XMP blocks.
// False when this system's libheif has no encoder for it.
bool WriteHeif(const std::string& path, heif_compression_format format, const Tags& tags)
{
    // The owners below are released in reverse order: the image, the encoder and last the context
    // they were used with.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), &heif_context_free);
    heif_encoder* encoder = nullptr;
    // The only way to return false. It comes before anything is written, so the caller can skip
    // its test or leave the photo out without a file to clean up.
    if (heif_context_get_encoder_for_format(context.get(), format, &encoder).code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> ownEncoder(encoder, &heif_encoder_release);
    heif_image* raw = nullptr;
    EXPECT_EQ(heif_image_create(64, 64, heif_colorspace_YCbCr, heif_chroma_420, &raw).code, heif_error_Ok);
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(raw, &heif_image_release);
    // With 4:2:0 chroma the two colour planes have half the width and height of the brightness
    // plane, so 32 by 32 against 64 by 64.
    for (const auto& [channel, size] : {std::pair{heif_channel_Y, 64}, {heif_channel_Cb, 32}, {heif_channel_Cr, 32}}) {
        EXPECT_EQ(heif_image_add_plane(image.get(), channel, size, size, 8).code, heif_error_Ok);
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image.get(), channel, &stride);
        // A row in memory may be longer than the picture is wide, so rows are found by the stride
        // and only the first size bytes of each are filled.
        for (int row = 0; row < size; ++row)
            std::fill(plane + row * stride, plane + row * stride + size, std::uint8_t(128));
    }
    // The handle has no owner object and is released by hand further down. The checks in between
    // are EXPECT, which do not return, so the release is always reached; an ASSERT here would leak
    // it.
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context.get(), image.get(), encoder, nullptr, &handle).code, heif_error_Ok);
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Tag(exif, xmp, tags);
    // A block is added only when there are tags for it. A photo given no tags therefore has
    // neither an Exif nor an XMP block, rather than two empty ones.
    if (!exif.empty()) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        EXPECT_EQ(heif_context_add_exif_metadata(context.get(), handle, blob.data(), static_cast<int>(blob.size())).code,
                  heif_error_Ok);
    }
    if (!xmp.empty()) {
        std::string packet;
        EXPECT_EQ(Exiv2::XmpParser::encode(packet, xmp), 0);
        EXPECT_EQ(heif_context_add_XMP_metadata(context.get(), handle, packet.data(), static_cast<int>(packet.size())).code,
                  heif_error_Ok);
    }
    heif_image_handle_release(handle);
    // The metadata is attached to the context, so the file can be written only after both blocks
    // were added.
    EXPECT_EQ(heif_context_write_to_file(context.get(), path.c_str()).code, heif_error_Ok);
    // True says only that there was an encoder. A step that failed on the way is recorded by its
    // EXPECT and does not change the result.
    return true;
}

// Nanoseconds since the epoch of a wall-clock time in the zone of the machine, so the expected
// values hold wherever the tests run.
std::int64_t LocalNs(int year, int month, int day, int hour, int minute, int second, std::int64_t ns = 0)
{
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0: July 2024 is year 124, month 6.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime find out whether summer time held on that day. Zero would move
    // the summer dates by an hour in zones that have it.
    tm.tm_isdst = -1;
    // The seconds are widened before the multiplication, which would overflow 32 bits at once.
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000000000 + ns;
}

TEST(MediaTags, TrackAndDiscNumbersFromTheTags)
{
    TempDir tmp;
    TagMp3(tmp / "two.mp3", 2, "1/2");
    TagMp3(tmp / "disc2.mp3", 1, "2");
    TagMp3(tmp / "old.mp3", 7, "", true);
    TagMp3(tmp / "notrack.mp3", 0, "1");
    WriteSilentMp3(tmp / "bare.mp3");
    WriteFile(tmp / "text.mp3", "not audio at all");
    WriteEmptyFlac(tmp / "a.flac");
    {
        // The block ends the life of the FLAC object, so the file is saved and closed before
        // ReadTrackNumber opens it below.
        TagLib::FLAC::File flac((tmp / "a.flac").c_str());
        ASSERT_TRUE(flac.isValid());
        // The FLAC was written without comments; true makes TagLib create the block.
        flac.xiphComment(true)->addField("TRACKNUMBER", "5");
        flac.xiphComment(true)->addField("DISCNUMBER", "3/3");
        ASSERT_TRUE(flac.save());
    }

    // The expected values name the disc first and then the track, the other way round from TagMp3.
    // Of "1/2" only the part before the slash counts; the total is dropped.
    EXPECT_EQ(ReadTrackNumber(tmp / "two.mp3"), (TrackNumber{1, 2}));
    EXPECT_EQ(ReadTrackNumber(tmp / "disc2.mp3"), (TrackNumber{2, 1}));
    EXPECT_EQ(ReadTrackNumber(tmp / "old.mp3"), (TrackNumber{0, 7}));  // ID3v1 only: no disc
    EXPECT_EQ(ReadTrackNumber(tmp / "a.flac"), (TrackNumber{3, 5}));   // Vorbis comments
    // This file does have a disc number, but a disc without a track is no answer.
    EXPECT_EQ(ReadTrackNumber(tmp / "notrack.mp3"), std::nullopt);
    EXPECT_EQ(ReadTrackNumber(tmp / "bare.mp3"), std::nullopt);
    EXPECT_EQ(ReadTrackNumber(tmp / "text.mp3"), std::nullopt);
    EXPECT_EQ(ReadTrackNumber(tmp / "missing.mp3"), std::nullopt);
    EXPECT_LT(TrackNumber(1, 9), TrackNumber(2, 1));  // the disc first
}

TEST(MediaTags, TheTimeAPhotoWasTakenAndAFilesModificationTime)
{
    TempDir tmp;
    WriteJpeg(tmp / "taken.jpg", "2024:07:15 10:20:30");
    WriteJpeg(tmp / "none.jpg", "");
    WriteFile(tmp / "text.jpg", "not a picture");
    WriteJpeg(tmp / "garbled.jpg", "sometime");

    EXPECT_EQ(ReadTakenTime(tmp / "taken.jpg"), LocalNs(2024, 7, 15, 10, 20, 30));
    EXPECT_EQ(ReadTakenTime(tmp / "none.jpg"), std::nullopt);
    EXPECT_EQ(ReadTakenTime(tmp / "text.jpg"), std::nullopt);
    EXPECT_EQ(ReadTakenTime(tmp / "garbled.jpg"), std::nullopt);
    EXPECT_EQ(ReadTakenTime(tmp / "missing.jpg"), std::nullopt);

    // The first entry is the access time and the second the modification time. They differ widely,
    // so reading the wrong one would show, and the odd nanoseconds show whether the fraction is
    // kept.
    const struct timespec times[2] = {{1000, 0}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "text.jpg").c_str(), times, 0), 0);
    EXPECT_EQ(ReadModifiedTime(tmp / "text.jpg"), std::int64_t(1700000000) * 1000000000 + 123456789);
    EXPECT_EQ(ReadModifiedTime(tmp / "missing.jpg"), std::nullopt);
}

// One photo to make and the time it should yield. Name becomes part of the test's name, so it must
// be unique and made of letters and digits only.
struct TakenCase {
    const char* Name;
    const char* Kind;  // jpg, png, tif, heic, avif
    Tags Given;
    // Wall-clock time in the machine's zone; nullopt when no time is to be found. An offset in an
    // XMP value is not applied: "2021-01-01T01:00:00.5+09:00" is expected as half a second past
    // one o'clock here, whatever the zone.
    std::optional<std::int64_t> Taken;
    // GoogleTest finds this by the argument's type and prints the name when a case fails, in place
    // of the raw bytes of the struct.
    friend void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.Name; }
};

class TakenTimes : public ::testing::TestWithParam<TakenCase> {};

// Each place a time can stand, alone and against the places before it, in each kind of photo.
TEST_P(TakenTimes, ComeFromTheFirstPlaceThatHasOne)
{
    const TakenCase& c = GetParam();
    TempDir tmp;
    const std::string path = tmp / (std::string("photo.") + c.Kind);
    const std::string kind = c.Kind;
    if (kind == "heic" || kind == "avif") {
        // GTEST_SKIP returns from the test body, so without an encoder no time is read and the
        // case counts as skipped, not as failed.
        if (!WriteHeif(path, kind == "heic" ? heif_compression_HEVC : heif_compression_AV1, c.Given))
            GTEST_SKIP() << "this libheif has no encoder for " << kind;
    } else {
        WritePhoto(path, kind, c.Given);
    }
    EXPECT_EQ(ReadTakenTime(path), c.Taken);
}

// The three times lie in different years, so the year of a wrong result shows which tag it was
// taken from.
const std::string Original = "2021:01:01 01:00:00";
const std::string Digitized = "2022:02:02 02:00:00";
const std::string Changed = "2023:03:03 03:00:00";

// Together the cases fix the order of the places: the Exif original time, then the XMP creation
// date, then the digitized time, and the image's own DateTime last. A date of all zeros is passed
// over and the next place is tried. Fractions are read as decimal digits, so "25" adds 250000000
// ns, and each belongs to its own time: SubSecTime "9" must not be added to the original time, but
// "1" does count for DateTime. A missing time of day means midnight.
INSTANTIATE_TEST_SUITE_P(
    Places, TakenTimes,
    ::testing::Values(
        TakenCase{"ExifOriginal", "jpg", {{"Exif.Photo.DateTimeOriginal", Original}}, LocalNs(2021, 1, 1, 1, 0, 0)},
        TakenCase{"ExifOriginalWithSubSeconds", "jpg",
                  {{"Exif.Photo.DateTimeOriginal", Original}, {"Exif.Photo.SubSecTimeOriginal", "25"},
                   {"Exif.Photo.SubSecTime", "9"}},
                  LocalNs(2021, 1, 1, 1, 0, 0, 250000000)},
        TakenCase{"XmpOriginal", "jpg", {{"Xmp.exif.DateTimeOriginal", "2021-01-01T01:00:00.5+09:00"}},
                  LocalNs(2021, 1, 1, 1, 0, 0, 500000000)},
        TakenCase{"XmpCreateDateOfADay", "jpg", {{"Xmp.xmp.CreateDate", "2021-06-30"}}, LocalNs(2021, 6, 30, 0, 0, 0)},
        TakenCase{"ExifDigitized", "jpg", {{"Exif.Photo.DateTimeDigitized", Digitized}}, LocalNs(2022, 2, 2, 2, 0, 0)},
        TakenCase{"XmpDigitized", "jpg", {{"Xmp.exif.DateTimeDigitized", "2022-02-02T02:00"}}, LocalNs(2022, 2, 2, 2, 0, 0)},
        TakenCase{"ImageDateTime", "jpg", {{"Exif.Image.DateTime", Changed}, {"Exif.Photo.SubSecTime", "1"}},
                  LocalNs(2023, 3, 3, 3, 0, 0, 100000000)},
        TakenCase{"OriginalBeforeTheRest", "jpg",
                  {{"Exif.Image.DateTime", Changed}, {"Exif.Photo.DateTimeDigitized", Digitized},
                   {"Xmp.xmp.CreateDate", "2020-01-01T00:00:00"}, {"Exif.Photo.DateTimeOriginal", Original}},
                  LocalNs(2021, 1, 1, 1, 0, 0)},
        TakenCase{"XmpCreateDateBeforeExifDigitized", "jpg",
                  {{"Exif.Photo.DateTimeDigitized", Digitized}, {"Xmp.xmp.CreateDate", "2020-01-01T00:00:00"}},
                  LocalNs(2020, 1, 1, 0, 0, 0)},
        TakenCase{"DigitizedBeforeDateTime", "tif",
                  {{"Exif.Image.DateTime", Changed}, {"Xmp.exif.DateTimeDigitized", "2022-02-02T02:00:00"}},
                  LocalNs(2022, 2, 2, 2, 0, 0)},
        TakenCase{"UnsetClockIsNoTime", "jpg",
                  {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, {"Exif.Image.DateTime", Changed}},
                  LocalNs(2023, 3, 3, 3, 0, 0)},
        TakenCase{"PngExif", "png", {{"Exif.Photo.DateTimeOriginal", Original}}, LocalNs(2021, 1, 1, 1, 0, 0)},
        TakenCase{"PngXmp", "png", {{"Xmp.xmp.CreateDate", "2021-01-01T01:00:00"}}, LocalNs(2021, 1, 1, 1, 0, 0)},
        TakenCase{"TiffDateTime", "tif", {{"Exif.Image.DateTime", Changed}}, LocalNs(2023, 3, 3, 3, 0, 0)},
        TakenCase{"HeicExif", "heic",
                  {{"Exif.Photo.DateTimeOriginal", Original}, {"Exif.Photo.SubSecTimeOriginal", "5"}},
                  LocalNs(2021, 1, 1, 1, 0, 0, 500000000)},
        TakenCase{"HeicXmp", "heic", {{"Xmp.xmp.CreateDate", "2021-01-01T01:00:00"}}, LocalNs(2021, 1, 1, 1, 0, 0)},
        TakenCase{"HeicNone", "heic", {}, std::nullopt},
        TakenCase{"AvifExif", "avif", {{"Exif.Photo.DateTimeDigitized", Digitized}}, LocalNs(2022, 2, 2, 2, 0, 0)}),
    [](const ::testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.Name); });

// Call this only after the file has its final content and tags, since every write sets the
// modification time anew.
void SetModified(const std::string& path, std::int64_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Turns indices into the list back into names, in the order given, so that a failed comparison
// shows file names instead of numbers. Each index must be below the size of the list.
std::vector<std::string> NamesIn(const EntryList& list, const std::vector<std::size_t>& order)
{
    std::vector<std::string> names;
    for (std::size_t i : order)
        names.emplace_back(list[i].Name);
    return names;
}

// An album over two discs, listed in no order; a file without a track number and one that is no
// audio at all go last in the order they had.
TEST(MediaOrder, TrackOrderIsDiscThenTrackThenName)
{
    TempDir tmp;
    TagMp3(tmp / "d2t1.mp3", 1, "2/2");
    TagMp3(tmp / "x_d1t2.mp3", 2, "1/2");
    TagMp3(tmp / "notrack.mp3", 0, "");
    TagMp3(tmp / "d1t1.mp3", 1, "1");
    TagMp3(tmp / "a_d1t2.mp3", 2, "1/2");  // the same disc and track: the name decides
    WriteFile(tmp / "cover.txt", "no tags");
    TagMp3(tmp / "notrack2.mp3", 0, "");
    EntryList list;
    for (const char* name : {"d2t1.mp3", "x_d1t2.mp3", "notrack.mp3", "d1t1.mp3", "cover.txt", "a_d1t2.mp3",
                             "notrack2.mp3"})
        list.AppendPath(tmp / name);
    std::vector<std::size_t> all(list.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    // The last argument is the progress callback; a null one asks for none, and the ordering
    // cannot be cancelled.
    const auto order = OrderByMedia(list, all, FileOrder::Track, nullptr);
    ASSERT_TRUE(order.has_value());
    // As disc and track the tagged files read 1/1, 1/2, 1/2 and 2/1. The tie at 1/2 goes to a_d1t2
    // although x_d1t2 was listed first, while the three files without a number keep their places
    // among themselves.
    EXPECT_EQ(NamesIn(list, *order), (std::vector<std::string>{"d1t1.mp3", "a_d1t2.mp3", "x_d1t2.mp3", "d2t1.mp3",
                                                               "notrack.mp3", "cover.txt", "notrack2.mp3"}));
    // Only the indices given are ordered, and they are what comes back.
    const auto some = OrderByMedia(list, {0, 3, 4}, FileOrder::Track, nullptr);
    ASSERT_TRUE(some.has_value());
    // The result holds indices into the whole list, not positions among the three given. Index 3
    // is d1t1, index 0 is d2t1 and index 4 is cover.txt, which has no number and goes last.
    EXPECT_EQ(*some, (std::vector<std::size_t>{3, 0, 4}));
}

// Tracks of the same number go in the window's name order (b 9 before b 10, a before B); a file
// with no disc number goes with disc 1 where other files of its folder have discs.
TEST(MediaOrder, TrackTiesGoByNaturalNameAndNoDiscIsDiscOne)
{
    TempDir tmp;
    // File names are appended to these paths directly, so what MakeDir returns has to end with a
    // slash.
    const std::string album = tmp.MakeDir("album");
    const std::string single = tmp.MakeDir("single");
    TagMp3(album + "b 10.mp3", 3, "1");
    TagMp3(album + "b 9.mp3", 3, "1");
    TagMp3(album + "B.mp3", 4, "1");
    TagMp3(album + "a.mp3", 4, "1");
    TagMp3(album + "bonus.mp3", 2, "");  // disc 1 of the album
    TagMp3(album + "d2.mp3", 1, "2");
    TagMp3(single + "s.mp3", 1, "");     // its folder has no discs: before the album's disc 1
    EntryList list;
    for (const std::string& path : {album + "d2.mp3", album + "b 10.mp3", album + "B.mp3", single + "s.mp3",
                                   album + "bonus.mp3", album + "b 9.mp3", album + "a.mp3"})
        list.AppendPath(path);
    std::vector<std::size_t> all(list.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    const auto order = OrderByMedia(list, all, FileOrder::Track, nullptr);
    ASSERT_TRUE(order.has_value());
    // In the album bonus.mp3 counts as disc 1, track 2, and so comes before the two files with
    // track 3. Those follow as 9 before 10, where a comparison by characters would put "b 10"
    // first. Then come a and B with track 4, and d2.mp3 is last because its disc outweighs its low
    // track number.
    EXPECT_EQ(NamesIn(list, *order),
              (std::vector<std::string>{"s.mp3", "bonus.mp3", "b 9.mp3", "b 10.mp3", "a.mp3", "B.mp3", "d2.mp3"}));
}

// A set of photos whose times stand in different places, ordered as a photo manager orders them;
// the one with no time at all goes by its file's time.
TEST(MediaOrder, TakenOrdersPhotosByWhereverTheirTimeStands)
{
    TempDir tmp;
    WritePhoto(tmp / "scan.tif", "tif", {{"Exif.Image.DateTime", "2024:05:01 09:00:00"}});
    WritePhoto(tmp / "edited.png", "png", {{"Xmp.xmp.CreateDate", "2024-05-01T08:00:00"}});
    // The two burst shots share the second and differ only in the fraction: "50" is .50 and "05"
    // is .05, so burst1 is the earlier one though it is listed later.
    WritePhoto(tmp / "burst2.jpg", "jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 07:00:00"},
                                           {"Exif.Photo.SubSecTimeOriginal", "50"}});
    WritePhoto(tmp / "burst1.jpg", "jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 07:00:00"},
                                           {"Exif.Photo.SubSecTimeOriginal", "05"}});
    WritePhoto(tmp / "notime.jpg", "jpg", {});
    // 1000 seconds after the epoch is still 1970, which puts this photo before all the others.
    SetModified(tmp / "notime.jpg", 1000);
    std::vector<std::string> names{"scan.tif", "notime.jpg", "edited.png", "burst2.jpg", "burst1.jpg"};
    // The HEIC photo joins the set only where libheif can encode one, so the test still checks the
    // other kinds without it.
    if (WriteHeif(tmp / "phone.heic", heif_compression_HEVC, {{"Exif.Photo.DateTimeOriginal", "2024:05:01 07:30:00"}}))
        names.insert(names.begin(), "phone.heic");
    EntryList list;
    for (const std::string& name : names)
        list.AppendPath(tmp / name);
    std::vector<std::size_t> all(list.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    std::vector<std::string> expected{"notime.jpg", "burst1.jpg", "burst2.jpg", "edited.png", "scan.tif"};
    // 07:30 lies between burst2 at 07:00:00.50 and edited at 08:00, which is place 3 of the
    // expected names, counted from 0.
    if (names.front() == "phone.heic")
        expected.insert(expected.begin() + 3, "phone.heic");
    EXPECT_EQ(NamesIn(list, *OrderByMedia(list, all, FileOrder::Taken, nullptr)), expected);
}

// Photos: the time taken first, else the file's time; by modification time the EXIF is ignored.
TEST(MediaOrder, TakenFallsBackToTheFilesTimeAndModifiedIgnoresTheExif)
{
    TempDir tmp;
    WriteJpeg(tmp / "noon.jpg", "2024:07:15 12:00:00");
    WriteJpeg(tmp / "morning.jpg", "2024:07:15 08:00:00");
    WriteJpeg(tmp / "noexif.jpg", "");
    // The file times run against the taken times: noon.jpg has the oldest file but the latest
    // picture. The two orders below therefore cannot both come out right by using the same time.
    SetModified(tmp / "noon.jpg", 1000);       // copied long ago: oldest by file time
    SetModified(tmp / "morning.jpg", 3000);
    SetModified(tmp / "noexif.jpg", 2000);     // its file time is 1970, before any taken time
    // gone.jpg was never written. It has neither a taken time nor a file time and must end up last
    // in both orders instead of making the whole call fail.
    EntryList list{TData(tmp / "noon.jpg"), TData(tmp / "gone.jpg"), TData(tmp / "noexif.jpg"),
                            TData(tmp / "morning.jpg")};
    const std::vector<std::size_t> all{0, 1, 2, 3};
    EXPECT_EQ(NamesIn(list, *OrderByMedia(list, all, FileOrder::Taken, nullptr)),
              (std::vector<std::string>{"noexif.jpg", "morning.jpg", "noon.jpg", "gone.jpg"}));
    EXPECT_EQ(NamesIn(list, *OrderByMedia(list, all, FileOrder::Modified, nullptr)),
              (std::vector<std::string>{"noon.jpg", "noexif.jpg", "morning.jpg", "gone.jpg"}));
}

TEST(MediaOrder, ProgressIsToldAndACancelGivesNothing)
{
    TempDir tmp;
    EntryList list;
    for (const char* name : {"a", "b", "c"}) {
        WriteFile(tmp / name, name);
        list.AppendPath(tmp / name);
    }
    std::vector<std::pair<std::size_t, std::size_t>> told;
    // The callback is told how many files are done, after each one, and its answer decides whether
    // the reading goes on.
    const auto order = OrderByMedia(list, {0, 1, 2}, FileOrder::Modified, [&](std::size_t done, std::size_t total) {
        told.emplace_back(done, total);
        return true;
    });
    // Only the presence of a result is checked, not its order, because files written so quickly
    // one after another may carry the same time.
    EXPECT_TRUE(order.has_value());
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
    std::size_t calls = 0;
    // The first call makes calls 1 and answers true, the second makes it 2 and answers false. The
    // third file is then never reported, and the result is nullopt rather than an order of the
    // files read so far.
    EXPECT_EQ(OrderByMedia(list, {0, 1, 2}, FileOrder::Modified, [&](std::size_t, std::size_t) { return ++calls < 2; }),
              std::nullopt);
    EXPECT_EQ(calls, 2u) << "the reading stops at the cancel";
}

}  // namespace
