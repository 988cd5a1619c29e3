// The libFuzzer entry points; FUZZ_BODY names the body in fuzz_bodies.h this target runs.

#include <cstddef>
#include <cstdint>

#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Qt must be up before the first input, or its one-time start-up would count against that input.
  fuzz::ensure_gui_app();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FUZZ_BODY(data, size);
  return 0;
}
