// picture_corpus FOLDER: writes the pictures that every build of the converter
// must turn into the same maps (or refuse for the same reason) into FOLDER:
// the decoder tests' hand-written files, JPEGs of every coding process whole
// and cut, PNGs of every colour type and depth from libpng's own encoder
// (interlaced, colour-keyed, 16-bit), BMPs, a GIF of two frames, oversized
// headers and two large pictures.

#include "HandWrittenPictures.h"
#include "PictureFixtures.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path folder;

void Write(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + (folder / name).string());
}

// The same bytes on every run: a fixed linear congruential sequence.
Bytes Noise(std::size_t count, std::uint32_t seed)
{
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = std::uint8_t(seed >> 24);
    }
    return bytes;
}

// A PNG from libpng's encoder: width x height samples of noise in the given
// colour type and depth, optionally interlaced, with a palette or a colour key.
void Write_Png(const std::string& name, int width, int height, int colourType, int bitDepth,
               bool adam7, bool keyed)
{
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!file || !png || !info || setjmp(png_jmpbuf(png)))
        throw std::runtime_error("cannot write " + name);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 adam7 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int channels = colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : colourType == PNG_COLOR_TYPE_RGBA       ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    const int entries = 1 << std::min(bitDepth, 8);
    Bytes samples = Noise(std::size_t(width) * std::size_t(height) * std::size_t(channels) * 2,
                          std::uint32_t(colourType * 100 + bitDepth));
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        const Bytes colours = Noise(std::size_t(entries) * 3, 7);
        png_set_PLTE(png, info, reinterpret_cast<const png_color*>(colours.data()), entries);
        if (keyed) {
            const Bytes alpha = Noise(std::size_t(entries), 9);
            png_set_tRNS(png, info, alpha.data(), entries, nullptr);
        }
    } else if (keyed) {
        // The key names the first pixel's colour, so that the key is met.
        png_color_16 key{};
        const int mask = (1 << bitDepth) - 1;
        const auto sample = [&](int i) {
            return png_uint_16(bitDepth == 16 ? (samples[2 * i] << 8 | samples[2 * i + 1])
                                              : samples[std::size_t(i)] & mask);
        };
        key.gray = sample(0);
        key.red = sample(0), key.green = sample(1), key.blue = sample(2);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (bitDepth < 8)
        png_set_packing(png);
    const std::size_t rowBytes =
        std::size_t(width) * std::size_t(channels) * (bitDepth == 16 ? 2 : 1);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        png_bytep row = samples.data() + std::size_t(y) * rowBytes;
        if (bitDepth < 8 || colourType == PNG_COLOR_TYPE_PALETTE)
            for (std::size_t x = 0; x < rowBytes; ++x)
                row[x] &= std::uint8_t(entries - 1);
        rows[std::size_t(y)] = row;
    }
    if (bitDepth != 16 && colourType != PNG_COLOR_TYPE_PALETTE && bitDepth == 8 && keyed) {
        // Several pixels with the key's colour: the first column repeats pixel 0.
        for (int y = 0; y < height; ++y)
            std::copy(samples.begin(), samples.begin() + channels, rows[std::size_t(y)]);
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + name);
}

// A 24- or 32-bit BMP of noise, rows padded to four bytes.
Bytes Noise_Bmp(int width, int height, int bits)
{
    const std::size_t row = (std::size_t(width) * std::size_t(bits) / 8 + 3) / 4 * 4;
    return Bmp_File(Bmp_Info(width, height, bits), {},
                    Noise(row * std::size_t(height), std::uint32_t(bits)));
}

std::string Extension(const std::string& name)
{
    for (const char* kind : {"Png", "Gif", "Bmp"})
        if (name.rfind(kind, 0) == 0)
            return kind == std::string("Png")   ? ".png"
                   : kind == std::string("Gif") ? ".gif"
                                                : ".bmp";
    return ".png";
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: picture_corpus FOLDER\n", stderr);
        return 2;
    }
    folder = argv[1];
    fs::create_directories(folder);

    for (const HandWrittenPicture& picture : Hand_Written_Pictures())
        Write(picture.name + Extension(picture.name), picture.file);

    const struct {
        const char* name;
        JpegProcess process;
    } jpegs[] = {{"baseline", JpegProcess::Baseline},
                 {"restarts", JpegProcess::Restarts},
                 {"scan-per-component", JpegProcess::ScanPerComponent},
                 {"progressive", JpegProcess::Progressive},
                 {"arithmetic", JpegProcess::Arithmetic}};
    for (const auto& jpeg : jpegs) {
        const Bytes whole = Jpeg_File(jpeg.process, 67, 45);
        Write("jpeg-" + std::string(jpeg.name) + ".jpg", whole);
        Write("jpeg-" + std::string(jpeg.name) + "-no-end-marker.jpg",
              Bytes(whole.begin(), whole.end() - 2));
        Write("jpeg-" + std::string(jpeg.name) + "-cut-in-half.jpg",
              Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    }

    const struct {
        const char* name;
        int colourType, bitDepth;
    } pngs[] = {{"grey1", 0, 1},    {"grey2", 0, 2},       {"grey4", 0, 4},
                {"grey8", 0, 8},    {"grey16", 0, 16},     {"rgb8", 2, 8},
                {"rgb16", 2, 16},   {"palette1", 3, 1},    {"palette4", 3, 4},
                {"palette8", 3, 8}, {"grey-alpha8", 4, 8}, {"grey-alpha16", 4, 16},
                {"rgba8", 6, 8},    {"rgba16", 6, 16}};
    for (const auto& png : pngs)
        for (const bool adam7 : {false, true})
            for (const bool keyed : {false, true}) {
                if (keyed && (png.colourType & 4))
                    continue;  // an alpha channel takes no colour key
                Write_Png(std::string("png-") + png.name + (adam7 ? "-adam7" : "") +
                              (keyed ? "-keyed" : "") + ".png",
                          37, 23, png.colourType, png.bitDepth, adam7, keyed);
            }

    Write("bmp-24.bmp", Noise_Bmp(37, 23, 24));
    Write("bmp-32.bmp", Noise_Bmp(37, 23, 32));

    // A GIF of two frames: the first is the picture, the second covers it.
    const Bytes table = {255, 0, 0, 0, 0, 255};
    Bytes gif = Gif_File(3, 1, table, 2, {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {5, 3}});
    const Bytes second = Gif_File(3, 1, table, 2, {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {5, 3}});
    gif.pop_back();  // the trailer
    // The second file's frame: after its header (13 bytes) and its table.
    gif.insert(gif.end(), second.begin() + 13 + std::ptrdiff_t(table.size()), second.end());
    Write("gif-two-frames.gif", gif);

    Write("oversized.bmp", Bmp_File(Bmp_Info(5001, 1, 24), {}, {}));
    Write("oversized.png", Png_File(1, 5001, 8, 0, {}));
    Write("oversized.gif", Gif_File(5001, 1, {0, 0, 0, 1, 1, 1}, 2, {}));

    Write_Png("large-png.png", 1201, 1003, PNG_COLOR_TYPE_RGB, 8, false, false);
    Write("large-jpeg.jpg", Jpeg_File(JpegProcess::Baseline, 1201, 1003));
    Write("large-bmp.bmp", Noise_Bmp(1201, 1003, 24));
    return 0;
}
