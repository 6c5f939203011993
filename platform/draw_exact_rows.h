// The exact path's row kernels (see RowKernels in draw_kernels.h), in a
// portable form and, where the compiler targets it, an SSE2 one; the fill
// also in an AVX2 one. All write the same pixels.
#pragma once

#include <cstdint>

namespace pf::draw {

namespace portable {
void Fill(std::uint32_t* to, int count, std::uint32_t colour);
void MaskRow(std::uint32_t* dst, const std::uint32_t* src, int n);
void MaskRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear);
void AlphaRow(std::uint32_t* dst, const std::uint32_t* src, int n);
void AlphaRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear);
}  // namespace portable

#if defined(__SSE2__)
#define PF_HAVE_SSE2_KERNELS 1
namespace sse2 {
void Fill(std::uint32_t* to, int count, std::uint32_t colour);
void MaskRow(std::uint32_t* dst, const std::uint32_t* src, int n);
void MaskRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear);
void AlphaRow(std::uint32_t* dst, const std::uint32_t* src, int n);
void AlphaRowOver(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t clear);
}  // namespace sse2
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PF_HAVE_AVX2_ROW_KERNELS 1
namespace avx2 {
// Only to be called where the processor has AVX2.
void Fill(std::uint32_t* to, int count, std::uint32_t colour);
}  // namespace avx2
#endif

}  // namespace pf::draw
