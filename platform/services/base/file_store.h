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
// way gives the bytes read up to that point. A named pipe, device or socket
// gives an empty set at once: it is never waited on.
ByteSet load_file_bytes(const std::string& path);

struct StoreResult {
  bool ok = false;
  std::string final_path;  // the name actually written, on success
  int error_number = 0;    // errno of the failing step, on failure
};

// Saves `bytes` as a new file without ever replacing an existing one. If
// `path` is taken, "name (2).ext", "name (3).ext", ... is used instead. The
// content is written and synced as a file with no name in the target folder
// (O_TMPFILE) and only then linked in under its final name, so a reader never
// sees a partial file and a process killed part way leaves nothing behind.
// Where the file system has no unnamed files or /proc is missing, a hidden
// temporary name in the same folder stands in for the unnamed file (a kill
// there can leave that hidden file). On failure nothing is left behind.
StoreResult store_file_bytes_new(const std::string& path, std::span<const std::uint8_t> bytes);

// The system's own wording for an errno value, for failure messages.
std::string system_error_text(int error_number);

}  // namespace platform::base
