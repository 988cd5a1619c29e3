#pragma once
// Ways into the file store that only tests use; the program leaves them alone.

#include <functional>

namespace platform::base {

struct FileStoreTestHooks {
  // Runs once a save's content is written and synced, just before it gets its name.
  std::function<void()> before_naming;
  // Saves as on a file system without unnamed files: through a hidden temporary name.
  bool without_unnamed_files = false;
};

FileStoreTestHooks& file_store_test_hooks();

}  // namespace platform::base
