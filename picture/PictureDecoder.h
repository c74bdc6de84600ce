#pragma once
// One decoder per kind of picture, over the picture's bytes: the size from the
// header first, so that an oversized picture costs no decoding, then the
// pixels straight into the caller's rows. Each refuses, with Failure, a
// picture that it cannot give whole: every pixel from the file, none made up.

#include "PictureSource.h"
#include "PixelRows.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

struct PictureSize {
    long long Width = 0;
    long long Height = 0;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;

    // Before Read_Size: the picture's own transparency is wanted. Where the
    // file marks pixels transparent, Decode then puts each pixel's alpha
    // (0 transparent to 255 opaque) in the top byte of its word.
    void Want_Transparency() { wantTransparency_ = true; }
    // After Decode: whether the words' top bytes are the pixels' alphas (the
    // file marks transparency, and it was wanted).
    virtual bool Transparency_Decoded() const { return false; }
    // After Read_Size: whether Decode will put alphas in the words' top
    // bytes, where the header tells (a PNG's alpha channel or tRNS; never a
    // JPEG's); nullopt where only decoding tells.
    virtual std::optional<bool> Alphas_Before_Decoding() const { return std::nullopt; }

    // Reads the header and returns the picture's size.
    virtual PictureSize Read_Size() = 0;

    // After Read_Size: whether Decode streams its rows (see PixelRows).
    virtual bool Streams() const = 0;
    // After Read_Size: whether it streams them from the top down.
    virtual bool Streams_From_The_Top() const { return Streams(); }

    // After Read_Size: writes every pixel into rows, which start zeroed.
    virtual void Decode(PixelRows& rows) = 0;

    // After Decode, for a picture of several frames (an animated GIF): moves
    // to the next frame, false when there is none; a still picture has one.
    virtual bool Next_Frame() { return false; }
    // After Next_Frame: rows hold the frame shown before, which this one
    // replaces as a viewer shows it (what is left of the frame before, the
    // new frame's pixels over it). Its pixels' alphas as Decode gives them.
    virtual void Decode_Frame(PixelRows& rows) { Decode(rows); }
    // After Read_Size: whether the file holds frames that Next_Frame does
    // not give (an animated PNG's, of which only the still image is read).
    virtual bool Frames_Not_Read() const { return false; }

protected:
    bool wantTransparency_ = false;
};

std::unique_ptr<PictureDecoder> Make_Bmp_Decoder(PictureSource& source);
std::unique_ptr<PictureDecoder> Make_Gif_Decoder(PictureSource& source);
std::unique_ptr<PictureDecoder> Make_Jpeg_Decoder(PictureSource& source);
std::unique_ptr<PictureDecoder> Make_Png_Decoder(PictureSource& source);
