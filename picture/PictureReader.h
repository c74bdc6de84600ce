#pragma once
// Reading a picture file: BMP, JPEG, PNG or GIF, told by its content whatever
// its name. The size is read from the header first, so that an oversized
// picture costs no decoding. The picture comes as stored, one for one: no
// orientation, gamma, colour profile or transparency applied (every pixel
// keeps its stored colour), a GIF's first frame. A picture that is not whole
// (its data ends early or is damaged, an index has no colour) is refused:
// no pixel comes from anywhere but the file.

#include "Picture.h"
#include "PictureSource.h"

#include <filesystem>
#include <functional>

// Decodes the picture whose bytes source gives; beforeDecode, when set, is
// called once the size is known and before the pixels are decoded. A picture
// wider or higher than maxSide is not decoded (TooLarge). Throws
// DecodeFailure with the reason, or std::bad_alloc when memory runs out.
Picture Decode_Picture(PictureSource& source, const std::function<void()>& beforeDecode = {},
                       long long maxSide = 5000);

// Decodes the picture at path. Only a regular file is opened (a named pipe, a
// device or a folder is refused without waiting on it), and everything is
// read through that one handle; a file that shrinks while it is read is
// refused. Throws PictureError naming the file, or std::bad_alloc.
Picture Read_Picture(const std::filesystem::path& path);

// Tests only: called once a picture has been checked and before it is decoded,
// so that a test can change the file in between. Empty to remove.
void Set_Picture_Read_Hook(std::function<void()> hook);
