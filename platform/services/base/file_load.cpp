#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "services/base/file_store.h"
#include "services/base/unique_fd.h"

namespace platform::base {

ByteSet load_file_bytes(const std::string& path) {
  if (path.empty()) {
    return {};
  }
  // Only regular files are read. Looking first spares a device the side
  // effects of being opened; O_NONBLOCK keeps the open itself from waiting
  // for a writer should a named pipe be swapped in after the look.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {};
  }
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    return {};
  }
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    return {};
  }
  // Back to ordinary reads: some file systems honour O_NONBLOCK on files.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return {};
  }
  if (static_cast<std::uint64_t>(info.st_size) >
      static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
    return {};
  }
  const auto size = static_cast<std::size_t>(info.st_size);

  ByteSet bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }

  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;  // end of file or an error: keep what arrived
    }
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace platform::base
