#pragma once

// The memory of the test's own process as the kernel counts it.

#include <cstddef>
#include <fstream>
#include <string>

namespace test_support {

// AddressSanitizer keeps freed memory in quarantine and pads every block, so the figures below
// say little about the program itself there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryFiguresHold = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryFiguresHold = false;
#else
inline constexpr bool kMemoryFiguresHold = true;
#endif
#else
inline constexpr bool kMemoryFiguresHold = true;
#endif

// A "Vm...:" line of /proc/self/status in bytes; 0 when it is not there.
inline std::size_t status_bytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key + ":") {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// The peak resident size so far (VmHWM).
inline std::size_t peak_resident_bytes() { return status_bytes("VmHWM"); }

// Lowers the peak to what is resident now, so that the next peak belongs to what follows.
inline void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace test_support
