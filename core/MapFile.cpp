#include "MapFile.h"

#include "NumberText.h"

#include "InputFile.h"
#include "PathText.h"
#include "FileIdentity.h"
#include "MapRowEncoder.h"
#include "ReplacingFile.h"
#include "ColourCodecs.h"
#include "WorkingImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int HeaderBytes = 4;
constexpr int BandRows = 64;    // rows encoded or decoded per pass over the columns
constexpr int BlockRows = 256;  // rows encoded per write

void Put_Word(std::uint8_t* bytes, std::uint16_t word)
{
    bytes[0] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
}

[[noreturn]] void Fail(const char* verb, const fs::path& path, const std::string& reason)
{
    throw FileError(std::string(verb) + " map file", path, reason);
}

// Encodes rows [y0, y1) of the working image against TranspColor into bytes
// (which start at row y0) through the same row encoder as a picture's pixels:
// each band of rows is first expanded to the colours the display shows, which
// pack back to exactly their cells. Bands keep the transpose from columns to
// rows in cache.
void Encode_Cell_Rows(std::uint8_t* bytes, int width, int y0, int y1)
{
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 2;
    std::vector<std::uint32_t> band(std::size_t(width) * BandRows);
    for (int b0 = y0; b0 < y1; b0 += BandRows) {
        const int b1 = std::min(b0 + BandRows, y1);
        for (int x = 0; x < width; ++x) {
            const std::uint16_t* column = PixArray[x];
            for (int y = b0; y < b1; ++y)
                band[std::size_t(y - b0) * width + x] = rgb565_to_xrgb32(column[y]);
        }
        for (int y = b0; y < b1; ++y)
            Encode_Pixel_Row(bytes + (y - y0) * rowBytes, band.data() + std::size_t(y - b0) * width,
                             width, TranspColor);
    }
}

// Encodes rows [y0, y1) of the cells that the canvas's pixels pack to, against
// key, into bytes (which start at row y0).
void Encode_Canvas_Rows(std::uint8_t* bytes, const XrgbCanvas& canvas, int width, int y0, int y1,
                        MapKey key)
{
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 2;
    for (int y = y0; y < y1; ++y)
        Encode_Pixel_Row(bytes + (y - y0) * rowBytes, canvas.pixels + y * canvas.wordsPerLine,
                         width, key);
}

// Decodes file-order pixel bytes into the working image and, where the canvas
// has pixels, paints each cell's expansion in the same pass, in bands of rows.
void Decode_Rows(const std::uint8_t* bytes, int width, int height, const XrgbCanvas& canvas)
{
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 2;
    for (int b0 = 0; b0 < height; b0 += BandRows) {
        const int b1 = std::min(b0 + BandRows, height);
        for (int x = 0; x < width; ++x) {
            std::uint16_t* column = PixArray[x];
            const std::uint8_t* in = bytes + b0 * rowBytes + x * 2;
            if (canvas.pixels) {
                std::uint32_t* out = canvas.pixels + b0 * canvas.wordsPerLine + x;
                for (int y = b0; y < b1; ++y, in += rowBytes, out += canvas.wordsPerLine) {
                    column[y] = argb1555_to_rgb565(Map_Word(in));
                    *out = rgb565_to_xrgb32(column[y]);
                }
            } else {
                for (int y = b0; y < b1; ++y, in += rowBytes)
                    column[y] = argb1555_to_rgb565(Map_Word(in));
            }
        }
    }
}

std::function<void()>& Map_Read_Hook()
{
    static std::function<void()> hook;
    return hook;
}

std::string Size_Text(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

using RowEncoder = std::function<void(std::uint8_t* bytes, int y0, int y1)>;

// The map's temporary with its header written, once the size and the name
// have passed their checks.
std::unique_ptr<ReplacingFile> Open_Map(const fs::path& path, std::uint16_t width,
                                        std::uint16_t height, const fs::path& picture)
{
    if (width > MaxImageSide || height > MaxImageSide)
        Fail("write", path,
             "the image size " + Size_Text(width, height) + " exceeds " +
                 Size_Text(MaxImageSide, MaxImageSide));
    if (!picture.empty() && Same_File(picture, path))
        Fail("write", path, "the map would replace the picture it is made from");

    auto MapFile = std::make_unique<ReplacingFile>();  // the one file of each transfer
    if (!MapFile->Open(path))
        Fail("write", path, MapFile->Error());

    std::uint8_t header[HeaderBytes];
    Put_Word(header, width);
    Put_Word(header + 2, height);
    if (!MapFile->Reserve(HeaderBytes + std::uint64_t(width) * height * 2) ||
        !MapFile->Write(header, HeaderBytes))
        Fail("write", path, MapFile->Error());
    return MapFile;
}

// Writes the header and the rows that encode gives, block by block, to the
// map's temporary; the checks and the file are the same whatever the rows are.
std::unique_ptr<ReplacingFile> Stage_Rows(const fs::path& path, std::uint16_t width,
                                          std::uint16_t height, const fs::path& picture,
                                          const RowEncoder& encode)
{
    std::unique_ptr<ReplacingFile> MapFile = Open_Map(path, width, height, picture);
    const std::size_t rowBytes = std::size_t(width) * 2;
    std::vector<std::uint8_t> block(rowBytes * std::size_t(std::min(int(height), BlockRows)));
    for (int y0 = 0; width > 0 && y0 < height; y0 += BlockRows) {
        const int y1 = std::min(y0 + BlockRows, int(height));
        encode(block.data(), y0, y1);
        if (!MapFile->Write(block.data(), rowBytes * std::size_t(y1 - y0)))
            Fail("write", path, MapFile->Error());
    }
    return MapFile;
}

// All the pixel bytes of a map.
std::vector<std::uint8_t> Encoded_Pixels(std::uint16_t width, std::uint16_t height,
                                         const RowEncoder& encode)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * 2 * height);
    if (!bytes.empty())
        encode(bytes.data(), 0, height);
    return bytes;
}

}  // namespace

std::unique_ptr<ReplacingFile> Stage_Map(const fs::path& path, std::uint16_t width,
                                         std::uint16_t height, const fs::path& picture)
{
    return Stage_Rows(path, width, height, picture, [&](std::uint8_t* bytes, int y0, int y1) {
        Encode_Cell_Rows(bytes, width, y0, y1);
    });
}

MapRowWriter::MapRowWriter(const fs::path& path, std::uint16_t width, std::uint16_t height,
                           MapKey key, const fs::path& picture)
    : path_(path), width_(width), height_(height), key_(key),
      file_(Open_Map(path, width, height, picture)),
      block_(std::size_t(width) * 2 * std::size_t(std::min(int(height), BlockRows)))
{
}

MapRowWriter::~MapRowWriter() = default;

void MapRowWriter::Put_Row(int y, const std::uint32_t* pixels)
{
    if (y / BlockRows != blockIndex_)
        Write_Block();
    blockIndex_ = y / BlockRows;
    Encode_Pixel_Row(block_.data() + std::size_t(y % BlockRows) * width_ * 2, pixels, width_, key_);
    ++rowsPut_;
}

void MapRowWriter::Write_Block()
{
    if (blockIndex_ < 0 || failed_)
        return;
    const std::size_t rowBytes = std::size_t(width_) * 2;
    const int first = blockIndex_ * BlockRows, last = std::min(first + BlockRows, int(height_));
    // Counted in the words written, so the count is the map's own.
    const std::size_t words = std::size_t(width_) * std::size_t(last - first);
    for (std::size_t at = 0; at < words; ++at)
        transparent_ += (block_[at * 2 + 1] & 0x80) == 0;
    failed_ = !file_->Write_At(HeaderBytes + std::uint64_t(first) * rowBytes, block_.data(),
                               rowBytes * std::size_t(last - first));
}

std::unique_ptr<ReplacingFile> MapRowWriter::Finish()
{
    Write_Block();
    blockIndex_ = -1;
    if (failed_)
        Fail("write", path_, file_->Error());
    if (rowsPut_ != height_)
        Fail("write", path_, "not every row of the picture was written");
    return std::move(file_);
}

void Write_Map(const fs::path& path, std::uint16_t width, std::uint16_t height,
               const fs::path& picture)
{
    const std::unique_ptr<ReplacingFile> MapFile = Stage_Map(path, width, height, picture);
    if (!MapFile->Commit())
        Fail("write", path, MapFile->Error());
}

void Set_Map_Read_Hook(std::function<void()> hook)
{
    Map_Read_Hook() = std::move(hook);
}

MapContent Read_Map_Content(const fs::path& path)
{
    InputFile MapFile;  // the one file of each transfer, opened and closed here
    if (!MapFile.Open(path, "map file"))
        Fail("read", path, MapFile.Error());

    std::uint8_t header[HeaderBytes];
    const std::ptrdiff_t headerRead = MapFile.Read(header, HeaderBytes);
    if (headerRead < 0)
        Fail("read", path, MapFile.Error());
    if (headerRead != HeaderBytes)
        Fail("read", path,
             "the file holds " + Counted(std::size_t(headerRead), "byte") +
                 ", shorter than the 4-byte header");

    MapContent map;
    map.Width = Map_Word(header);
    map.Height = Map_Word(header + 2);
    if (map.Width > MaxImageSide || map.Height > MaxImageSide)
        Fail("read", path,
             "the map size " + Size_Text(map.Width, map.Height) + " exceeds " +
                 Size_Text(MaxImageSide, MaxImageSide));

    const std::size_t count = std::size_t(map.Width) * map.Height;
    const std::uintmax_t needed = HeaderBytes + std::uintmax_t(count) * 2;
    if (MapFile.Size() < needed)
        Fail("read", path,
             "the file holds " + Counted(std::size_t(MapFile.Size()), "byte") + ", but a " +
                 Size_Text(map.Width, map.Height) + " map needs " + std::to_string(needed));
    if (Map_Read_Hook())
        Map_Read_Hook()();

    // Every pixel is read before anything changes, so that a file that shrinks
    // or fails while it is read leaves the working image as it was.
    map.PixelBytes.reset(new std::uint8_t[count * 2]);  // every byte is read into
    const std::ptrdiff_t read = MapFile.Read(map.PixelBytes.get(), count * 2);
    if (read < 0)
        Fail("read", path, MapFile.Error());
    if (std::size_t(read) != count * 2)
        Fail("read", path, "the file ended while it was read");
    // Rewritten in place meanwhile, the bytes read could mix two maps.
    if (MapFile.Changed())
        Fail("read", path, "the file changed while it was read");
    return map;
}

std::optional<std::uint16_t> Last_Transparent_Pixel(const MapContent& map)
{
    for (std::size_t i = map.Count(); i-- > 0;)
        if (argb1555_is_transparent(map.Pixel(i)))
            return map.Pixel(i);
    return std::nullopt;
}

std::vector<std::uint8_t> Map_Pixel_Bytes(const XrgbCanvas& pixels, std::uint16_t width,
                                          std::uint16_t height, MapKey key)
{
    return Encoded_Pixels(width, height, [&](std::uint8_t* bytes, int y0, int y1) {
        Encode_Canvas_Rows(bytes, pixels, width, y0, y1, key);
    });
}

std::size_t Transparent_Pixel_Count(const MapContent& map)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < map.Count(); ++i)
        count += argb1555_is_transparent(map.Pixel(i));
    return count;
}

std::size_t Read_Map(const fs::path& path, const MapHeaderHandler& onHeader)
{
    const MapContent map = Read_Map_Content(path);
    const XrgbCanvas canvas = onHeader ? onHeader(map.Width, map.Height) : XrgbCanvas{};
    Decode_Rows(map.PixelBytes.get(), map.Width, map.Height, canvas);
    if (const auto pixel = Last_Transparent_Pixel(map))
        TranspColor = argb1555_to_rgb565(*pixel);  // the last transparent pixel's colour is the key
    return Transparent_Pixel_Count(map);
}
