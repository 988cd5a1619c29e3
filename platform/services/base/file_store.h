#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::base {

using ByteSet = std::vector<std::uint8_t>;

// The whole content of a regular file. `path` is already in the file system's
// encoding. Anything unreadable (empty path, missing file, folder, no access,
// empty file, too large to hold) gives an empty set; a read that fails part
// way gives the bytes read up to that point.
ByteSet load_file_bytes(const std::string& path);

struct StoreResult {
  bool ok = false;
  std::string final_path;  // the name actually written, on success
  int error_number = 0;    // errno of the failing step, on failure
};

// Saves `bytes` as a new file without ever replacing an existing one. If
// `path` is taken, "name (2).ext", "name (3).ext", ... is used instead. The
// content is written and synced under a hidden temporary name in the same
// folder and only then given its final name, so a reader never sees a partial
// file; on failure nothing is left behind.
StoreResult store_file_bytes_new(const std::string& path, std::span<const std::uint8_t> bytes);

// The system's own wording for an errno value, for failure messages.
std::string system_error_text(int error_number);

}  // namespace platform::base
