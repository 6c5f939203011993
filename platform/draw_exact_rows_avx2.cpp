#include "platform/draw_exact_rows.h"

#if defined(PF_HAVE_AVX2_ROW_KERNELS)

#include <immintrin.h>

namespace pf::draw::avx2 {

// Eight at a time: twice the SSE2 fill's speed on long rows.
__attribute__((target("avx2"))) void Fill(std::uint32_t* to, int count, std::uint32_t colour) {
    const __m256i eight = _mm256_set1_epi32(static_cast<int>(colour));
    int k = 0;
    for (; k + 8 <= count; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), eight);
    if (k < count) portable::Fill(to + k, count - k, colour);
}

}  // namespace pf::draw::avx2

#endif
