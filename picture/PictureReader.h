#pragma once
// Reading a picture file: BMP, JPEG, PNG or GIF, told by its content whatever
// its name. The size is read from the header first, so that an oversized
// picture costs no decoding. The picture comes as stored, one for one: no
// orientation, gamma, colour profile or transparency applied (every pixel
// keeps its stored colour), a GIF's first frame. The file's transparency, where
// it is wanted, comes beside the colours as each pixel's alpha. A picture that is not whole
// (its data ends early or is damaged, an index has no colour) is refused:
// no pixel comes from anywhere but the file.

#include "Picture.h"
#include "PictureDecoder.h"
#include "PictureSource.h"
#include "PixelRows.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class PictureDecoder;

// A picture file, opened and its header read. Only a regular file is opened (a
// named pipe, a device or a folder is refused without waiting on it), and
// everything is read through that one handle. Every failure throws
// FileError naming the file, or std::bad_alloc when memory runs out.
class PictureFile {
public:
    // With wantTransparency, the picture's own transparency is decoded (see
    // PictureDecoder::Want_Transparency).
    explicit PictureFile(const std::filesystem::path& path, bool wantTransparency = false);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Wider or higher than the working image: not to be decoded.
    bool Too_Large() const;
    // The size its header states, however large.
    PictureSize Stated_Size() const;
    int Width() const;
    int Height() const;
    // Whether Decode hands over its rows one by one (see PixelRows).
    bool Streams() const;
    // Whether it hands them over from the top down.
    bool Streams_From_The_Top() const;

    // Decodes every pixel into rows. A file that shrinks meanwhile is refused.
    void Decode(PixelRows& rows);
    // After Decode: whether the rows' top bytes are the pixels' alphas.
    bool Transparency_Decoded() const;
    // Before Decode: whether they will be, where the header tells (see
    // PictureDecoder::Alphas_Before_Decoding).
    std::optional<bool> Alphas_Before_Decoding() const;
    // Decodes into a picture of its own; progress, when set, is told how far
    // the decoder has come (0 to 99 percent) each time that changes.
    Picture Decode(const std::function<void(int percent)>& progress = {});
    // Decodes every frame, as a viewer shows them (see PictureFrames); the
    // frames together hold no more pixels than the largest picture.
    PictureFrames Decode_Frames();

private:
    // Runs read, which decodes from the file: its failure, or a change to the
    // file meanwhile, is the picture's failure.
    void Read_Checked(const std::function<void()>& read);
    [[noreturn]] void Fail(const std::string& reason) const;

    struct Opened;
    std::unique_ptr<Opened> file_;
};

// The refusal of a picture larger than the working image: the form's words,
// then the size its header gives ("Wrong Image size: 5001 x 10, larger than
// 5000 x 5000").
std::string Too_Large_Text(long long width, long long height);

// Whether path is a regular file whose first bytes are those of a BMP, JPEG,
// PNG or GIF picture (whatever the rest holds).
bool Is_Picture_File(const std::filesystem::path& path);

// Decodes the picture at path; a picture larger than the working image is
// not decoded (TooLarge). beforeDecode, when set, sees the file once its size
// is known; progress is passed to Decode; wantTransparency to PictureFile.
// Throws as PictureFile does.
Picture Read_Picture(const std::filesystem::path& path,
                     const std::function<void(const PictureFile&)>& beforeDecode = {},
                     const std::function<void(int percent)>& progress = {},
                     bool wantTransparency = false);

// Decodes the picture whose bytes source gives (the fuzzers and tests);
// beforeDecode, when set, is called once the size is known and before the
// pixels are decoded. A picture wider or higher than maxSide is not decoded
// (TooLarge). Throws Failure with the reason, or std::bad_alloc.
Picture Decode_Picture(PictureSource& source, const std::function<void()>& beforeDecode = {},
                       long long maxSide = 5000, bool wantTransparency = false);

// Decodes every frame of the picture whose bytes source gives (the fuzzers
// and tests), as PictureFile::Decode_Frames; throws as Decode_Picture does.
PictureFrames Decode_Picture_Frames(PictureSource& source, bool wantTransparency = false);

// A test seam, never set by the programs: called once a picture's header has been read and before
// it is decoded, so that a test can change the file in between. Empty to remove.
void Set_Picture_Read_Hook(std::function<void()> hook);
