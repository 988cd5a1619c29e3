#include "services/base/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "services/base/file_store_testing.h"

namespace {

using platform::base::ByteSet;
using platform::base::file_store_test_hooks;
using platform::base::load_file_bytes;
using platform::base::store_file_bytes_new;
using platform::base::StoreResult;
using platform::base::system_error_text;

// A fresh folder per test, removed afterwards whatever its permissions.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "card-base-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (entry.is_directory(ignored)) {
        ::chmod(entry.path().c_str(), 0700);
      }
    }
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Names in a folder, hidden ones included, sorted.
std::vector<std::string> list(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void write_raw(const std::string& path, const ByteSet& bytes, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ::close(fd);
  ::chmod(path.c_str(), mode);
}

ByteSet all_byte_values() {
  ByteSet bytes(256 * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Runs `check` as a user whom file permissions bind: as it is, or, for root (who reads and writes
// anywhere), in a child process that has become "nobody". Returns what the check returned.
template <class Check>
bool without_privileges(Check check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
      ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- loading ----

enum class Prepare { none, folder, empty_file, unreadable_file, full_file };

struct LoadCase {
  const char* label;
  Prepare prepare;
  bool use_empty_path;
  bool needs_non_root;
  bool expect_content;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class LoadFileBytesTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadFileBytesTable, Loads) {
  const LoadCase& c = GetParam();
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder / "item.bmp";
  const ByteSet content = all_byte_values();
  switch (c.prepare) {
    case Prepare::none:
      break;
    case Prepare::folder:
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      break;
    case Prepare::empty_file:
      write_raw(path, {});
      break;
    case Prepare::unreadable_file:
      write_raw(path, content, 0200);
      break;
    case Prepare::full_file:
      write_raw(path, content);
      break;
  }
  const auto load_as_expected = [&] {
    const ByteSet loaded = load_file_bytes(c.use_empty_path ? std::string() : path);
    return c.expect_content ? loaded == content : loaded.empty();
  };
  if (c.needs_non_root) {
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);  // others may look in, as in a home folder
    EXPECT_TRUE(without_privileges(load_as_expected));
  } else {
    EXPECT_TRUE(load_as_expected());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFileBytesTable,
                         ::testing::Values(LoadCase{"empty_name", Prepare::full_file, true, false, false},
                                           LoadCase{"folder", Prepare::folder, false, false, false},
                                           LoadCase{"missing_file", Prepare::none, false, false, false},
                                           LoadCase{"empty_file", Prepare::empty_file, false, false, false},
                                           LoadCase{"no_read_access", Prepare::unreadable_file, false, true, false},
                                           LoadCase{"all_byte_values", Prepare::full_file, false, false, true}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.label); });

TEST(LoadFileBytes, LargeFileComesBackWhole) {
  TempFolder folder;
  ByteSet content(3 * 1024 * 1024 + 17);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 31 + 7);
  write_raw(folder / "big.bmp", content);
  EXPECT_EQ(load_file_bytes(folder / "big.bmp"), content);
}

// Special files: each gives nothing, at once. A load still waiting after the limit is freed by
// opening the other end of the pipe, so a regression fails the test instead of hanging it.
struct TimedLoad {
  bool in_time;
  ByteSet bytes;
};

TimedLoad load_within(const std::string& path, std::chrono::seconds limit) {
  std::packaged_task<ByteSet()> task([path] { return load_file_bytes(path); });
  std::future<ByteSet> result = task.get_future();
  std::thread loader(std::move(task));
  const bool in_time = result.wait_for(limit) == std::future_status::ready;
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  loader.join();
  return {in_time, result.get()};
}

enum class Special { fifo, link_to_fifo, char_device, socket };

struct SpecialCase {
  const char* label;
  Special kind;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.label; }

class LoadSpecialFile : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(LoadSpecialFile, GivesNothingWithoutWaiting) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::string path = folder / "item.png";
  int socket_fd = -1;
  switch (GetParam().kind) {
    case Special::fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
      break;
    case Special::link_to_fifo:
      ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
      ASSERT_EQ(::symlink("pipe", path.c_str()), 0);
      break;
    case Special::char_device:
      path = "/dev/null";
      break;
    case Special::socket: {
      socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_GE(socket_fd, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof(address.sun_path));
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
      ASSERT_EQ(::listen(socket_fd, 1), 0);
      break;
    }
  }
  const TimedLoad load = load_within(path, std::chrono::seconds(5));
  if (socket_fd >= 0) ::close(socket_fd);
  EXPECT_TRUE(load.in_time) << "the load waited on " << path;
  EXPECT_TRUE(load.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSpecialFile,
    ::testing::Values(SpecialCase{"fifo", Special::fifo}, SpecialCase{"link_to_fifo", Special::link_to_fifo},
                      SpecialCase{"char_device", Special::char_device}, SpecialCase{"socket", Special::socket}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.label); });

// ---- storing ----

TEST(StoreFileBytesNew, WritesANewFileExactly) {
  TempFolder folder;
  const ByteSet content = all_byte_values();
  const StoreResult r = store_file_bytes_new(folder / "card.bmp", content);
  ASSERT_TRUE(r.ok) << system_error_text(r.error_number);
  EXPECT_EQ(r.final_path, folder / "card.bmp");
  EXPECT_EQ(r.error_number, 0);
  EXPECT_EQ(load_file_bytes(r.final_path), content);
  EXPECT_EQ(list(folder.path()), (std::vector<std::string>{"card.bmp"}));  // no temporary left
}

TEST(StoreFileBytesNew, StoresAnEmptyFile) {
  TempFolder folder;
  const StoreResult r = store_file_bytes_new(folder / "empty.bmp", {});
  ASSERT_TRUE(r.ok) << system_error_text(r.error_number);
  struct stat info {};
  ASSERT_EQ(::stat(r.final_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
}

TEST(StoreFileBytesNew, NeverReplacesAndNumbersTheNextNames) {
  TempFolder folder;
  const ByteSet first{1, 2, 3};
  const ByteSet second{4, 5, 6, 7};
  const ByteSet third{8};

  const StoreResult a = store_file_bytes_new(folder / "card.bmp", first);
  const StoreResult b = store_file_bytes_new(folder / "card.bmp", second);
  const StoreResult c = store_file_bytes_new(folder / "card.bmp", third);
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  EXPECT_EQ(a.final_path, folder / "card.bmp");
  EXPECT_EQ(b.final_path, folder / "card (2).bmp");
  EXPECT_EQ(c.final_path, folder / "card (3).bmp");
  EXPECT_EQ(load_file_bytes(folder / "card.bmp"), first);
  EXPECT_EQ(load_file_bytes(folder / "card (2).bmp"), second);
  EXPECT_EQ(load_file_bytes(folder / "card (3).bmp"), third);
  EXPECT_EQ(list(folder.path()), (std::vector<std::string>{"card (2).bmp", "card (3).bmp", "card.bmp"}));
}

TEST(StoreFileBytesNew, NumberGoesBeforeTheLastDotOrAtTheEnd) {
  TempFolder folder;
  const ByteSet bytes{42};
  for (const char* name : {"archive.tar.gz", "plain", ".hidden"}) {
    ASSERT_TRUE(store_file_bytes_new(folder / name, bytes).ok);
  }
  EXPECT_EQ(store_file_bytes_new(folder / "archive.tar.gz", bytes).final_path, folder / "archive.tar (2).gz");
  EXPECT_EQ(store_file_bytes_new(folder / "plain", bytes).final_path, folder / "plain (2)");
  EXPECT_EQ(store_file_bytes_new(folder / ".hidden", bytes).final_path, folder / ".hidden (2)");
}

TEST(StoreFileBytesNew, SkipsNumbersAlreadyTaken) {
  TempFolder folder;
  write_raw(folder / "card.bmp", {1});
  write_raw(folder / "card (2).bmp", {2});
  const StoreResult r = store_file_bytes_new(folder / "card.bmp", ByteSet{3});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.final_path, folder / "card (3).bmp");
  EXPECT_EQ(load_file_bytes(folder / "card (2).bmp"), ByteSet{2});
}

TEST(StoreFileBytesNew, ExistingFolderNameIsNotTouched) {
  TempFolder folder;
  ASSERT_EQ(::mkdir((folder / "card.bmp").c_str(), 0755), 0);
  const StoreResult r = store_file_bytes_new(folder / "card.bmp", ByteSet{9});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.final_path, folder / "card (2).bmp");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "card.bmp"));
}

TEST(StoreFileBytesNew, RelativeNameStaysRelative) {
  TempFolder folder;
  const std::string old_cwd = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(folder.path().c_str()), 0);
  const StoreResult r = store_file_bytes_new("card.bmp", ByteSet{5});
  const StoreResult again = store_file_bytes_new("card.bmp", ByteSet{6});
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
  ASSERT_TRUE(r.ok && again.ok);
  EXPECT_EQ(r.final_path, "card.bmp");
  EXPECT_EQ(again.final_path, "card (2).bmp");
  EXPECT_EQ(load_file_bytes(folder / "card (2).bmp"), ByteSet{6});
}

TEST(StoreFileBytesNew, EmptyOrFolderOnlyPathIsRejected) {
  TempFolder folder;
  const StoreResult empty = store_file_bytes_new("", ByteSet{1});
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error_number, EINVAL);
  const StoreResult trailing = store_file_bytes_new(folder.path() + "/", ByteSet{1});
  EXPECT_FALSE(trailing.ok);
  EXPECT_EQ(trailing.error_number, EINVAL);
  EXPECT_TRUE(list(folder.path()).empty());
}

TEST(StoreFileBytesNew, FolderWithoutWriteAccessFails) {
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  EXPECT_TRUE(without_privileges([&] {
    const StoreResult r = store_file_bytes_new(folder / "card.bmp", ByteSet{1, 2});
    return !r.ok && r.error_number == EACCES;
  }));
  EXPECT_TRUE(list(folder.path()).empty());
}

TEST(StoreFileBytesNew, MissingFolderFails) {
  TempFolder folder;
  const StoreResult r = store_file_bytes_new(folder / "absent/card.bmp", ByteSet{1});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error_number, ENOENT);
  EXPECT_TRUE(r.final_path.empty());
  EXPECT_TRUE(list(folder.path()).empty());
}

// ---- the two ways a save is written: as an unnamed file, or under a hidden name where the file
// system has no unnamed files ----

// A folder base where saves take the unnamed way: its file system has unnamed files (O_TMPFILE) and
// /proc is there to link them in by. None if there is no such base here.
std::filesystem::path base_with_unnamed_files() {
  for (const std::filesystem::path& base :
       {std::filesystem::temp_directory_path(), std::filesystem::path("/dev/shm")}) {
    const int fd = ::open(base.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    const bool linkable = ::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0;
    ::close(fd);
    if (linkable) return base;
  }
  return {};
}

enum class Route { unnamed, hidden_name };

const char* route_name(Route route) { return route == Route::unnamed ? "unnamed" : "hidden_name"; }
void PrintTo(Route route, std::ostream* os) { *os << route_name(route); }

class StoreRoute : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    base_ = std::filesystem::temp_directory_path();
    if (GetParam() == Route::unnamed) {
      base_ = base_with_unnamed_files();
      if (base_.empty()) GTEST_SKIP() << "no file system here has unnamed files";
    }
    file_store_test_hooks().without_unnamed_files = GetParam() == Route::hidden_name;
  }
  void TearDown() override { file_store_test_hooks() = {}; }

  std::filesystem::path base_;
};

TEST_P(StoreRoute, SavesWholeUnderTheNextFreeNameAndLeavesNoHiddenName) {
  TempFolder folder(base_);
  write_raw(folder / "card.bmp", {1});
  std::vector<std::string> before_naming;
  file_store_test_hooks().before_naming = [&] { before_naming = list(folder.path()); };
  const ByteSet content = all_byte_values();
  const StoreResult r = store_file_bytes_new(folder / "card.bmp", content);
  ASSERT_TRUE(r.ok) << system_error_text(r.error_number);
  EXPECT_EQ(r.final_path, folder / "card (2).bmp");
  EXPECT_EQ(load_file_bytes(r.final_path), content);
  EXPECT_EQ(list(folder.path()), (std::vector<std::string>{"card (2).bmp", "card.bmp"}));
  // Written and synced, not yet named: only the hidden way shows a name meanwhile.
  if (GetParam() == Route::unnamed) {
    EXPECT_EQ(before_naming, std::vector<std::string>{"card.bmp"});
  } else {
    ASSERT_EQ(before_naming.size(), 2u);
    EXPECT_EQ(before_naming[0].rfind(".card.bmp.", 0), 0u) << before_naming[0];
  }
}

// A folder one may write into but not list, as a drop box.
TEST_P(StoreRoute, SavesIntoAFolderThatCannotBeListed) {
  TempFolder folder(base_);
  const ByteSet content{7, 8, 9};
  ASSERT_EQ(::chmod(folder.path().c_str(), ::geteuid() == 0 ? 0733 : 0300), 0);
  EXPECT_TRUE(without_privileges([&] {
    const StoreResult r = store_file_bytes_new(folder / "card.bmp", content);
    return r.ok && r.final_path == folder / "card.bmp" && load_file_bytes(r.final_path) == content;
  }));
  ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
  EXPECT_EQ(list(folder.path()), std::vector<std::string>{"card.bmp"});
}

// A full disk, simulated with a file-size limit: write fails with EFBIG part
// way through and neither the file nor its temporary may remain.
TEST_P(StoreRoute, WriteFailureLeavesNothingBehind) {
  TempFolder folder(base_);
  const std::string target = folder / "card.bmp";
  const ByteSet content(256 * 1024, 0xAB);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(200);
    const StoreResult r = store_file_bytes_new(target, content);
    ::_exit(r.ok ? 201 : (r.error_number > 0 && r.error_number < 200 ? r.error_number : 202));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EFBIG);
  EXPECT_TRUE(list(folder.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Routes, StoreRoute, ::testing::Values(Route::unnamed, Route::hidden_name),
                         [](const ::testing::TestParamInfo<Route>& info) {
                           return std::string(route_name(info.param));
                         });

// A save killed after writing, before naming, leaves the folder exactly as it was.
TEST(StoreFileBytesNew, KilledBeforeNamingLeavesTheFolderAsItWas) {
  const std::filesystem::path base = base_with_unnamed_files();
  if (base.empty()) GTEST_SKIP() << "no file system here has unnamed files";
  TempFolder folder(base);
  write_raw(folder / "card.bmp", {1});
  const std::vector<std::string> before = list(folder.path());

  int reached[2];
  ASSERT_EQ(::pipe2(reached, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reached[0]);
    file_store_test_hooks().before_naming = [&] {
      const char mark = 'w';
      if (::write(reached[1], &mark, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    };
    store_file_bytes_new(folder / "card.bmp", ByteSet(64 * 1024, 0x5A));
    ::_exit(4);  // the hook never ran
  }
  ::close(reached[1]);
  pollfd wait_for{reached[0], POLLIN, 0};
  char mark = 0;
  const bool at_hook = ::poll(&wait_for, 1, 10000) == 1 && ::read(reached[0], &mark, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(reached[0]);
  ASSERT_TRUE(at_hook) << "the save never got to naming its file";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(list(folder.path()), before);
}

TEST(SystemErrorText, UsesTheSystemWording) {
  EXPECT_FALSE(system_error_text(EACCES).empty());
  EXPECT_NE(system_error_text(EACCES), system_error_text(ENOSPC));
  EXPECT_FALSE(system_error_text(99999).empty());
}

}  // namespace
