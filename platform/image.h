// Pictures: loading PNG and JPEG files, animation cells, empty images and
// grabbing the back buffer.
//
// Every frame holds straight (not premultiplied) alpha. A picture without an
// alpha channel of its own gets alpha 255 everywhere, or, when the image is
// masked, alpha 0 on pure black and 255 elsewhere; so "solid" is always
// alpha >= 128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"

namespace pf {

enum ImageFlags : int {
    kMaskedImage = 1,    // pure black becomes transparent (pictures without alpha, grabs)
    kFilteredImage = 2,  // smooth (bilinear) sampling when scaled or rotated
    kDynamicImage = 8,   // added to every image created empty; changes nothing in drawing
    kDefaultImageFlags = kMaskedImage | kFilteredImage,
};

// Largest picture side accepted by the loaders, and the largest pixel count.
constexpr int kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = 64LL * 1024 * 1024;

// What drawing derives from a frame's pixels and keeps with it (draw_cache.h).
struct FrameDerived;

// An image's frames: a vector of surfaces that also keeps, for each frame,
// what drawing derived from its pixels, made when the frame is first drawn.
// Reading a frame through a const FrameList keeps that; taking it for writing
// (any non-const access) drops it, so a changed frame is never drawn from
// stale data. Write through a reference taken after the last draw, not one
// kept from before it.
class FrameList {
  public:
    std::size_t size() const { return frames_.size(); }
    bool empty() const { return frames_.empty(); }
    const Surface& operator[](std::size_t k) const { return frames_[k]; }
    Surface& operator[](std::size_t k) {
        derived_[k].reset();
        return frames_[k];
    }
    const Surface* begin() const { return frames_.data(); }
    const Surface* end() const { return frames_.data() + frames_.size(); }
    Surface* begin() {
        DropAll();
        return frames_.data();
    }
    Surface* end() { return frames_.data() + frames_.size(); }

    void push_back(Surface frame) {
        frames_.push_back(std::move(frame));
        derived_.emplace_back();
    }
    void reserve(std::size_t n) {
        frames_.reserve(n);
        derived_.reserve(n);
    }
    void assign(std::size_t n, const Surface& frame) {
        frames_.assign(n, frame);
        derived_.assign(n, nullptr);
    }
    void clear() {
        frames_.clear();
        derived_.clear();
    }

    // Frame k's derived data, empty until the drawing code makes it.
    std::shared_ptr<FrameDerived>& Derived(std::size_t k) const { return derived_[k]; }

  private:
    void DropAll() {
        for (std::shared_ptr<FrameDerived>& d : derived_) d.reset();
    }

    std::vector<Surface> frames_;
    mutable std::vector<std::shared_ptr<FrameDerived>> derived_;
};

class TImage {
  public:
    int width = 0;          // of one frame, pixels
    int height = 0;         // of one frame, pixels
    int flags = 0;          // ImageFlags, -1 already resolved
    float handle_x = 0.0f;  // subtracted from the drawing position, frame pixels
    float handle_y = 0.0f;
    FrameList frames;

    int FrameCount() const { return static_cast<int>(frames.size()); }
    bool Masked() const { return (flags & kMaskedImage) != 0; }
    bool Filtered() const { return (flags & kFilteredImage) != 0; }
};

using ImageRef = std::shared_ptr<TImage>;

// A decoded picture file before it becomes an image.
struct Pixmap {
    Surface surface;        // straight-alpha ARGB
    bool hasAlpha = false;  // the file carried an alpha channel (or tRNS)
};

// -1 means the default flags; anything else is taken as given.
int ResolveImageFlags(int flags);

// Decodes PNG or JPEG bytes (chosen by signature). On failure returns nothing and
// sets `cause` to a short reason ("truncated PNG data", ...). Never prints, never exits.
std::optional<Pixmap> DecodePicture(const std::uint8_t* data, std::size_t size, std::string& cause);
std::optional<Pixmap> DecodePng(const std::uint8_t* data, std::size_t size, std::string& cause);
std::optional<Pixmap> DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string& cause);

// Reads and decodes a picture file. On failure returns nothing and sets `error`
// to a message naming the file and the cause.
std::optional<Pixmap> ReadPicture(const std::string& path, std::string& error);

// Loads a one-frame image, handle (0, 0). Empty on failure (see LastError()).
ImageRef LoadImage(const std::string& path, int flags = -1);

// Loads `count` cells of cellWidth × cellHeight, left to right and top to
// bottom, starting at cell `first`. Empty when the picture holds too few whole cells.
ImageRef LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int first, int count,
                       int flags = -1);

// Makes an image from a decoded picture, applying the mask rule of `flags`;
// the second form takes the picture's pixels over instead of copying them.
ImageRef ImageFromPixmap(const Pixmap& pixmap, int flags);
ImageRef ImageFromPixmap(Pixmap&& pixmap, int flags);

// An empty (fully transparent) image; the dynamic flag is added.
ImageRef CreateImage(int width, int height, int frames = 1, int flags = -1);

void SetImageHandle(TImage& image, float x, float y);

// Copies the back buffer's rectangle of the image's size at (x, y) into `frame`.
// In a masked image pure black becomes transparent, every other pixel opaque;
// pixels outside the back buffer are black.
void GrabImage(TImage& image, int x, int y, int frame = 0);
void GrabImageFrom(const Surface& source, TImage& image, int x, int y, int frame = 0);

}  // namespace pf
