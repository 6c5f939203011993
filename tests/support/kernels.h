// Running drawing tests on every form of the row kernels the processor has.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/draw_kernels.h"

namespace pf {
// Failure messages name the set instead of printing its bytes.
inline void PrintTo(KernelSet set, std::ostream* os) {
    *os << KernelSetName(set);
}
}  // namespace pf

namespace testing_support {

// A fixture whose test runs once per kernel set, that set in use while it runs.
class EveryKernelSet : public ::testing::TestWithParam<pf::KernelSet> {
  protected:
    void SetUp() override { pf::UseKernelSet(GetParam()); }
    void TearDown() override { pf::UseKernelSet(best_); }

  private:
    pf::KernelSet best_ = pf::AvailableKernelSets().back();
};

inline std::string KernelSetTestName(const ::testing::TestParamInfo<pf::KernelSet>& info) {
    return pf::KernelSetName(info.param);
}

}  // namespace testing_support

// Instantiates the EveryKernelSet-derived `fixture` over every available set.
#define INSTANTIATE_ON_EVERY_KERNEL_SET(fixture)                                               \
    INSTANTIATE_TEST_SUITE_P(Kernels, fixture, ::testing::ValuesIn(pf::AvailableKernelSets()), \
                             testing_support::KernelSetTestName)
