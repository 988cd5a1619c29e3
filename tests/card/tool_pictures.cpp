#include "tool_pictures.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "picture_fixtures.h"
#include "program_fixture.h"

extern char** environ;

namespace card_tests {

namespace {

// Many times what the largest picture takes on a busy machine (a few seconds), and within the
// test's own time-out, so that a tool that hangs fails the test with its name.
constexpr auto kToolLimit = std::chrono::seconds(40);

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

::testing::AssertionResult run_tool(const std::vector<std::string>& command, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return ::testing::AssertionFailure() << command[0] << " cannot run (" << std::strerror(spawned)
                                         << "): tools/install-deps.sh installs it";
  const auto end = std::chrono::steady_clock::now() + kToolLimit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return ::testing::AssertionFailure() << command[0] << " did not end in time";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  const rt::ByteSet said = read_file(log);
  return ::testing::AssertionFailure() << command[0] << " failed: " << std::string(said.begin(), said.end());
}

std::string hex(QColor c) { return c.name(QColor::HexRgb).toStdString(); }

// convert's arguments for a picture of four quarters, before the output.
std::vector<std::string> quarters_arguments(QSize size, const Quarters& q) {
  const int w = size.width(), h = size.height(), hw = w / 2, hh = h / 2;
  std::vector<std::string> args = {"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "xc:" + hex(q[0])};
  const QRect parts[] = {QRect(hw, 0, w - hw, hh), QRect(0, hh, hw, h - hh), QRect(hw, hh, w - hw, h - hh)};
  for (int i = 0; i < 3; ++i) {
    const QRect& r = parts[i];
    args.insert(args.end(), {"(", "-size", std::to_string(r.width()) + "x" + std::to_string(r.height()),
                             "xc:" + hex(q[static_cast<size_t>(i) + 1]), ")", "-geometry",
                             "+" + std::to_string(r.left()) + "+" + std::to_string(r.top()), "-composite"});
  }
  return args;
}

}  // namespace

rt::ByteSet made_by(const std::vector<std::vector<std::string>>& steps, const std::string& result) {
  const std::string folder = make_temp_folder("图片工具");
  for (const std::vector<std::string>& step : steps) {
    std::vector<std::string> command;
    for (const std::string& a : step) command.push_back(replaced(a, "{dir}", folder));
    const ::testing::AssertionResult ran = run_tool(command, folder + "/log");
    EXPECT_TRUE(ran);
    if (!ran) break;
  }
  rt::ByteSet bytes = read_file(folder + "/" + result);
  EXPECT_FALSE(bytes.empty()) << "no " << result << " was made";
  remove_tree(folder);
  return bytes;
}

rt::ByteSet quarters_by_convert(QSize size, const Quarters& quarters, const std::string& format,
                                const std::vector<std::string>& options) {
  std::vector<std::string> convert = quarters_arguments(size, quarters);
  convert.insert(convert.end(), options.begin(), options.end());
  convert.push_back(format + ":{dir}/picture");
  return made_by({convert}, "picture");
}

rt::ByteSet photo_with_orientation(QSize stored, const Quarters& quarters, int orientation) {
  std::vector<std::string> convert = quarters_arguments(stored, quarters);
  convert.insert(convert.end(), {"-quality", "95", "{dir}/photo.jpg"});
  return made_by({convert,
                  {"exiftool", "-q", "-n", "-Orientation=" + std::to_string(orientation), "-overwrite_original",
                   "{dir}/photo.jpg"}},
                 "photo.jpg");
}

rt::ByteSet quarters_webp(QSize size, const Quarters& quarters) {
  std::vector<std::string> convert = quarters_arguments(size, quarters);
  convert.push_back("png24:{dir}/picture.png");
  return made_by({convert, {"cwebp", "-quiet", "-lossless", "{dir}/picture.png", "-o", "{dir}/picture.webp"}},
                 "picture.webp");
}

Quarters upright(const Quarters& q, int orientation) {
  switch (orientation) {
    case 3:  // upside down
      return {q[3], q[2], q[1], q[0]};
    case 6:  // stored lying on its left side: turned a quarter clockwise
      return {q[2], q[0], q[3], q[1]};
    case 8:  // lying on its right side: turned a quarter anticlockwise
      return {q[1], q[3], q[0], q[2]};
    default:
      return q;
  }
}

::testing::AssertionResult card_shows_quarters(const QImage& composed, std::string_view box, const Quarters& quarters,
                                               int tolerance) {
  const QRect r = testing_support::stored_rect(box);
  // Card rows 100 and 830 for the background; for the avatar, the middles of its quarters, well
  // inside the disc.
  const bool background = box == "图片框EX1";
  const int left = r.left() + r.width() / 4, right = r.left() + 3 * r.width() / 4;
  const int top = background ? r.top() + 100 : r.top() + r.height() / 4;
  const int bottom = background ? r.top() + 830 : r.top() + 3 * r.height() / 4;
  const QPoint probes[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
  for (size_t i = 0; i < 4; ++i) {
    const ::testing::AssertionResult near = colour_near(composed.pixel(probes[i]), quarters[i], tolerance);
    if (!near) return ::testing::AssertionFailure() << std::string(box) << " " << names[i] << ": " << near.message();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace card_tests
