// A 32-bit picture in memory: 0xAARRGGBB pixels, row after row, no padding.
// The back buffer, every image frame and every grab use it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace pf {

// Where a surface's pixels live: on the heap, or in memory that its owner
// lends for exactly `count` of them (the window's own frame memory), which
// the surface uses while it holds that many and never frees. A copy of a
// surface gets heap memory; a move or a swap takes the lent memory along.
template <class T>
class PixelAllocator {
  public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    PixelAllocator() = default;
    PixelAllocator(T* lent, std::size_t count) : lent_(lent), count_(count) {}
    template <class U>
    explicit PixelAllocator(const PixelAllocator<U>&) {}  // rebound: heap only

    T* allocate(std::size_t n) {
        return lent_ != nullptr && n == count_ ? lent_ : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (p != lent_) std::allocator<T>().deallocate(p, n);
    }
    PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(); }
    friend bool operator==(const PixelAllocator& a, const PixelAllocator& b) {
        return a.lent_ == b.lent_;
    }

  private:
    T* lent_ = nullptr;
    std::size_t count_ = 0;
};

using Pixels = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

// Pixels compare with plain vectors by value.
inline bool operator==(const Pixels& a, const std::vector<std::uint32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

struct Surface {
    int width = 0;   // pixels
    int height = 0;  // pixels
    Pixels pixels;

    Surface() = default;
    Surface(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    // Over w × h pixels of memory lent by the caller, which must outlive the
    // surface's use of it; every pixel set to `fill`.
    Surface(int w, int h, std::uint32_t* lent, std::uint32_t fill)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * h, fill,
                 PixelAllocator<std::uint32_t>(lent, static_cast<std::size_t>(w) * h)) {}

    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
    std::uint32_t& At(int x, int y) { return Row(y)[x]; }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr std::uint32_t AlphaOf(std::uint32_t p) {
    return p >> 24;
}
constexpr std::uint32_t RgbOf(std::uint32_t p) {
    return p & 0xFFFFFFu;
}

}  // namespace pf
