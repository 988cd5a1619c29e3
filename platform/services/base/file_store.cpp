#include "services/base/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "services/base/file_store_testing.h"
#include "services/base/unique_fd.h"

namespace platform::base {

namespace {

// How many " (N)" names to try before giving up on a crowded folder.
constexpr int kMaxNameNumber = 10000;
// Keeps ".<name>.XXXXXX" within NAME_MAX when the name itself is long.
constexpr std::size_t kMaxTempStem = 200;

std::uint64_t mix(std::uint64_t x) {
  // splitmix64 finaliser: spreads pid, clock and counter over all bits.
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

std::string random_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::uint64_t bits =
      mix(static_cast<std::uint64_t>(std::chrono::nanoseconds(now).count()) ^
          (static_cast<std::uint64_t>(::getpid()) << 40) ^ mix(counter.fetch_add(1, std::memory_order_relaxed)));
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out(6, 'x');
  for (char& c : out) {
    c = kAlphabet[bits % (sizeof(kAlphabet) - 1)];
    bits /= sizeof(kAlphabet) - 1;
  }
  return out;
}

// Creates the hidden temporary file next to the target; the mode leaves the
// final permissions to the umask like any ordinary new file.
int create_temp(int dir_fd, const std::string& name, std::string& temp_name) {
  // Built with append: GCC 12 misreports operator+ on a prefix here (-Wrestrict).
  std::string stem(1, '.');
  stem.append(name, 0, kMaxTempStem);
  stem.push_back('.');
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = stem + random_suffix();
    const int fd = ::openat(dir_fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes and syncs the whole content, then closes the file. Returns the errno
// of the failing step, or 0.
int write_synced(Fd& file, std::span<const std::uint8_t> bytes) {
  if (!write_all(file.get(), bytes)) {
    return errno;
  }
  if (::fsync(file.get()) != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    // EINVAL/ENOSYS/ENOTSUP: the file system has no sync; the data is written.
    return errno;
  }
  // Linux releases the descriptor even when close reports EINTR, and the
  // data is already synced, so only real errors count.
  if (::close(file.release()) != 0 && errno != EINTR) {
    return errno;
  }
  return 0;
}

void before_naming() {
  if (const auto& hook = file_store_test_hooks().before_naming) {
    hook();
  }
}

// "card.bmp" -> "card (2).bmp"; a name without extension, or a hidden name
// whose only dot is the leading one, gets the number at the end.
std::string numbered_name(const std::string& name, int number) {
  const std::string tag = " (" + std::to_string(number) + ")";
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return name + tag;
  }
  return name.substr(0, dot) + tag + name.substr(dot);
}

bool link_unsupported(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV || error == ENOSYS ||
         error == EMLINK;
}

// Kernels older than O_TMPFILE see a folder opened for writing (EISDIR);
// file systems without it answer EOPNOTSUPP, a few EINVAL.
bool unnamed_unsupported(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

bool rename_unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

enum class Naming { link, rename_noreplace, placeholder };

enum class Placed { done, taken, failed };

// Gives the finished temporary file the name `target` if that name is free.
// Every way used here fails instead of replacing a file someone else made.
// `naming` steps down when the file system lacks the current way.
Placed place(int dir_fd, const std::string& temp_name, const std::string& target, Naming& naming, bool& temp_gone,
             int& error) {
  if (naming == Naming::link) {
    if (::linkat(dir_fd, temp_name.c_str(), dir_fd, target.c_str(), 0) == 0) {
      return Placed::done;
    }
    error = errno;
    if (error == EEXIST) {
      return Placed::taken;
    }
    if (!link_unsupported(error)) {
      return Placed::failed;
    }
    naming = Naming::rename_noreplace;
  }
  if (naming == Naming::rename_noreplace) {
    if (::renameat2(dir_fd, temp_name.c_str(), dir_fd, target.c_str(), RENAME_NOREPLACE) == 0) {
      temp_gone = true;
      return Placed::done;
    }
    error = errno;
    if (error == EEXIST) {
      return Placed::taken;
    }
    if (!rename_unsupported(error)) {
      return Placed::failed;
    }
    naming = Naming::placeholder;
  }
  // Last resort: claim the name with an exclusive create, then move the
  // content over our own empty placeholder.
  const int fd = ::openat(dir_fd, target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return error == EEXIST ? Placed::taken : Placed::failed;
  }
  ::close(fd);
  if (::renameat(dir_fd, temp_name.c_str(), dir_fd, target.c_str()) != 0) {
    error = errno;
    ::unlinkat(dir_fd, target.c_str(), 0);
    return Placed::failed;
  }
  temp_gone = true;
  return Placed::done;
}

StoreResult failure(int error) { return StoreResult{false, std::string(), error}; }

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Writes the content as a file with no name and links it in only when it is
// complete, so there is nothing to clean up however the process ends. Gives
// nothing when this system cannot, so the caller takes the named way.
std::optional<StoreResult> store_unnamed(int dir_fd, const std::string& name, std::span<const std::uint8_t> bytes,
                                         std::string& final_name) {
  if (file_store_test_hooks().without_unnamed_files) {
    return std::nullopt;
  }
  Fd file(::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    if (unnamed_unsupported(errno)) {
      return std::nullopt;
    }
    return failure(errno);
  }
  // The name is given through /proc: linkat with AT_EMPTY_PATH would need
  // CAP_DAC_READ_SEARCH. A second, O_PATH handle keeps that road open after
  // the written one is closed (and its close checked). Checked before any
  // writing so a system without /proc costs nothing.
  Fd handle(::open(fd_link(file.get()).c_str(), O_PATH | O_CLOEXEC));
  struct stat written {};
  struct stat linked {};
  if (handle.get() < 0 || ::fstat(file.get(), &written) != 0 || ::fstat(handle.get(), &linked) != 0 ||
      written.st_dev != linked.st_dev || written.st_ino != linked.st_ino) {
    return std::nullopt;
  }
  if (const int error = write_synced(file, bytes); error != 0) {
    return failure(error);
  }
  before_naming();

  const std::string from = fd_link(handle.get());
  for (int number = 1; number <= kMaxNameNumber; ++number) {
    const std::string candidate = number == 1 ? name : numbered_name(name, number);
    if (::linkat(AT_FDCWD, from.c_str(), dir_fd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      final_name = candidate;
      return StoreResult{true, std::string(), 0};
    }
    const int error = errno;
    if (error == EEXIST) {
      continue;
    }
    // A file system with unnamed files but no links: written for nothing,
    // yet nothing to remove either.
    if (link_unsupported(error)) {
      return std::nullopt;
    }
    return failure(error);
  }
  return failure(EEXIST);
}

// The way for file systems without unnamed files: a hidden temporary name
// next to the target, renamed or linked to the final name when complete.
StoreResult store_named(int dir_fd, const std::string& name, std::span<const std::uint8_t> bytes,
                        std::string& final_name) {
  std::string temp_name;
  Fd file(create_temp(dir_fd, name, temp_name));
  if (file.get() < 0) {
    return failure(errno);
  }
  if (const int error = write_synced(file, bytes); error != 0) {
    file.reset();
    ::unlinkat(dir_fd, temp_name.c_str(), 0);
    return failure(error);
  }
  before_naming();

  Naming naming = Naming::link;
  bool temp_gone = false;
  int error = 0;
  for (int number = 1; number <= kMaxNameNumber; ++number) {
    const std::string candidate = number == 1 ? name : numbered_name(name, number);
    const Placed placed = place(dir_fd, temp_name, candidate, naming, temp_gone, error);
    if (placed == Placed::done) {
      final_name = candidate;
      break;
    }
    if (placed == Placed::failed) {
      break;
    }
  }
  if (!temp_gone) {
    ::unlinkat(dir_fd, temp_name.c_str(), 0);
  }
  if (final_name.empty()) {
    return failure(error != 0 ? error : EEXIST);
  }
  return StoreResult{true, std::string(), 0};
}

// Picks whichever strerror_r the C library declares: GNU returns the text,
// XSI fills the buffer and returns a status.
[[maybe_unused]] const char* pick_error_text(const char* text, const char*) { return text; }
[[maybe_unused]] const char* pick_error_text(int status, const char* buffer) { return status == 0 ? buffer : nullptr; }

}  // namespace

FileStoreTestHooks& file_store_test_hooks() {
  static FileStoreTestHooks hooks;
  return hooks;
}

StoreResult store_file_bytes_new(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) {
    return failure(EINVAL);
  }
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return failure(EINVAL);
  }
  const std::string folder = prefix.empty() ? std::string(".") : prefix;

  // Everything below works relative to this handle, so the folder cannot be
  // swapped out between steps. A folder we may write but not list still
  // works through O_PATH; only its final sync is lost then.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  bool dir_syncable = true;
  if (dir.get() < 0 && errno == EACCES) {
    dir.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    dir_syncable = false;
  }
  if (dir.get() < 0) {
    return failure(errno);
  }

  std::string final_name;
  std::optional<StoreResult> stored = store_unnamed(dir.get(), name, bytes, final_name);
  if (!stored) {
    final_name.clear();
    stored = store_named(dir.get(), name, bytes, final_name);
  }
  if (!stored->ok) {
    return *stored;
  }
  if (dir_syncable) {
    ::fsync(dir.get());  // best effort: makes the new name itself durable
  }
  return StoreResult{true, prefix + final_name, 0};
}

std::string system_error_text(int error_number) {
  char buffer[256] = {};
  const char* text = pick_error_text(strerror_r(error_number, buffer, sizeof(buffer)), buffer);
  if (text == nullptr || *text == '\0') {
    return "Unknown error " + std::to_string(error_number);
  }
  return text;
}

}  // namespace platform::base
