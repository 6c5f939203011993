// JPEG decoding through libjpeg, from memory, to opaque ARGB.
//
// libjpeg's errors leave through longjmp. The two functions that hold a
// setjmp (ReadJpegHeader, ReadJpegRows) keep no C++ objects of their own;
// every object that owns memory lives in DecodeJpeg, whose frame a jump never
// leaves.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/image.h"
#include "platform/image_decode.h"

namespace pf {

namespace {

struct JpegErrors {
    jpeg_error_mgr pub;  // first: libjpeg hands the callbacks a pointer to it
    std::jmp_buf jump;
    char cause[JMSG_LENGTH_MAX];
    // What the decoder has seen of the data so far, for the warnings below.
    bool headerRead;
    int dataEnds;                // times the data ran out (libjpeg then supplies an end marker)
    unsigned componentsInScans;  // bit per component that some scan has carried
};

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
};

// A progressive stream is decoded scan by scan, and a file of thousands of
// small scans would keep the decoder busy for minutes; real pictures have a
// few dozen at most.
constexpr int kMaxJpegScans = 1000;

JpegErrors& ErrorsOf(j_common_ptr cinfo) {
    return *reinterpret_cast<JpegErrors*>(cinfo->err);
}

void OnJpegError(j_common_ptr cinfo) {
    (*cinfo->err->format_message)(cinfo, ErrorsOf(cinfo).cause);
    std::longjmp(ErrorsOf(cinfo).jump, 1);
}

void SayTruncated(JpegErrors& errors) {
    std::snprintf(errors.cause, JMSG_LENGTH_MAX, "truncated JPEG data");
}

[[noreturn]] void Truncated(j_common_ptr cinfo) {
    SayTruncated(ErrorsOf(cinfo));
    std::longjmp(ErrorsOf(cinfo).jump, 1);
}

// libjpeg only warns when the data ends early. Running out inside a scan
// (before its last block: libjpeg fills the rest with grey) refuses the
// picture. Running out where the next marker should come makes libjpeg supply
// the end-of-image marker itself: that passes once, after the header, in a
// Huffman-coded picture (the arithmetic decoder reads past its data silently,
// so a cut scan cannot be told from a whole one there), and the picture is
// then checked for scans that never came (ReadJpegRows). Other warnings
// (corrupt data that libjpeg recovers from) pass, silently.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    JpegErrors& errors = ErrorsOf(cinfo);
    const int code = cinfo->err->msg_code;
    if (code == JWRN_HIT_MARKER) Truncated(cinfo);
    if (code == JWRN_JPEG_EOF) {
        const bool arithmetic = reinterpret_cast<j_decompress_ptr>(cinfo)->arith_code;
        if (!errors.headerRead || arithmetic || ++errors.dataEnds > 1) Truncated(cinfo);
        return;
    }
    cinfo->err->num_warnings++;
}

// True when every component got all its data: each in a scan of a sequential
// picture; every coefficient refined to its last bit in a progressive one.
bool AllScansArrived(const jpeg_decompress_struct& cinfo, unsigned componentsInScans) {
    if (!cinfo.progressive_mode) return componentsInScans == (1u << cinfo.num_components) - 1;
    for (int c = 0; c < cinfo.num_components; ++c) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (cinfo.coef_bits[c][k] != 0) return false;
        }
    }
    return true;
}

void OnJpegOutput(j_common_ptr) {}

// Called before each stretch of input is decoded, so it sees every scan.
void OnJpegProgress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    for (int i = 0; i < decompress->comps_in_scan; ++i) {
        const int index = decompress->cur_comp_info[i]->component_index;
        if (index >= 0 && index < 32) ErrorsOf(cinfo).componentsInScans |= 1u << index;
    }
    if (decompress->input_scan_number > kMaxJpegScans) {
        std::snprintf(ErrorsOf(cinfo).cause, JMSG_LENGTH_MAX, "too many JPEG scans (over %d)",
                      kMaxJpegScans);
        std::longjmp(ErrorsOf(cinfo).jump, 1);
    }
}

// Pixels come out as 8-bit B, G, R, 255 (A, R, G, B on big-endian machines):
// the bytes of our ARGB words.
constexpr J_COLOR_SPACE kArgbWords =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

bool ReadJpegHeader(JpegDecoder* decoder, const std::uint8_t* data, std::size_t size) {
    if (setjmp(decoder->errors.jump)) return false;
    jpeg_create_decompress(&decoder->cinfo);
    decoder->progress.progress_monitor = OnJpegProgress;
    decoder->cinfo.progress = &decoder->progress;  // after creation, which clears it
    jpeg_mem_src(&decoder->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decoder->cinfo, TRUE);
    decoder->errors.headerRead = true;
    decoder->cinfo.out_color_space = kArgbWords;
    return true;
}

bool ReadJpegRows(JpegDecoder* decoder, std::uint32_t* pixels, JDIMENSION width,
                  JDIMENSION height) {
    jpeg_decompress_struct& cinfo = decoder->cinfo;
    if (setjmp(decoder->errors.jump)) return false;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height ||
        cinfo.output_components != 4) {
        std::snprintf(decoder->errors.cause, JMSG_LENGTH_MAX, "unexpected JPEG output layout");
        return false;
    }
    while (cinfo.output_scanline < height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(pixels + std::size_t{cinfo.output_scanline} * width);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            SayTruncated(decoder->errors);
            return false;
        }
    }
    // A picture of several scans has been read to its end by now; one that
    // ended early lacks scans or refinements.
    if (decoder->errors.dataEnds > 0 &&
        !AllScansArrived(cinfo, decoder->errors.componentsInScans)) {
        SayTruncated(decoder->errors);
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

class JpegSession {
  public:
    JpegSession() {
        std::memset(&decoder, 0, sizeof decoder);
        decoder.cinfo.err = jpeg_std_error(&decoder.errors.pub);
        decoder.errors.pub.error_exit = OnJpegError;
        decoder.errors.pub.emit_message = OnJpegMessage;
        decoder.errors.pub.output_message = OnJpegOutput;
    }
    // Safe on a struct whose creation failed: libjpeg frees only what it made.
    ~JpegSession() { jpeg_destroy_decompress(&decoder.cinfo); }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;

    JpegDecoder decoder;
};

}  // namespace

std::optional<Pixmap> DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string& cause) {
    if (size == 0) {
        cause = "not a JPEG picture";
        return std::nullopt;
    }
    JpegSession session;
    JpegDecoder& decoder = session.decoder;
    if (!ReadJpegHeader(&decoder, data, size)) {
        cause = decoder.errors.cause;
        return std::nullopt;
    }
    const JDIMENSION width = decoder.cinfo.image_width;
    const JDIMENSION height = decoder.cinfo.image_height;
    cause = image_detail::SizeProblem(width, height);
    if (!cause.empty()) return std::nullopt;

    Pixmap pixmap;
    try {
        pixmap.surface = Surface(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
        return std::nullopt;
    }
    if (!ReadJpegRows(&decoder, pixmap.surface.pixels.data(), width, height)) {
        cause = decoder.errors.cause;
        return std::nullopt;
    }
    pixmap.hasAlpha = false;
    return pixmap;
}

}  // namespace pf
