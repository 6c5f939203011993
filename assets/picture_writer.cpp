// PNG through libpng, JPEG through libjpeg-turbo, both into memory.
//
// Both libraries report errors by longjmp. Every C++ object (buffers, the
// output vector, the message) is created before setjmp and outlives it, and
// the code between setjmp and the library calls creates none, so the jump
// skips no destructor; the caller then frees the library state and throws.
#include "assets/picture_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

// After <cstdio>: jpeglib.h needs FILE.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace assets {
namespace {

using Type = PngOptions::Type;

// Runs before any encoding so libpng and libjpeg never see a zero size or a short pixel buffer;
// `what` prefixes the message, e.g. "PNG: the picture is empty (0 x 5)".
void CheckPicture(const pf::Surface& picture, const char* what) {
    if (picture.width <= 0 || picture.height <= 0)
        throw std::runtime_error(std::string(what) + ": the picture is empty (" +
                                 std::to_string(picture.width) + " x " +
                                 std::to_string(picture.height) + ")");
    if (picture.pixels.size() !=
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        throw std::runtime_error(std::string(what) +
                                 ": the picture's pixel count does not match its size");
}

// The packing keeps red in bits 16–23, green in 8–15 and blue in 0–7.
std::uint32_t Red(std::uint32_t p) {
    return (p >> 16) & 0xFFu;
}
std::uint32_t Green(std::uint32_t p) {
    return (p >> 8) & 0xFFu;
}
std::uint32_t Blue(std::uint32_t p) {
    return p & 0xFFu;
}

// Luma of an 8-bit RGB triple (BT.601 weights); exact for R = G = B.
std::uint32_t Grey(std::uint32_t p) {
    // The weights sum to 1000 and the +500 rounds to nearest: pure red 255 gives (76245 + 500) /
    // 1000 = 76.
    return (299 * Red(p) + 587 * Green(p) + 114 * Blue(p) + 500) / 1000;
}

// --- PNG ---------------------------------------------------------------------

struct PngJob {
    // Filled by the caller before any libpng call.
    int width = 0, height = 0;
    // libpng constants chosen by EncodePng from PngOptions.
    int colorType = 0, bitDepth = 0, interlace = 0;
    // Used only for the palette type, one entry per distinct colour.
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // empty: no tRNS chunk
    // Points into EncodePng's row buffer, which must outlive RunPng.
    std::vector<png_bytep> rows;
    // Filled while writing.
    Bytes* out = nullptr;
    // A plain array, so PngError fills it without creating a C++ object that the longjmp would
    // skip.
    char message[256] = {};
};

// The pointer is the job that RunPng hands to png_create_write_struct as the error pointer.
PngJob* JobOf(png_structp png) {
    return static_cast<PngJob*>(png_get_error_ptr(png));
}

// Never returns: it saves the text and jumps back to the setjmp in RunPng.
void PngError(png_structp png, png_const_charp message) {
    PngJob* job = JobOf(png);
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Warnings are dropped and writing goes on.
void PngWarning(png_structp, png_const_charp) {}

// Appends each compressed piece to the caller's output vector.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        job->out->insert(job->out->end(), data, data + length);
    } catch (...) {
        ok = false;
    }
    // png_error is raised only after the catch block has ended, so the longjmp never leaves from
    // inside an exception handler.
    if (!ok) png_error(png, "out of memory");
}

// Nothing to flush, as all output goes to memory.
void PngFlush(png_structp) {}

// Runs libpng on a prepared job; returns false with job.message set on error.
// Creates no C++ object with a destructor, so the longjmp is safe here.
bool RunPng(PngJob& job) {
    // The job doubles as the error pointer so PngError can reach its message buffer.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    if (!png) {
        std::snprintf(job.message, sizeof job.message, "cannot create the PNG writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        // Only the write struct exists yet, so it is freed alone.
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(job.message, sizeof job.message, "cannot create the PNG info");
        return false;
    }
    // A nonzero return means PngError jumped here; both structs are freed and the message is
    // already set.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &job, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width),
                 static_cast<png_uint_32>(job.height), job.bitDepth, job.colorType, job.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE only for palette pictures, and tRNS only when some entry is translucent.
    if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, job.palette.data(), static_cast<int>(job.palette.size()));
        if (!job.paletteAlpha.empty())
            png_set_tRNS(png, info, job.paletteAlpha.data(),
                         static_cast<int>(job.paletteAlpha.size()), nullptr);
    }
    png_write_info(png, info);
    // With Adam7, this makes png_write_image go over the full rows once per pass, so the plain row
    // buffer is enough.
    if (job.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_write_image(png, job.rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Advances `dst` by one or two bytes; at 16 bits the value becomes value8 × 257.
void PutSample(png_byte*& dst, std::uint32_t value8, int bitDepth) {
    if (bitDepth == 16) {
        // 8 → 16 bits by repeating the byte, so 255 becomes 65535.
        *dst++ = static_cast<png_byte>(value8);
        *dst++ = static_cast<png_byte>(value8);
    } else {
        *dst++ = static_cast<png_byte>(value8);
    }
}

// Packs one row of grey samples of 1, 2 or 4 bits, leftmost pixel in the high bits.
void PackGreyRow(const std::uint32_t* src, int width, int bitDepth, png_byte* dst) {
    // E.g. 2 bits: maxValue 3, four pixels per byte.
    const std::uint32_t maxValue = (1u << bitDepth) - 1u;
    const int perByte = 8 / bitDepth;
    for (int x = 0; x < width; ++x) {
        // Scales grey 0..255 to 0..maxValue with rounding: grey 128 at 2 bits gives (384 + 127) /
        // 255 = 2.
        const std::uint32_t v = (Grey(src[x]) * maxValue + 127) / 255;
        const int shift = 8 - bitDepth * (x % perByte + 1);
        // Bits are ORed in, so the row must start zeroed, which EncodePng's buffer is; at 2 bits,
        // x = 0 shifts by 6 and x = 1 by 4.
        dst[x / perByte] = static_cast<png_byte>(dst[x / perByte] | (v << shift));
    }
}

// Palette is allowed only at 8 bits because EncodePng writes one index byte per pixel.
void CheckPngOptions(const PngOptions& o) {
    const int d = o.bitDepth;
    bool ok = false;
    switch (o.type) {
        case Type::Grey:
            ok = d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
            break;
        case Type::Palette:
            ok = d == 8;
            break;
        case Type::GreyAlpha:
        case Type::Rgb:
        case Type::Rgba:
            ok = d == 8 || d == 16;
            break;
    }
    // A type not covered by the switch leaves ok false and is rejected too.
    if (!ok)
        throw std::runtime_error("PNG: bit depth " + std::to_string(d) +
                                 " is not allowed for this colour type");
}

}  // namespace

// Checks the input, fills a zeroed buffer with rows in the chosen layout, points the job's rows at
// it, and lets RunPng compress into `out`.
Bytes EncodePng(const pf::Surface& picture, const PngOptions& options) {
    CheckPicture(picture, "PNG");
    CheckPngOptions(options);

    PngJob job;
    job.width = picture.width;
    job.height = picture.height;
    job.bitDepth = options.bitDepth;
    job.interlace = options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;

    // Samples per pixel; grey and palette use one.
    int channels = 1;
    switch (options.type) {
        case Type::Grey:
            job.colorType = PNG_COLOR_TYPE_GRAY;
            break;
        case Type::GreyAlpha:
            job.colorType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2;
            break;
        case Type::Palette:
            job.colorType = PNG_COLOR_TYPE_PALETTE;
            break;
        case Type::Rgb:
            job.colorType = PNG_COLOR_TYPE_RGB, channels = 3;
            break;
        case Type::Rgba:
            job.colorType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
            break;
    }

    const std::size_t w = static_cast<std::size_t>(picture.width);
    // Rounded up to whole bytes: width 5, grey at 2 bits gives (10 + 7) / 8 = 2; RGB at 16 bits
    // gives (240 + 7) / 8 = 30.
    const std::size_t rowBytes = (w * channels * options.bitDepth + 7) / 8;
    // Zero-filled, which PackGreyRow relies on.
    std::vector<png_byte> data(rowBytes * static_cast<std::size_t>(picture.height), 0);

    if (options.type == Type::Palette) {
        // Palette from the distinct colours in order of first appearance; with
        // tRNS the alpha is part of the colour, and translucent entries go first
        // so the tRNS chunk can stop at the last of them.
        const std::uint32_t keyMask = options.paletteAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
        std::vector<std::uint32_t> colours;
        std::map<std::uint32_t, int> firstSeen;
        for (std::uint32_t p : picture.pixels) {
            const std::uint32_t key = p & keyMask;
            // emplace succeeds only for an unseen key, so each colour is stored once, in the order
            // it first appears.
            if (firstSeen.emplace(key, static_cast<int>(colours.size())).second) {
                colours.push_back(key);
                // Throws on the 257th distinct colour, since an index must fit in one byte.
                if (colours.size() > 256)
                    throw std::runtime_error("PNG: more than 256 colours for a palette picture");
            }
        }
        // Moves entries with alpha other than 255 to the front, keeping first-appearance order
        // within each group.
        if (options.paletteAlpha)
            std::stable_partition(colours.begin(), colours.end(),
                                  [](std::uint32_t c) { return pf::AlphaOf(c) != 255; });
        // Maps each key to its final palette position after the partition.
        std::map<std::uint32_t, png_byte> index;
        int translucent = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const std::uint32_t c = colours[i];
            index[c] = static_cast<png_byte>(i);
            job.palette.push_back({static_cast<png_byte>(Red(c)), static_cast<png_byte>(Green(c)),
                                   static_cast<png_byte>(Blue(c))});
            // Ends as one past the last translucent entry: [opaque A, half-clear B, opaque C]
            // becomes [B, A, C], translucent = 1, and tRNS gets one value.
            if (options.paletteAlpha && pf::AlphaOf(c) != 255)
                translucent = static_cast<int>(i) + 1;
        }
        for (int i = 0; i < translucent; ++i)
            job.paletteAlpha.push_back(static_cast<png_byte>(pf::AlphaOf(colours[i])));
        for (int y = 0; y < picture.height; ++y) {
            const std::uint32_t* src = picture.Row(y);
            png_byte* dst = data.data() + rowBytes * y;
            // Every pixel's key was collected above, so the lookup always finds an existing index.
            for (std::size_t x = 0; x < w; ++x) dst[x] = index[src[x] & keyMask];
        }
    } else {
        for (int y = 0; y < picture.height; ++y) {
            const std::uint32_t* src = picture.Row(y);
            png_byte* dst = data.data() + rowBytes * y;
            // Depths below 8 bits share bytes and are packed by their own routine.
            if (options.type == Type::Grey && options.bitDepth < 8) {
                PackGreyRow(src, picture.width, options.bitDepth, dst);
                continue;
            }
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t p = src[x];
                switch (options.type) {
                    case Type::Grey:
                        PutSample(dst, Grey(p), options.bitDepth);
                        break;
                    case Type::GreyAlpha:
                        PutSample(dst, Grey(p), options.bitDepth);
                        PutSample(dst, pf::AlphaOf(p), options.bitDepth);
                        break;
                    case Type::Rgb:
                    case Type::Rgba:
                        PutSample(dst, Red(p), options.bitDepth);
                        PutSample(dst, Green(p), options.bitDepth);
                        PutSample(dst, Blue(p), options.bitDepth);
                        if (options.type == Type::Rgba)
                            PutSample(dst, pf::AlphaOf(p), options.bitDepth);
                        break;
                    // Palette pictures were filled above; this case is never reached.
                    case Type::Palette:
                        break;
                }
            }
        }
    }

    // Row pointers into `data`, which lives until RunPng has finished.
    job.rows.resize(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) job.rows[y] = data.data() + rowBytes * y;

    // PngWrite appends to this vector through job.out.
    Bytes out;
    job.out = &out;
    // The message comes from PngError or from RunPng's own set-up checks.
    if (!RunPng(job)) throw std::runtime_error(std::string("PNG: ") + job.message);
    return out;
}

// --- JPEG --------------------------------------------------------------------

namespace {

// Gives JpegErrorExit both the jump target and a buffer for the message.
struct JpegErrors {
    jpeg_error_mgr mgr;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    // Sized to libjpeg's limit for a formatted message.
    char message[JMSG_LENGTH_MAX] = {};
};

// Replaces libjpeg's default exit, which ends the program, with formatting the text and jumping
// back to RunJpeg's setjmp.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are ignored.
void JpegOutputMessage(j_common_ptr) {}  // warnings are not fatal; stay quiet

// Destination manager that collects the compressed bytes in a vector, a
// chunk at a time; a failed append is reported as a libjpeg error.
struct JpegSink {
    jpeg_destination_mgr mgr;  // first member: libjpeg hands back a pointer to it
    Bytes* out = nullptr;
    // Compressed bytes collect here and move to `out` a whole chunk at a time.
    JOCTET chunk[16384];
};

// Turns a failed append into false, so no C++ exception crosses libjpeg's C frames.
bool Append(JpegSink& sink, std::size_t count) {
    try {
        sink.out->insert(sink.out->end(), sink.chunk, sink.chunk + count);
        return true;
    } catch (...) {
        return false;
    }
}

// Hands libjpeg the whole empty chunk; called at the start and after each flush.
void SinkInit(j_compress_ptr cinfo) {
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    sink->mgr.next_output_byte = sink->chunk;
    sink->mgr.free_in_buffer = sizeof sink->chunk;
}

// libjpeg calls this when the chunk is full, so all of it is appended; TRUE means compression goes
// on.
boolean SinkEmpty(j_compress_ptr cinfo) {
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    if (!Append(*sink, sizeof sink->chunk)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    SinkInit(cinfo);
    return TRUE;
}

// Appends only the used part: with 1000 bytes still free, 16384 − 1000 = 15384 bytes.
void SinkTerm(j_compress_ptr cinfo) {
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    if (!Append(*sink, sizeof sink->chunk - sink->mgr.free_in_buffer))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

// Defaults are replaced by EncodeJpeg before use.
struct JpegJob {
    int width = 0, height = 0, components = 3, quality = 90;
    bool progressive = false;
    bool arithmetic = false;
    bool scanPerComponent = false;
    // Interleaved rows owned by EncodeJpeg, width × components bytes each.
    const std::vector<JSAMPLE>* samples = nullptr;
};

// Runs libjpeg on a prepared job; creates no C++ object with a destructor.
bool RunJpeg(const JpegJob& job, JpegSink& sink, JpegErrors& errors) {
    jpeg_compress_struct cinfo;
    // The error manager is installed before jpeg_create_compress, so failures there reach
    // JpegErrorExit too.
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegErrorExit;
    errors.mgr.output_message = JpegOutputMessage;
    // A nonzero return means JpegErrorExit jumped here with the message already set.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    sink.mgr.init_destination = SinkInit;
    sink.mgr.empty_output_buffer = SinkEmpty;
    sink.mgr.term_destination = SinkTerm;
    // Points at the first member, which lets the callbacks cast back to the whole sink.
    cinfo.dest = &sink.mgr;
    cinfo.image_width = static_cast<JDIMENSION>(job.width);
    cinfo.image_height = static_cast<JDIMENSION>(job.height);
    cinfo.input_components = job.components;
    cinfo.in_color_space = job.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Must follow in_color_space, since the defaults depend on it.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    if (job.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = job.arithmetic ? TRUE : FALSE;
    static const jpeg_scan_info kScanPerComponent[3] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    // Applies to colour pictures only, and replaces any script that jpeg_simple_progression set.
    if (job.scanPerComponent && job.components == 3) {
        cinfo.scan_info = kScanPerComponent;
        cinfo.num_scans = 3;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Bytes per row in `samples`.
    const std::size_t stride = static_cast<std::size_t>(job.width) * job.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPLE*>(job.samples->data()) + stride * cinfo.next_scanline;
        // One row per call; next_scanline advances as each row is accepted.
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last partial chunk through SinkTerm.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

// Converts the pixels to 8-bit grey or RGB samples, dropping alpha, then compresses them through
// RunJpeg into memory.
Bytes EncodeJpeg(const pf::Surface& picture, int quality, bool progressive, bool grey,
                 bool arithmetic, bool scanPerComponent) {
    CheckPicture(picture, "JPEG");
    JpegJob job;
    job.width = picture.width;
    job.height = picture.height;
    job.components = grey ? 1 : 3;
    job.quality = quality;
    job.progressive = progressive;
    job.arithmetic = arithmetic;
    job.scanPerComponent = scanPerComponent;

    // Sized for every pixel at once, so the loop below never grows it.
    std::vector<JSAMPLE> samples(picture.pixels.size() * job.components);
    std::size_t i = 0;
    for (std::uint32_t p : picture.pixels) {
        if (grey) {
            samples[i++] = static_cast<JSAMPLE>(Grey(p));
        } else {
            samples[i++] = static_cast<JSAMPLE>(Red(p));
            samples[i++] = static_cast<JSAMPLE>(Green(p));
            samples[i++] = static_cast<JSAMPLE>(Blue(p));
        }
    }
    job.samples = &samples;

    Bytes out;
    // `out` is declared first, so it outlives the sink that points at it.
    auto sink = std::make_unique<JpegSink>();
    sink->out = &out;
    JpegErrors errors;
    // The message is filled by JpegErrorExit.
    if (!RunJpeg(job, *sink, errors))
        throw std::runtime_error(std::string("JPEG: ") + errors.message);
    return out;
}

// --- files -------------------------------------------------------------------

void WriteFile(const std::string& path, const Bytes& bytes) {
    const std::filesystem::path file(path);
    std::error_code error;
    // A bare file name has no parent, so no folder is made for it.
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error)
            throw std::runtime_error("cannot create the folder " + file.parent_path().string() +
                                     ": " + error.message());
    }
    // trunc makes an existing file be overwritten.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) throw std::runtime_error("cannot open " + path + " for writing");
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Closing first means a failure while flushing the stream also sets the error checked next.
    stream.close();
    if (!stream) throw std::runtime_error("cannot write " + path);
}

}  // namespace assets
