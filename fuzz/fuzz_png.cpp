// libFuzzer target: PNG decoding of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string cause;
    CheckDecoded(pf::DecodePng(data, size, cause), cause);
    return 0;
}
