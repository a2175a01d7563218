/*
 * Puts a copy's number into its track and title tags, working on an already open descriptor and
 * leaving the tag formats to TagLib. The extension picks one writer; that writer opens a TagLib
 * file over a shared FdStream, edits the tags in memory and then saves. TagLib reads and writes
 * through the stream's own position, and the stream keeps the first I/O error it meets. Saved
 * joins that error with TagLib's own result to give the outcome, so a writer that has called save
 * must return through it.
 */
#include "core/CopyTags.h"

#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace sortena {

namespace {

// TagLib's stream on a file descriptor the run holds: the copy's temporary may have no name.
// TagLib cannot be told of a failed write, so the first error is kept for the caller.
class FdStream : public TagLib::IOStream {
public:
    // The descriptor is borrowed: the stream has no destructor that closes it, so it must stay
    // open for as long as the stream is in use.
    FdStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    TagLib::FileName name() const override { return name_.c_str(); }
    bool readOnly() const override { return false; }
    bool isOpen() const override { return fd_ >= 0; }
    int Error() const { return error_; }

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        // The block starts at the length asked for and shrinks to what was read: with 10 bytes
        // left, a request for 1024 returns 10 and moves the position by 10. A failed read gives
        // -1, which the clamp turns into an empty block.
        TagLib::ByteVector block(static_cast<unsigned int>(length), '\0');
        const long n = ReadAt(block.data(), length, position_);
        block.resize(static_cast<unsigned int>(std::max(0L, n)));
        position_ += block.size();
        return block;
    }

    void writeBlock(const TagLib::ByteVector& data) override
    {
        // The position moves by the full size even when the write failed; the kept error is what
        // tells the caller.
        WriteAt(data.data(), data.size(), position_);
        position_ += data.size();
    }

    void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override
    {
        const long size = length();
        if (data.size() > replace) {
            // Move what follows the replaced bytes up, from the end down, then write over the gap.
            const long grow = static_cast<long>(data.size() - replace);
            // The data is longer than what it replaces. With 10 bytes put over 4 at offset 0 of a
            // 100-byte file, bytes 4 to 99 move up by 6 and the file ends at 106.
            std::vector<char> buffer(Chunk);
            // Going from the end down matters because each block lands higher than it was read:
            // moving upwards from the start would overwrite bytes not yet read.
            for (long end = size; end > static_cast<long>(start + replace) && !error_;) {
                const long begin = std::max(static_cast<long>(start + replace), end - Chunk);
                const long n = ReadAt(buffer.data(), static_cast<unsigned long>(end - begin), begin);
                // A short read would leave a hole in the moved data, so the insert stops here.
                // Fail keeps the errno ReadAt may already have stored; EIO counts only when there
                // was none.
                if (n != end - begin)
                    return Fail(EIO);
                WriteAt(buffer.data(), static_cast<unsigned long>(n), begin + grow);
                end = begin;
            }
            // WriteAt does nothing once an error is kept, so after a failed move the new data does
            // not overwrite the old bytes.
            WriteAt(data.data(), data.size(), static_cast<long>(start));
        } else {
            // The data fits in the replaced range. With 4 bytes put over 10 at offset 0, the 4 are
            // written and removeBlock(4, 6) closes the gap.
            WriteAt(data.data(), data.size(), static_cast<long>(start));
            if (data.size() < replace)
                removeBlock(start + data.size(), replace - data.size());
        }
        position_ = static_cast<long>(start + data.size());
    }

    void removeBlock(unsigned long start, unsigned long length) override
    {
        const long size = this->length();
        const long from = static_cast<long>(start + length);
        std::vector<char> buffer(Chunk);
        // Here the blocks move down, so they are taken from the front up; the reverse order would
        // overwrite unread bytes. Removing 6 bytes at offset 4 of 100 moves bytes 10 to 99 to 4 to
        // 93, and the file is then cut to 94.
        for (long at = from; at < size && !error_;) {
            const long n = ReadAt(buffer.data(), static_cast<unsigned long>(std::min(Chunk, size - at)), at);
            if (n <= 0)
                return Fail(EIO);
            WriteAt(buffer.data(), static_cast<unsigned long>(n), at - static_cast<long>(length));
            at += n;
        }
        if (from <= size)
            truncate(size - static_cast<long>(length));
    }

    void seek(long offset, Position p) override
    {
        switch (p) {
        case Beginning: position_ = offset; break;
        case Current: position_ += offset; break;
        case End: position_ = length() + offset; break;
        }
        // A seek to before the start lands on the start: -128 from the end of a 100-byte file
        // would be -28 and becomes 0. A position past the end is kept.
        position_ = std::max(0L, position_);
    }

    long tell() const override { return position_; }

    long length() override
    {
        // The size is asked of the system on each call, not cached, because insert, removeBlock,
        // truncate and writes past the end all change it.
        struct stat st;
        if (fstat(fd_, &st) != 0) {
            Fail(errno);
            return 0;
        }
        return static_cast<long>(st.st_size);
    }

    void truncate(long length) override
    {
        if (ftruncate(fd_, length) != 0)
            Fail(errno);
    }

private:
    // The most bytes moved in one step by insert and removeBlock, and the size of their buffers.
    // It is a long so that it can go into std::min and the offset arithmetic beside the other
    // longs.
    static constexpr long Chunk = 1 << 20;

    void Fail(int error)
    {
        // Only the first error is kept, since later ones may just follow from it. A zero errno
        // becomes EIO, because zero in error_ means that nothing failed.
        if (!error_)
            error_ = error ? error : EIO;
    }

    long ReadAt(char* data, unsigned long length, long offset)
    {
        // pread leaves the descriptor's own offset alone, so position_ is the only position that
        // counts. Partial reads are continued; the result is below length only at the end of the
        // file, and -1 on an error.
        unsigned long done = 0;
        while (done < length) {
            const ssize_t n = pread(fd_, data + done, length - done, offset + static_cast<long>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                Fail(errno);
                return -1;
            }
            if (n == 0)
                break;
            done += static_cast<unsigned long>(n);
        }
        return static_cast<long>(done);
    }

    void WriteAt(const char* data, unsigned long length, long offset)
    {
        // Once an error is kept, each later write is skipped, as TagLib goes on writing without
        // knowing of the failure.
        for (unsigned long done = 0; done < length && !error_;) {
            const ssize_t n = pwrite(fd_, data + done, length - done, offset + static_cast<long>(done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a failure too; retrying it could loop forever.
            if (n <= 0)
                return Fail(n < 0 ? errno : EIO);
            done += static_cast<unsigned long>(n);
        }
    }

    int fd_;
    std::string name_;
    long position_ = 0;
    int error_ = 0;
};

// The encoding must be named: TagLib takes a std::string as Latin-1 by default, which would garble
// titles outside ASCII.
TagLib::String Utf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

std::string LowerExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    // A dot in a folder's name or at the very start is no extension: "dir.x/song" and ".mp3" give
    // an empty string, while "dir/Song.MP3" gives "mp3".
    if (dot == std::string_view::npos || dot == 0 || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

// "001 Title", or "001 name" for a copy that has no title.
TagLib::String NumberedTitle(const TagLib::String& title, const CopyTagRequest& request)
{
    // The number goes before whatever title is there, so tagging the same file twice gives "001
    // 001 Title". Each attempt has to start from a fresh copy.
    return Utf8(request.TitleNumber + " ") + (title.isEmpty() ? Utf8(request.FallbackTitle) : title);
}

TagLib::String TrackText(const CopyTagRequest& request)
{
    return Utf8(std::to_string(request.TrackNumber) + "/" + std::to_string(request.TrackTotal));
}

CopyTagOutcome Saved(bool saved, const FdStream& stream, int* errorNumber)
{
    // TagLib's writeBlock returns nothing, so save may report success after a failed write; both
    // results must be good for Written. When save fails with no stream error, the number handed
    // back is 0.
    if (errorNumber)
        *errorNumber = stream.Error();
    return saved && !stream.Error() ? CopyTagOutcome::Written : CopyTagOutcome::Failed;
}

CopyTagOutcome WriteMpeg(FdStream& stream, const CopyTagRequest& request, int* errorNumber)
{
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true);
    // A file named .mp3 with no MPEG audio frame in it is another format: it gets no tag put before it.
    if (!file.isValid())
        return CopyTagOutcome::Failed;
    if (file.firstFrameOffset() < 0)
        return CopyTagOutcome::NotSupported;

    // What the source holds is noted here, before the calls below that create missing tags.
    const bool hadId3v1 = file.hasID3v1Tag();
    // Version 2.3 is written when asked for or when the source's tag has it. All else is saved as
    // 2.4, also a file with no ID3v2 tag or one of version 2.2.
    const bool version3 = request.Id3v23 ||
                          (file.hasID3v2Tag() && file.ID3v2Tag()->header()->majorVersion() == 3);
    // The ID3v2 tag is created when missing, so it can be used below without a null check. ID3v1
    // is created only on request, and an APE tag is edited only where one exists. The file object
    // owns all three.
    TagLib::ID3v2::Tag* id3v2 = file.ID3v2Tag(true);
    TagLib::ID3v1::Tag* id3v1 = request.Id3v23 || hadId3v1 ? file.ID3v1Tag(true) : nullptr;
    TagLib::APE::Tag* ape = file.hasAPETag() ? file.APETag() : nullptr;

    if (!request.TitleNumber.empty()) {
        // The title is read through TagLib's combined tag, so one held only by ID3v1 or APE is
        // numbered too, before the fallback is considered.
        const TagLib::String title = NumberedTitle(file.tag()->title(), request);
        id3v2->setTitle(title);
        if (ape)
            ape->setTitle(title);
    }
    if (request.TrackNumber > 0) {
        // addFrame adds to the frames present, so the old track frame must go first or the tag
        // would hold two. The frame made below belongs to the tag once added and must not be
        // deleted here.
        id3v2->removeFrames("TRCK");
        id3v2->removeFrames("TPOS");
        auto* track = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::Latin1);
        track->setText(TrackText(request));
        id3v2->addFrame(track);
        if (ape) {
            ape->addValue("TRACK", TrackText(request), true);
            ape->removeItem("DISC");
        }
    }
    // The ID3v1 tag says what the ID3v2 tag says, as far as it can: a device that reads only
    // ID3v1 sees the same title and track (ID3v1.1 holds tracks up to 255).
    if (id3v1) {
        TagLib::Tag::duplicate(id3v2, id3v1, true);
        // duplicate has already copied the track, but one byte cannot hold a number above 255: 12
        // stays 12, and 300 becomes 0, which means no track.
        if (request.TrackNumber > 0)
            id3v1->setTrack(request.TrackNumber <= 255 ? static_cast<unsigned int>(request.TrackNumber) : 0);
    }

    int tags = TagLib::MPEG::File::ID3v2;
    if (id3v1)
        tags |= TagLib::MPEG::File::ID3v1;
    if (ape)
        tags |= TagLib::MPEG::File::APE;
    // Only the tag kinds in the mask are written, and StripNone leaves the others in place.
    // DoNotDuplicate stops save from copying between ID3v1 and ID3v2 by itself, as that was
    // settled above.
    const bool saved = file.save(tags, TagLib::File::StripNone, version3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                                 TagLib::File::DoNotDuplicate);
    return Saved(saved, stream, errorNumber);
}

// Vorbis comments, in FLAC, Ogg Vorbis and Opus alike.
void EditXiph(TagLib::Ogg::XiphComment* comment, const CopyTagRequest& request)
{
    if (!request.TitleNumber.empty())
        comment->addField("TITLE", NumberedTitle(comment->title(), request), true);
    if (request.TrackNumber > 0) {
        comment->addField("TRACKNUMBER", Utf8(std::to_string(request.TrackNumber)), true);
        comment->addField("TRACKTOTAL", Utf8(std::to_string(request.TrackTotal)), true);
        // Other spellings of the total would contradict the new TRACKTOTAL, so they are removed
        // along with the disc fields.
        for (const char* key : {"TOTALTRACKS", "DISCNUMBER", "DISCTOTAL", "TOTALDISCS"})
            comment->removeFields(key);
    }
}

// Leaves Id3v23 out, unlike AsksAnything: a request for that alone changes nothing in these
// formats.
bool AsksXiphOrMp4(const CopyTagRequest& request) { return request.TrackNumber > 0 || !request.TitleNumber.empty(); }

template <typename OggFile>
CopyTagOutcome WriteOgg(OggFile& file, const FdStream& stream, const CopyTagRequest& request, int* errorNumber)
{
    if (!file.isValid() || !file.tag())
        return CopyTagOutcome::Failed;
    EditXiph(file.tag(), request);
    return Saved(file.save(), stream, errorNumber);
}

CopyTagOutcome WriteFlac(FdStream& stream, const CopyTagRequest& request, int* errorNumber)
{
    TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true);
    if (!file.isValid())
        return CopyTagOutcome::Failed;
    // The comment block is created when the file has none. Only Vorbis comments are edited, not an
    // ID3 tag the file may also carry.
    EditXiph(file.xiphComment(true), request);
    return Saved(file.save(), stream, errorNumber);
}

CopyTagOutcome WriteMp4(FdStream& stream, const CopyTagRequest& request, int* errorNumber)
{
    TagLib::MP4::File file(&stream, true);
    if (!file.isValid() || !file.tag())
        return CopyTagOutcome::Failed;
    TagLib::MP4::Tag* tag = file.tag();
    if (!request.TitleNumber.empty())
        tag->setTitle(NumberedTitle(tag->title(), request));
    if (request.TrackNumber > 0) {
        // MP4 keeps the number and total as a pair of integers in one item, not as "n/total" text.
        tag->setItem("trkn", TagLib::MP4::Item(static_cast<int>(request.TrackNumber),
                                               static_cast<int>(request.TrackTotal)));
        tag->removeItem("disk");
    }
    return Saved(file.save(), stream, errorNumber);
}

}  // namespace

CopyTagOutcome WriteCopyTags(int fd, std::string_view fileName, const CopyTagRequest& request, int* errorNumber)
{
    // Cleared first, because the returns that do not pass through Saved leave it alone.
    if (errorNumber)
        *errorNumber = 0;
    const std::string extension = LowerExtension(fileName);
    const bool mpeg = extension == "mp3";
    const bool xiphOrMp4 = extension == "flac" || extension == "ogg" || extension == "oga" || extension == "opus" ||
                           extension == "m4a" || extension == "m4b" || extension == "mp4";
    if (!mpeg && !xiphOrMp4)
        return request.AsksAnything() ? CopyTagOutcome::NotSupported : CopyTagOutcome::NothingAsked;
    // Checked before the stream is made, so a request that does not apply never reads or writes
    // the file.
    if (mpeg ? !request.AsksAnything() : !AsksXiphOrMp4(request))
        return CopyTagOutcome::NothingAsked;

    FdStream stream(fd, std::string(fileName));
    if (mpeg)
        return WriteMpeg(stream, request, errorNumber);
    if (extension == "flac")
        return WriteFlac(stream, request, errorNumber);
    if (extension == "m4a" || extension == "m4b" || extension == "mp4")
        return WriteMp4(stream, request, errorNumber);
    if (extension == "opus") {
        TagLib::Ogg::Opus::File file(&stream, true);
        return WriteOgg(file, stream, request, errorNumber);
    }
    // An .ogg holds Vorbis or, as some programs name it, Opus.
    {
        // The inner scope ends the Vorbis file before the Opus one is opened on the same stream.
        // An invalid file has had nothing written to it.
        TagLib::Ogg::Vorbis::File file(&stream, true);
        if (file.isValid())
            return WriteOgg(file, stream, request, errorNumber);
    }
    // The Vorbis attempt has moved the stream's position, so the Opus attempt starts again from
    // the beginning. If that is invalid too, WriteOgg returns Failed.
    stream.seek(0, TagLib::IOStream::Beginning);
    TagLib::Ogg::Opus::File file(&stream, true);
    return WriteOgg(file, stream, request, errorNumber);
}

}  // namespace sortena
