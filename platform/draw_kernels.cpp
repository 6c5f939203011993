/*
 * Holds one table of row-kernel pointers for each kernel set compiled in, and picks the table the
 * drawing code calls through. TableOf maps a set to its table. It returns null where the set is
 * not built in or, for AVX2, where the processor reports no AVX2. AvailableKernelSets keeps the
 * non-null sets in enumeration order. Current keeps the chosen set and table in one function-local
 * static, set on first use to the last available set. UseKernelSet replaces it, and Kernels and
 * CurrentKernelSet read it.
 */
#include "platform/draw_kernels.h"

#include "platform/draw_bilinear.h"
#include "platform/draw_exact_rows.h"
#include "platform/error.h"

namespace pf {

namespace {

constexpr draw::RowKernels kPortable{
    .fill = draw::portable::Fill,
    .maskRow = draw::portable::MaskRow,
    .maskRowOver = draw::portable::MaskRowOver,
    .alphaRow = draw::portable::AlphaRow,
    .alphaRowOver = draw::portable::AlphaRowOver,
    .premultiplyRow = draw::portable::PremultiplyRow,
    .bilinearRow = draw::portable::BilinearRow,
};

#if defined(PF_HAVE_SSE2_KERNELS)
// Only the exact-path rows have SSE2 forms here; premultiplying and the bilinear blend stay
// portable.
constexpr draw::RowKernels kSse2{
    .fill = draw::sse2::Fill,
    .maskRow = draw::sse2::MaskRow,
    .maskRowOver = draw::sse2::MaskRowOver,
    .alphaRow = draw::sse2::AlphaRow,
    .alphaRowOver = draw::sse2::AlphaRowOver,
    .premultiplyRow = draw::portable::PremultiplyRow,
    .bilinearRow = draw::portable::BilinearRow,
};
#endif

#if defined(PF_HAVE_SSE2_KERNELS) && defined(PF_HAVE_AVX2_KERNELS) && \
    defined(PF_HAVE_AVX2_ROW_KERNELS)
// The AVX2 table keeps the SSE2 mask and alpha rows and takes AVX2 forms only of fill, premultiply
// and bilinear.
constexpr draw::RowKernels kAvx2{
    .fill = draw::avx2::Fill,
    .maskRow = draw::sse2::MaskRow,
    .maskRowOver = draw::sse2::MaskRowOver,
    .alphaRow = draw::sse2::AlphaRow,
    .alphaRowOver = draw::sse2::AlphaRowOver,
    .premultiplyRow = draw::avx2::PremultiplyRow,
    .bilinearRow = draw::avx2::BilinearRow,
};

// Checked at run time on every TableOf(Avx2) call, because the build flags only say that the code
// is compiled.
bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

const draw::RowKernels* TableOf(KernelSet set) {
    switch (set) {
        case KernelSet::Portable:
            return &kPortable;
#if defined(PF_HAVE_SSE2_KERNELS)
        case KernelSet::Sse2:
            return &kSse2;
#endif
#if defined(PF_HAVE_SSE2_KERNELS) && defined(PF_HAVE_AVX2_KERNELS) && \
    defined(PF_HAVE_AVX2_ROW_KERNELS)
        case KernelSet::Avx2:
            return HasAvx2() ? &kAvx2 : nullptr;
#endif
        default:
            return nullptr;
    }
}

struct Choice {
    KernelSet set;
    const draw::RowKernels* kernels;
};

Choice& Current() {
    static Choice choice = [] {
        // Portable always has a table, so the list is never empty and back() is the best set.
        const KernelSet best = AvailableKernelSets().back();
        return Choice{best, TableOf(best)};
    }();
    return choice;
}

}  // namespace

std::vector<KernelSet> AvailableKernelSets() {
    std::vector<KernelSet> sets;
    for (KernelSet set : {KernelSet::Portable, KernelSet::Sse2, KernelSet::Avx2}) {
        if (TableOf(set) != nullptr) sets.push_back(set);
    }
    return sets;
}

void UseKernelSet(KernelSet set) {
    const draw::RowKernels* kernels = TableOf(set);
    // A set that is not built in or not supported is reported through Stop, by its name.
    if (kernels == nullptr) {
        Stop(std::string("the ") + KernelSetName(set) +
             " drawing kernels are not available on this processor");
    }
    Current() = Choice{set, kernels};
}

KernelSet CurrentKernelSet() {
    return Current().set;
}

const char* KernelSetName(KernelSet set) {
    switch (set) {
        case KernelSet::Portable:
            return "portable";
        case KernelSet::Sse2:
            return "SSE2";
        case KernelSet::Avx2:
            return "AVX2";
    }
    return "unknown";
}

namespace draw {

const RowKernels& Kernels() {
    return *Current().kernels;
}

}  // namespace draw
}  // namespace pf
