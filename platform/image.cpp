// Picture files to images: reading, decoder dispatch, the mask rule,
// animation cells, empty images and grabs.
#include "platform/image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/window.h"

namespace pf {

namespace {

// Larger files are refused before reading: no picture of ours comes close.
constexpr std::int64_t kMaxPictureFileBytes = 256LL * 1024 * 1024;

std::string Dimensions(std::int64_t width, std::int64_t height) {
    // Produces a size like "W × H" with a multiplication sign.
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// The mask rule for a picture without alpha of its own.
std::uint32_t MaskedPixel(std::uint32_t p) {
    // Pure black becomes fully transparent zero, and every other colour becomes opaque; the
    // input's alpha byte is ignored.
    return RgbOf(p) == 0 ? 0u : (0xFF000000u | RgbOf(p));
}
std::uint32_t OpaquePixel(std::uint32_t p) {
    // Forces alpha to 255 whatever the decoder left in that byte.
    return 0xFF000000u | RgbOf(p);
}

// Copies the w × h rectangle at (x, y) of a decoded picture into a frame.
Surface CutFrame(const Pixmap& pixmap, int x, int y, int w, int h, bool masked) {
    // The caller must pass a rectangle inside the pixmap, because nothing here checks bounds.
    Surface frame(w, h);
    for (int row = 0; row < h; ++row) {
        const std::uint32_t* from = pixmap.surface.Row(y + row) + x;
        std::uint32_t* to = frame.Row(row);
        for (int col = 0; col < w; ++col) {
            const std::uint32_t p = from[col];
            // A picture with its own alpha is copied unchanged; otherwise the image's masked flag
            // picks the mask rule or plain opacity.
            to[col] = pixmap.hasAlpha ? p : masked ? MaskedPixel(p) : OpaquePixel(p);
        }
    }
    return frame;
}

}  // namespace

int ResolveImageFlags(int flags) {
    // Only −1 selects the defaults; any other value, 0 included, is used as given.
    return flags == -1 ? kDefaultImageFlags : flags;
}

std::optional<Pixmap> DecodePicture(const std::uint8_t* data, std::size_t size,
                                    std::string& cause) {
    // Dispatches on the PNG eight-byte signature or the JPEG start bytes FF D8 FF, checking the
    // length first so short data is never read past its end.
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return DecodePng(data, size, cause);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return DecodeJpeg(data, size, cause);
    }
    cause = "not a PNG or JPEG picture";
    return std::nullopt;
}

std::optional<Pixmap> ReadPicture(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string cause;
    // Read failures and decode failures both reach the caller as LoadError messages naming the
    // path.
    if (!ReadFileBytes(path, kMaxPictureFileBytes, bytes, cause)) {
        error = LoadError(path, cause);
        return std::nullopt;
    }
    std::optional<Pixmap> pixmap = DecodePicture(bytes.data(), bytes.size(), cause);
    if (!pixmap) error = LoadError(path, cause);
    return pixmap;
}

ImageRef ImageFromPixmap(const Pixmap& pixmap, int flags) {
    auto image = std::make_shared<TImage>();
    image->flags = ResolveImageFlags(flags);
    image->width = pixmap.surface.width;
    image->height = pixmap.surface.height;
    // The const overload leaves the pixmap untouched and copies its pixels through CutFrame.
    image->frames.push_back(CutFrame(pixmap, 0, 0, image->width, image->height, image->Masked()));
    return image;
}

ImageRef ImageFromPixmap(Pixmap&& pixmap, int flags) {
    auto image = std::make_shared<TImage>();
    image->flags = ResolveImageFlags(flags);
    image->width = pixmap.surface.width;
    image->height = pixmap.surface.height;
    // The rvalue overload rewrites pixels in place and moves the surface into the frame, so no
    // second buffer is allocated.
    if (!pixmap.hasAlpha) {
        const bool masked = image->Masked();
        for (std::uint32_t& p : pixmap.surface.pixels) p = masked ? MaskedPixel(p) : OpaquePixel(p);
    }
    image->frames.push_back(std::move(pixmap.surface));
    return image;
}

ImageRef LoadImage(const std::string& path, int flags) {
    std::string error;
    std::optional<Pixmap> pixmap = ReadPicture(path, error);
    if (!pixmap) {
        SetLastError(error);
        return nullptr;
    }
    // A picture the size of the window costs a fresh buffer's page faults
    // and a pass over its pixels; its decoded pixels become the frame.
    return ImageFromPixmap(std::move(*pixmap), flags);
}

ImageRef LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int first, int count,
                       int flags) {
    // Bad arguments are rejected before the file is read.
    if (cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) {
        SetLastError(LoadError(
            path, "bad animation cells (cell " + Dimensions(cellWidth, cellHeight) + ", first " +
                      std::to_string(first) + ", count " + std::to_string(count) + ")"));
        return nullptr;
    }
    std::string error;
    std::optional<Pixmap> pixmap = ReadPicture(path, error);
    if (!pixmap) {
        SetLastError(error);
        return nullptr;
    }
    const int w = pixmap->surface.width;
    const int h = pixmap->surface.height;
    // Only whole cells count; leftover columns at the right and rows at the bottom are ignored.
    // Example: a 100 × 50 picture with 32 × 16 cells gives perRow 3 and 3 rows, so 9 cells, and
    // first 5 with count 5 needs 10 and is refused.
    const int perRow = w / cellWidth;
    // The 64-bit products cannot overflow. When a cell is wider than the picture, perRow is 0 and
    // cells is 0, so the check below refuses the request before cell % perRow could divide by
    // zero.
    const std::int64_t cells = std::int64_t{perRow} * (h / cellHeight);
    const std::int64_t needed = std::int64_t{first} + count;
    if (cells < needed) {
        SetLastError(LoadError(path, Dimensions(w, h) + " holds " + std::to_string(cells) +
                                         " whole cell" + (cells == 1 ? "" : "s") + " of " +
                                         Dimensions(cellWidth, cellHeight) + ", " +
                                         std::to_string(needed) + " needed"));
        return nullptr;
    }
    auto image = std::make_shared<TImage>();
    image->flags = ResolveImageFlags(flags);
    image->width = cellWidth;
    image->height = cellHeight;
    image->frames.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int cell = first + k;
        // Cells are numbered row by row. Example: with perRow 3 and 32 × 16 cells, cell 4 lies in
        // column 1, row 1, and is cut at (32, 16).
        image->frames.push_back(CutFrame(*pixmap, (cell % perRow) * cellWidth,
                                         (cell / perRow) * cellHeight, cellWidth, cellHeight,
                                         image->Masked()));
    }
    return image;
}

ImageRef CreateImage(int width, int height, int frames, int flags) {
    // The message prefix is built once so that all three refusals name the requested size and
    // frame count.
    const std::string what = "cannot create a " + Dimensions(width, height) + " image of " +
                             std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + ": ";
    if (width <= 0 || height <= 0 || frames <= 0) {
        SetLastError(what + "sizes and frame count must be positive");
        return nullptr;
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        SetLastError(what + "too large (limit " + std::to_string(kMaxImageSide) + ")");
        return nullptr;
    }
    // The product is taken in 64 bits so that large sides within kMaxImageSide cannot overflow.
    if (std::int64_t{width} * height * frames > kMaxImagePixels) {
        SetLastError(what + "too many pixels (limit " + std::to_string(kMaxImagePixels) + ")");
        return nullptr;
    }
    auto image = std::make_shared<TImage>();
    // Images made here always carry kDynamicImage as well as the resolved flags.
    image->flags = ResolveImageFlags(flags) | kDynamicImage;
    image->width = width;
    image->height = height;
    // Every frame starts with all pixels zero.
    image->frames.assign(static_cast<std::size_t>(frames), Surface(width, height, 0));
    return image;
}

void SetImageHandle(TImage& image, float x, float y) {
    image.handle_x = x;
    image.handle_y = y;
}

void GrabImage(TImage& image, int x, int y, int frame) {
    GrabImageFrom(Screen().back, image, x, y, frame);
}

void GrabImageFrom(const Surface& source, TImage& image, int x, int y, int frame) {
    // An out-of-range frame sets LastError and leaves the image unchanged.
    if (frame < 0 || frame >= image.FrameCount()) {
        SetLastError("cannot grab into frame " + std::to_string(frame) + " of an image of " +
                     std::to_string(image.FrameCount()) + " frames");
        return;
    }
    Surface& target = image.frames[static_cast<std::size_t>(frame)];
    const bool masked = image.Masked();
    // Target pixels outside the source get what a black source pixel would: transparent when
    // masked, opaque black otherwise.
    const std::uint32_t outside = masked ? MaskedPixel(0) : OpaquePixel(0);
    // The columns of each row that lie inside the source; the same for every row.
    const std::int64_t left = std::clamp<std::int64_t>(-std::int64_t{x}, 0, target.width);
    const std::int64_t right =
        std::clamp<std::int64_t>(std::int64_t{source.width} - x, left, target.width);
    const int c0 = static_cast<int>(left), c1 = static_cast<int>(right);
    for (int row = 0; row < target.height; ++row) {
        std::uint32_t* to = target.Row(row);
        // The row sum is taken in 64 bits so that a large y cannot overflow.
        const std::int64_t sy = std::int64_t{y} + row;
        if (sy < 0 || sy >= source.height || c0 == c1) {
            std::fill(to, to + target.width, outside);
            continue;
        }
        std::fill(to, to + c0, outside);
        // The source column for target column c0 is x + c0, which the choice of left keeps at zero
        // or above.
        const std::uint32_t* from = source.Row(static_cast<int>(sy)) + (std::int64_t{x} + c0);
        const int n = c1 - c0;
        std::uint32_t* out = to + c0;
        // Grabbed pixels always pass through the mask rule or the opaque rule, so the source's
        // alpha never survives.
        if (masked) {
            for (int k = 0; k < n; ++k) out[k] = MaskedPixel(from[k]);
        } else {
            for (int k = 0; k < n; ++k) out[k] = OpaquePixel(from[k]);
        }
        std::fill(to + c1, to + target.width, outside);
    }
}

}  // namespace pf
