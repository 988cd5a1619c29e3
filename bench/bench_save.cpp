// Figures 7 and 8: the save without its message box against writing the same bytes the same
// careful way, and the whole road from a dropped 24-megapixel JPEG to its card saved as BMP
// against ImageMagick making the same card from the same file.
//
//   bench_save BASELINE.jpg PROGRESSIVE.jpg CONVERT OUT_DIR [runs]

#include <fcntl.h>
#include <unistd.h>

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "handlers.h"
#include "kit/dialogs.h"
#include "program_window.h"

using namespace bench;
using rt::CoreCommand;

namespace {

// The save as the button runs it, with the message box answered at once: its title tells whether
// the file was stored.
bool save_without_box() {
  static const QString kSaved = QString::fromUtf8(u8"暖萤宝提示：保存成功！");
  bool stored = false;
  kit::dialog_automation().message_box = [&](QMessageBox& box) { stored = box.windowTitle() == kSaved; };
  on_save_clicked();
  kit::dialog_automation().message_box = nullptr;
  return stored;
}

// The peer: the same bytes into the same folder, durably and atomically: a new temporary file,
// write, fsync, close, rename to the final name, fsync of the folder.
bool write_carefully(const std::string& dir, const std::string& name, const rt::ByteSet& bytes) {
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const std::string temp = "." + name + ".tmp";
  const int fd = openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  if (fd >= 0) ok = close(fd) == 0 && ok;
  ok = ok && renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0;
  ok = ok && fsync(dfd) == 0;
  close(dfd);
  return ok;
}

// Empties the folder between runs, so no save has to look for a free name.
size_t clear_bmp_files(const std::string& dir) {
  size_t size = 0, count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    if (++count == 1) size = static_cast<size_t>(entry.file_size());
    std::filesystem::remove(entry.path());
  }
  return count == 1 ? size : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s BASELINE PROGRESSIVE CONVERT OUT_DIR [runs]\n", argv[0]);
    return 2;
  }
  // Absolute: loading the program makes its own folder the current one.
  auto absolute = [](const char* path) { return std::filesystem::absolute(path).string(); };
  const std::string files[2] = {absolute(argv[1]), absolute(argv[2])};
  const char* kinds[2] = {"baseline", "progressive"};
  const std::string convert = argv[3];
  const std::string out_dir = std::filesystem::absolute(argv[4]).lexically_normal().string();
  const int runs = argc > 5 ? std::max(3, std::atoi(argv[5])) : 9;
  std::filesystem::create_directories(out_dir);
  clear_bmp_files(out_dir);

  ProgramWindow program(argc, argv);
  kit::KitWindow& w = program.window();
  rt::set_run_directory_for_tests(program_text(out_dir));

  // Figure 7, on the card as loaded.
  const rt::UnitRef box = layout::unit("图片框EX1");
  const rt::ByteSet bmp = rt::as_bytes(rt::call_core_command(
      CoreCommand::snapshot_window, {rt::call_core_command(CoreCommand::window_handle_of, {box})}));
  save_without_box();
  write_carefully(out_dir, "peer.bmp", bmp);
  clear_bmp_files(out_dir);
  std::vector<double> save_ms, peer_ms;
  size_t saved_size = 0;
  for (int i = 0; i < 2 * runs + 1; ++i) {
    bool ok = false;
    save_ms.push_back(time_ms([&] { ok = save_without_box(); }));
    saved_size = clear_bmp_files(out_dir);
    if (!ok || saved_size != bmp.size()) {
      std::fprintf(stderr, "the save failed or wrote %zu bytes\n", saved_size);
      return 1;
    }
    peer_ms.push_back(time_ms([&] { ok = write_carefully(out_dir, "peer.bmp", bmp); }));
    if (!ok || clear_bmp_files(out_dir) != bmp.size()) return 1;
  }
  const double save = median(save_ms), peer = median(peer_ms);
  report("7 save without box / careful write of same bytes", save / peer, 3.0,
         fmt("save %.2f ms, write+fsync+rename+fsync dir of the same %.0f bytes %.2f ms, medians", save,
             static_cast<double>(bmp.size()), peer));

  // Figure 8: a dropped file to its saved card.
  const std::string convert_out = out_dir + "/convert_card.bmp";
  for (int k = 0; k < 2; ++k) {
    rt::Text dropped = program_text(files[k]);
    auto road = [&] {
      on_file_dropped(dropped);
      w.composition().tick();
      return save_without_box();
    };
    auto peer_road = [&] {
      return run_child(
          {convert, "-define", "jpeg:size=960x1704", files[k], "-resize", "480x852!", "BMP3:" + convert_out});
    };
    road();
    peer_road();
    clear_bmp_files(out_dir);
    const QImage& layer = program.unit(box).layer();
    if (qAlpha(layer.pixel(layer.width() / 2, layer.height() / 2)) != 255) {
      std::fprintf(stderr, "the dropped %s shows no picture\n", files[k].c_str());
      return 1;
    }
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
      bool ok = false;
      ours.push_back(time_ms([&] { ok = road(); }));
      if (!ok || clear_bmp_files(out_dir) != bmp.size()) {
        std::fprintf(stderr, "the dropped picture's card was not saved\n");
        return 1;
      }
      settle(5);
      const ChildRun c = peer_road();
      if (c.exit_code != 0 || clear_bmp_files(out_dir) != bmp.size()) {
        std::fprintf(stderr, "convert failed\n");
        return 1;
      }
      theirs.push_back(c.wall_ms);
    }
    const double o = median(ours), t = median(theirs);
    const std::string name = std::string("8 dropped ") + kinds[k] + " JPEG to saved BMP / convert";
    report(name.c_str(), o / t, 0.5, fmt("drop + tick + save %.1f ms, convert %.1f ms, medians of %g", o, t, runs));
  }
  return 0;
}
