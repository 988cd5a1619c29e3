// Figures 5 and 6: writing a 24-megapixel JPEG's bytes to the card's background box until the card
// is recomposed, against djpeg decoding the same file at 1/4 scale, and the peak memory of it
// against ImageMagick making the card-sized BMP; then how fast a picture declaring 30,000 x 30,000
// pixels is turned away.
// Figures 9 and 10: a 6000 x 6000 GIF and a 12000 x 9000 BMP to the card, time and peak memory,
// against ImageMagick's convert making the card-sized BMP of each.
//
//   bench_picture BASELINE.jpg PROGRESSIVE.jpg HUGE.jpg TINY.jpg CONVERT OUT_DIR [runs]
//   bench_picture --large GIF BMP CONVERT OUT_DIR [runs]
//   bench_picture --memory FILE     (the memory child: one decode in a fresh process)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "program_window.h"
#include "services/base/file_store.h"

using namespace bench;

namespace {

constexpr rt::UnitRef kBox = layout::unit("图片框EX1");

struct Timed {
  double set_ms, tick_ms;
};

// A file's bytes as the drop handler holds them: a value handed on to the box as it is, uncopied.
rt::Value picture_file(const std::string& file) { return rt::Value{platform::base::load_file_bytes(file)}; }

Timed write_picture(kit::KitWindow& w, const rt::Value& bytes) {
  Timed t{};
  t.set_ms = time_ms([&] { rt::set_unit_property(kBox, rt::prop::picture, bytes); });
  t.tick_ms = time_ms([&] { w.composition().tick(); });
  return t;
}

bool box_shows_picture(const ProgramWindow& p) {
  const QImage& layer = p.unit(kBox).layer();
  return qAlpha(layer.pixel(layer.width() / 2, layer.height() / 2)) == 255;
}

// The window loaded, the file read; then only the write to the box and the next tick are watched.
int memory_child(int argc, char** argv, const std::string& file) {
  ProgramWindow program(argc, argv);
  const rt::Value bytes = picture_file(file);
  settle(50);
  reset_peak_rss();
  const long baseline = status_kb("VmRSS");
  write_picture(program.window(), bytes);
  const long peak = status_kb("VmHWM");
  std::printf("increase_kb=%ld hwm_kb=%ld baseline_kb=%ld shown=%d\n", peak - baseline, peak, baseline,
              box_shows_picture(program) ? 1 : 0);
  return 0;
}

// Peak memory of writing `file` to the box, each in a fresh process, as the rise of VmHWM over the
// resident size just before: medians of the rise and of the whole process's peak, in kB; negative
// when the child failed or showed no picture.
struct Peak {
  double rise_kb, whole_kb;
};
Peak our_peak(const std::string& file, int runs) {
  std::vector<double> rise, whole;
  for (int i = 0; i < runs; ++i) {
    const ChildRun m = run_child({own_folder() + "/bench_picture", "--memory", file}, true);
    if (m.exit_code != 0 || field(m.out, "shown") != 1) {
      std::fprintf(stderr, "memory child failed: %s\n", m.out.c_str());
      return {-1, -1};
    }
    rise.push_back(field(m.out, "increase_kb"));
    whole.push_back(field(m.out, "hwm_kb"));
  }
  return {median(rise), median(whole)};
}

// The peak memory of a peer's run, taken by a small parent so that none of ours is counted as its;
// negative when it failed.
double peer_peak_kb(std::vector<std::string> command) {
  command.insert(command.begin(), own_folder() + "/peak_rss");
  const ChildRun c = run_child(command, true);
  return c.exit_code == 0 && field(c.out, "exit") == 0 ? field(c.out, "max_rss_kb") : -1;
}

// Figures 9 and 10: each picture written to the box with its tick, against convert reading the
// file and writing the card-sized BMP; then the peak memory of both.
int large_figures(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s --large GIF BMP CONVERT OUT_DIR [runs]\n", argv[0]);
    return 2;
  }
  const std::string files[2] = {std::filesystem::absolute(argv[2]).string(),
                                std::filesystem::absolute(argv[3]).string()};
  const std::string convert = argv[4], out = std::filesystem::absolute(argv[5]).string() + "/convert_large.bmp";
  const int runs = argc > 6 ? std::max(3, std::atoi(argv[6])) : 9;
  const char* names[2] = {"9 6000x6000 GIF", "10 12000x9000 BMP"};
  // The first frame, resized as the box stretches it.
  const auto peer = [&](const std::string& file) {
    return std::vector<std::string>{convert, file + "[0]", "-resize", "480x852!", "BMP3:" + out};
  };
  ProgramWindow program(argc, argv);
  for (int k = 0; k < 2; ++k) {
    const rt::Value bytes = picture_file(files[k]);
    const auto file_size = static_cast<double>(std::filesystem::file_size(files[k]));
    write_picture(program.window(), bytes);
    settle();
    if (!box_shows_picture(program)) {
      std::fprintf(stderr, "the box shows no picture after writing %s\n", files[k].c_str());
      return 1;
    }
    std::vector<double> ours_ms, convert_ms;
    for (int i = 0; i < runs; ++i) {
      const Timed t = write_picture(program.window(), bytes);
      ours_ms.push_back(t.set_ms + t.tick_ms);
      settle(5);
      const ChildRun c = run_child(peer(files[k]));
      if (c.exit_code != 0) return 1;
      convert_ms.push_back(c.wall_ms);
    }
    const double ours = median(ours_ms), theirs = median(convert_ms);
    report((std::string(names[k]) + " to card / convert").c_str(), ours / theirs, 0.5,
           fmt("set property + tick %.1f ms, convert -resize 480x852! %.1f ms, medians of %g; file %.1f MB", ours,
               theirs, runs, file_size / 1e6));

    const Peak peak = our_peak(files[k], 3);
    std::vector<double> im;
    for (int i = 0; i < 3; ++i) im.push_back(peer_peak_kb(peer(files[k])));
    const double c = median(im);
    if (peak.rise_kb < 0 || c <= 0) return 1;
    // The box keeps its own copy of the file's bytes: that much of the rise is the file itself.
    const double file_kb = file_size / 1024;
    report((std::string(names[k]) + " peak RSS / convert").c_str(), peak.rise_kb / c, 0.6,
           fmt("our VmHWM rise %.1f MB (%.1f MB of it the box's copy of the file, whole process %.1f MB), "
               "convert %.1f MB",
               peak.rise_kb / 1024, file_kb / 1024, peak.whole_kb / 1024, c / 1024));
  }
  std::filesystem::remove(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--memory")
    return memory_child(argc, argv, std::filesystem::absolute(argv[2]).string());
  if (argc >= 2 && std::string(argv[1]) == "--large") return large_figures(argc, argv);
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s BASELINE PROGRESSIVE HUGE TINY CONVERT OUT_DIR [runs]\n", argv[0]);
    return 2;
  }
  // Absolute: loading the program makes its own folder the current one.
  auto absolute = [](const char* path) { return std::filesystem::absolute(path).string(); };
  const std::string files[2] = {absolute(argv[1]), absolute(argv[2])};
  const char* kinds[2] = {"baseline", "progressive"};
  const std::string huge = absolute(argv[3]), tiny = absolute(argv[4]), convert = argv[5], out_dir = absolute(argv[6]);
  const int runs = argc > 7 ? std::max(3, std::atoi(argv[7])) : 9;
  const std::string convert_out = out_dir + "/convert_card.bmp";
  auto convert_peak_kb = [&](const std::string& file) {
    return peer_peak_kb({convert, "-define", "jpeg:size=960x1704", file, "-resize", "480x852!", "BMP3:" + convert_out});
  };

  ProgramWindow program(argc, argv);
  kit::KitWindow& w = program.window();
  double baseline_set_ms = 0, baseline_total_ms = 0;

  for (int k = 0; k < 2; ++k) {
    const std::string& file = files[k];
    const rt::Value bytes = picture_file(file);
    write_picture(w, bytes);
    run_child({"djpeg", "-scale", "1/4", "-outfile", "/dev/null", file});
    settle();
    if (!box_shows_picture(program)) {
      std::fprintf(stderr, "the box shows no picture after writing %s\n", file.c_str());
      return 1;
    }
    std::vector<double> set_ms, total_ms, djpeg_ms;
    for (int i = 0; i < runs; ++i) {
      const Timed t = write_picture(w, bytes);
      set_ms.push_back(t.set_ms);
      total_ms.push_back(t.set_ms + t.tick_ms);
      settle(5);
      const ChildRun d = run_child({"djpeg", "-scale", "1/4", "-outfile", "/dev/null", file});
      if (d.exit_code != 0) return 1;
      djpeg_ms.push_back(d.wall_ms);
    }
    const double ours = median(total_ms), peer = median(djpeg_ms);
    if (k == 0) {
      baseline_set_ms = median(set_ms);
      baseline_total_ms = ours;
    }
    const std::string name = std::string("5 24 MP ") + kinds[k] + " JPEG to card / djpeg 1/4";
    report(name.c_str(), ours / peer, 1.3,
           fmt("set property + tick %.1f ms (tick %.2f ms), djpeg -scale 1/4 %.1f ms, medians of %g", ours,
               ours - median(set_ms), peer, runs));

    // Peak memory: ours in a fresh process, one decode each, as the rise of VmHWM over the
    // resident size just before; convert's as its whole peak (wait4's ru_maxrss).
    const Peak peak = our_peak(file, 3);
    std::vector<double> im;
    for (int i = 0; i < 3; ++i) {
      const double c = convert_peak_kb(file);
      if (c <= 0) return 1;
      im.push_back(c);
    }
    if (peak.rise_kb < 0) return 1;
    const double idle = convert_peak_kb(tiny);
    const double r = peak.rise_kb, c = median(im);
    const std::string mem_name = std::string("5 peak RSS ") + kinds[k] + " / convert max RSS";
    report(mem_name.c_str(), r / c, 0.6,
           fmt("our VmHWM rise %.1f MB (whole process %.1f MB), convert %.1f MB (%.1f MB above its "
               "own on a 16x16 JPEG)",
               r / 1024, peak.whole_kb / 1024, c / 1024, (c - idle) / 1024));
  }
  std::filesystem::remove(convert_out);

  // A picture whose header declares 30,000 x 30,000 pixels.
  const rt::Value declared = picture_file(huge);
  std::vector<double> reject_ms, reject_total_ms;
  for (int i = 0; i < 10 * runs + 1; ++i) {
    const Timed t = write_picture(w, declared);
    reject_ms.push_back(t.set_ms);
    reject_total_ms.push_back(t.set_ms + t.tick_ms);
  }
  if (box_shows_picture(program)) {
    std::fprintf(stderr, "the 30,000 x 30,000 picture was not turned away\n");
    return 1;
  }
  const double rej = median(reject_ms);
  std::printf("turned away with the next tick: %.3f ms against %.1f ms for the 24 MP baseline decode with its tick\n",
              median(reject_total_ms), baseline_total_ms);
  report("6 30000x30000 rejected / 24 MP decode", rej / baseline_set_ms, 0.01,
         fmt("set property %.3f ms against %.1f ms for the 24 MP baseline JPEG, medians", rej, baseline_set_ms));
  return 0;
}
