// JPEG through libjpeg-turbo. The library goes on over damaged or missing data,
// filling in grey; whether a picture is whole is therefore decided here, from
// the library's own warning codes (every warning about the data refuses the
// picture, as libjpeg-turbo's strict mode does), from where the file ended,
// and from the components that its scans held.

#include "PictureDecoder.h"
#include "Refusal.h"
#include "WorkingImage.h"

#include <array>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The work of all scans together, counted in blocks decoded plus a fixed cost
// for each scan: at most a few times what the largest picture needs (three
// components at full resolution, 5000 x 5000, in a handful of scans each). A
// scan repeated over and over would otherwise cost minutes, however small the
// file.
constexpr std::uint64_t BlocksPerSide = (MaxImageSide + DCTSIZE - 1) / DCTSIZE;
constexpr std::uint64_t MaxScanWork = 16 * 3 * BlocksPerSide * BlocksPerSide;
constexpr std::uint64_t ScanOverhead = 4096;
constexpr char TooMuchScanWork[] =
    "its scans would cost more than any picture of at most 5000 x 5000 pixels";

// What stands in for the rest of a file that ends: the end-of-image marker, so
// that the library stops; whether the picture was whole is decided apart.
const JOCTET EndOfImage[2] = {0xFF, JPEG_EOI};

// Warnings about header details that do not touch the pixels.
bool Harmless(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC;
}

// The most bytes handed to the library at a time. With a buffer of 512 bytes
// or more per block of an MCU, libjpeg-turbo decodes Huffman codes on a fast
// path that turns an invalid code into 0 without a warning; below that, every
// MCU goes through the path that warns.
constexpr std::size_t MaxHandOver = 511;

struct JpegState {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf jump{};
    PictureSource* file = nullptr;
    bool hitEnd = false;  // the decoder asked for bytes past the end of the file
    bool created = false;
    std::array<bool, MAX_COMPONENTS> scanned{};  // each component met in a scan
    std::uint64_t scanWork = 0;                  // blocks of the scans met so far
    bool tooMuchWork = false;
};

JpegState& State_Of(j_common_ptr info)
{
    return *static_cast<JpegState*>(info->client_data);
}

[[noreturn]] void On_Error(j_common_ptr info)
{
    std::longjmp(State_Of(info).jump, 1);
}

void On_Message(j_common_ptr info, int level)
{
    // A warning that means the pixels are not all the file's stops the decode,
    // as libjpeg-turbo's own strict mode does. Nothing is ever printed.
    if (level < 0 && !Harmless(info->err->msg_code))
        info->err->error_exit(info);
}

void Silent(j_common_ptr) {}

void Source_Init(j_decompress_ptr) {}
void Source_Term(j_decompress_ptr) {}

boolean Source_Fill(j_decompress_ptr info)
{
    JpegState& state = State_Of(reinterpret_cast<j_common_ptr>(info));
    std::size_t count = MaxHandOver;
    const std::uint8_t* bytes = state.file->Peek(count);
    if (!bytes) {
        if (state.file->Failed())
            info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
        state.hitEnd = true;
        info->src->next_input_byte = EndOfImage;
        info->src->bytes_in_buffer = sizeof EndOfImage;
        return TRUE;
    }
    state.file->Skip(count);
    info->src->next_input_byte = bytes;
    info->src->bytes_in_buffer = count;
    return TRUE;
}

void Source_Skip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    if (std::size_t(count) <= source.bytes_in_buffer) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= std::size_t(count);
        return;
    }
    State_Of(reinterpret_cast<j_common_ptr>(info))
        .file->Skip(std::uint64_t(count) - source.bytes_in_buffer);
    source.bytes_in_buffer = 0;
}

// The coding process of a start-of-frame marker that the library refuses.
const char* Unsupported_Process(int marker)
{
    switch (marker) {
    case 0xC3:  // lossless, Huffman
    case 0xCB:  // lossless, arithmetic
        return "lossless";
    default:  // 0xC5-0xC7, 0xCD-0xCF: differential (hierarchical) processes
        return "hierarchical";
    }
}

void Note_Scan(JpegState& state)
{
    state.scanWork += ScanOverhead;
    for (int i = 0; i < state.info.comps_in_scan; ++i) {
        const jpeg_component_info& component = *state.info.cur_comp_info[i];
        state.scanned[std::size_t(component.component_index)] = true;
        state.scanWork += std::uint64_t(component.width_in_blocks) * component.height_in_blocks;
    }
}

// The steps that call the library, each behind its own setjmp, with no object
// that needs destroying in between. Each returns false when the library failed.

bool Read_Header(JpegState& state)
{
    if (setjmp(state.jump))
        return false;
    jpeg_read_header(&state.info, TRUE);
    Note_Scan(state);
    return true;
}

// Multi-scan files (progressive, or components in scans of their own) are
// read scan by scan until the end of the image, so that each scan is seen.
bool Read_All_Scans(JpegState& state)
{
    if (setjmp(state.jump))
        return false;
    state.info.buffered_image = TRUE;
    jpeg_start_decompress(&state.info);
    for (;;) {
        const int result = jpeg_consume_input(&state.info);
        if (result == JPEG_REACHED_EOI)
            return true;
        if (result == JPEG_SUSPENDED)
            return false;
        if (result == JPEG_REACHED_SOS) {
            Note_Scan(state);
            if (state.scanWork > MaxScanWork) {
                state.tooMuchWork = true;
                return false;
            }
        }
    }
}

// Every component has been in a scan: the library would show one that never
// was as grey. A progressive file may stop before refining every coefficient
// to its last bit (its encoder's choice), and a scan missing from the middle
// of a progression is a warning of the library's.
bool Scans_Complete(const JpegState& state)
{
    for (int c = 0; c < state.info.num_components; ++c)
        if (!state.scanned[std::size_t(c)])
            return false;
    return true;
}

// Reads the output rows one by one: straight into the target as BGRX, or
// for CMYK through one row that is converted as it comes.
bool Read_Rows(JpegState& state, bool multiScan, PixelRows& rows, JSAMPROW cmykRow)
{
    if (setjmp(state.jump))
        return false;
    jpeg_decompress_struct& info = state.info;
    if (multiScan)
        jpeg_start_output(&info, info.input_scan_number);
    else
        jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        std::uint32_t* row = rows.Row(info.output_scanline);
        JSAMPROW target = cmykRow ? cmykRow : reinterpret_cast<JSAMPROW>(row);
        jpeg_read_scanlines(&info, &target, 1);
        if (!cmykRow)
            continue;
        // Adobe's inverted CMYK: each channel scaled by K, rounded to the
        // nearest as the field's readers do (a product over 255 is never
        // half-way between two values).
        const JSAMPLE* in = cmykRow;
        for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4) {
            const unsigned k = in[3];
            row[x] = (((k * in[0] + 127) / 255) << 16) | (((k * in[1] + 127) / 255) << 8) |
                     ((k * in[2] + 127) / 255);
        }
    }
    if (multiScan)
        jpeg_finish_output(&info);
    jpeg_finish_decompress(&info);
    return true;
}

class JpegDecoder : public PictureDecoder {
public:
    explicit JpegDecoder(PictureSource& file)
    {
        state_.file = &file;
        state_.info.err = jpeg_std_error(&state_.errors);
        state_.errors.error_exit = On_Error;
        state_.errors.emit_message = On_Message;
        state_.errors.output_message = Silent;
        state_.info.client_data = &state_;
        if (setjmp(state_.jump))
            throw std::bad_alloc();  // only its memory can fail here
        jpeg_create_decompress(&state_.info);
        state_.created = true;
        state_.source.init_source = Source_Init;
        state_.source.fill_input_buffer = Source_Fill;
        state_.source.skip_input_data = Source_Skip;
        state_.source.resync_to_restart = jpeg_resync_to_restart;
        state_.source.term_source = Source_Term;
        state_.info.src = &state_.source;
    }

    ~JpegDecoder() override
    {
        if (state_.created)
            jpeg_destroy_decompress(&state_.info);
    }

    PictureSize Read_Size() override
    {
        if (!Read_Header(state_))
            Fail();
        return {state_.info.image_width, state_.info.image_height};
    }

    bool Streams() const override { return true; }
    std::optional<bool> Alphas_Before_Decoding() const override { return false; }

    void Decode(PixelRows& rows) override
    {
        jpeg_decompress_struct& info = state_.info;
        switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            info.out_color_space = JCS_EXT_BGRX;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            info.out_color_space = JCS_CMYK;
            break;
        default:
            throw Failure("its colours are of a kind that is not supported");
        }
        const bool multiScan = jpeg_has_multiple_scans(&info);
        if (multiScan) {
            if (!Read_All_Scans(state_)) {
                if (state_.tooMuchWork)
                    throw Failure(TooMuchScanWork);
                Fail();
            }
            if (!Scans_Complete(state_))
                Fail();
        }
        std::vector<JSAMPLE> cmykRow;
        if (info.out_color_space == JCS_CMYK)
            cmykRow.resize(std::size_t(info.image_width) * 4);
        if (!Read_Rows(state_, multiScan, rows, cmykRow.empty() ? nullptr : cmykRow.data()))
            Fail();
        // A file whose end the decoder reached before its end marker cannot
        // be told whole where arithmetic coding reads zeros past the end of a
        // scan without a warning, or where a progression may stop after any
        // scan and the later ones could be missing.
        if ((info.arith_code || info.progressive_mode) && state_.hitEnd)
            Fail();
    }

private:
    // Why the picture is refused: a failed read, a kind of JPEG that the
    // library does not decode, the file's end reached before the picture was
    // whole, or anything else.
    [[noreturn]] void Fail()
    {
        const jpeg_error_mgr& errors = state_.errors;
        if (!state_.file->Failed()) {
            if (errors.msg_code == JERR_BAD_PRECISION)
                throw Failure("it is a " + std::to_string(errors.msg_parm.i[0]) +
                              "-bit JPEG, which is not supported");
            if (errors.msg_code == JERR_SOF_UNSUPPORTED)
                throw Failure(std::string("it is a ") + Unsupported_Process(errors.msg_parm.i[0]) +
                              " JPEG, which is not supported");
            // A height of 0 in the frame's header: the height comes in a DNL
            // marker after the first scan, which libjpeg does not read.
            if (errors.msg_code == JERR_EMPTY_IMAGE && state_.info.image_height == 0 &&
                state_.info.image_width > 0)
                throw Failure("its height is given by a DNL marker, which is not supported");
        }
        Refuse(*state_.file, errors.msg_code == JERR_OUT_OF_MEMORY, state_.hitEnd);
    }

    JpegState state_;
};

}  // namespace

std::unique_ptr<PictureDecoder> Make_Jpeg_Decoder(PictureSource& source)
{
    return std::make_unique<JpegDecoder>(source);
}
