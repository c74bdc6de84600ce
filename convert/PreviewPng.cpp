#include "PreviewPng.h"

#include <csetjmp>
#include <new>

#include <png.h>

namespace {

// The bytes as libpng hands them over. Memory running out is told to libpng
// as its own error, so that no exception crosses its C frames and the write
// struct is still destroyed.
void Append(png_structp png, png_bytep data, png_size_t count)
{
    auto& out = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool outOfMemory = false;
    try {
        out.insert(out.end(), data, data + count);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory)
        png_error(png, "out of memory");
}

void No_Flush(png_structp) {}

void On_Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void On_Warning(png_structp, png_const_charp) {}

// The only failure left once the arguments are right is memory. Like every
// function that calls setjmp here, it neither throws nor holds an object to
// destroy.
bool Write(png_structp png, png_infop info, const std::vector<std::uint8_t>& rgba, int width,
           int height, std::vector<std::uint8_t>& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, Append, No_Flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + std::size_t(y) * std::size_t(width) * 4);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> Encode_Rgba_Png(const std::vector<std::uint8_t>& rgba, int width,
                                          int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, On_Error, On_Warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint8_t> out;
    const bool written = info && Write(png, info, rgba, width, height, out);
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::bad_alloc();
    return out;
}
