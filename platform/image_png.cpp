// PNG decoding through libpng, from memory, to straight-alpha ARGB.
//
// libpng reports errors by longjmp. The two functions that hold a setjmp
// (ReadPngHeader, ReadPngRows) keep no C++ objects of their own; every object
// that owns memory lives in DecodePng, whose frame a jump never leaves.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image.h"
#include "platform/image_decode.h"

namespace pf {

namespace {

// What the libpng callbacks read and write: plain data only.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    char cause[200];
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->cause, sizeof source->cause, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->pos) png_error(png, "truncated PNG data");
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    bool hasAlpha;
};

// Reads the chunks before the image data and sets the transforms that turn
// every colour type and depth into 8-bit pixels laid out as our ARGB words.
bool ReadPngHeader(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    const png_byte colorType = png_get_color_type(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->hasAlpha =
        (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header->width) * 4) {
        png_error(png, "unexpected PNG row layout");
    }
    return true;
}

bool ReadPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

class PngReadStruct {
  public:
    explicit PngReadStruct(PngSource* source) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, OnPngError, OnPngWarning);
        if (png != nullptr) info = png_create_info_struct(png);
        if (info != nullptr) png_set_read_fn(png, source, OnPngRead);
    }
    ~PngReadStruct() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

}  // namespace

std::optional<Pixmap> DecodePng(const std::uint8_t* data, std::size_t size, std::string& cause) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        cause = "not a PNG picture";
        return std::nullopt;
    }
    PngSource source{data, size, 0, {}};
    PngReadStruct reader(&source);
    if (reader.info == nullptr) {
        cause = "out of memory";
        return std::nullopt;
    }

    PngHeader header{};
    if (!ReadPngHeader(reader.png, reader.info, &header)) {
        // libpng keeps the dimensions of an IHDR it refuses; a refusal for
        // size gets our own message with them.
        const png_uint_32 w = png_get_image_width(reader.png, reader.info);
        const png_uint_32 h = png_get_image_height(reader.png, reader.info);
        if (w > kMaxImageSide || h > kMaxImageSide) {
            cause = image_detail::SizeProblem(w, h);
        } else {
            cause = source.cause;
        }
        return std::nullopt;
    }
    cause = image_detail::SizeProblem(header.width, header.height);
    if (!cause.empty()) return std::nullopt;

    Pixmap pixmap;
    std::vector<png_bytep> rows;
    try {
        pixmap.surface = Surface(static_cast<int>(header.width), static_cast<int>(header.height));
        rows.resize(header.height);
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
        return std::nullopt;
    }
    for (png_uint_32 y = 0; y < header.height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(pixmap.surface.Row(static_cast<int>(y)));
    }
    if (!ReadPngRows(reader.png, rows.data())) {
        cause = source.cause;
        return std::nullopt;
    }
    pixmap.hasAlpha = header.hasAlpha;
    return pixmap;
}

}  // namespace pf
