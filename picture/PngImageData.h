#pragma once
// A second look at a PNG's image data, for the files where libpng cannot
// see the whole of it: libpng takes at most one more IDAT chunk once the last
// row is done, so an Adler-32 split over several short chunks after it would
// go unchecked. This walks the chunks from the start and inflates every
// IDAT's data in turn, as pngcheck does.

#include "PictureSource.h"

// Refuses the picture (Failure) unless the IDAT chunks hold one zlib stream
// that ends, checksum and all, with the last of their data. Only chunk
// lengths and types are read here; libpng has checked every CRC.
void Check_Png_Image_Data(PictureSource& file);
