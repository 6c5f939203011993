// libFuzzer target: JPEG decoding of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string cause;
    CheckDecoded(pf::DecodeJpeg(data, size, cause), cause);
    return 0;
}
