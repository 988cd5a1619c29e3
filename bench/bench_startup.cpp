// Figures 1 and 2: the real program against a minimal Qt Widgets window of the same size, each
// started as a fresh process, alternately. Start-up is from just before the spawn to the moment
// the first top-level paint has been flushed; memory is VmRSS after that paint and 500 ms idle.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"

using namespace bench;

namespace {

struct Sample {
  double start_ms = -1;
  double rss_kb = -1;
};

Sample run_once(const std::string& exe) {
  const ChildRun r = run_child({exe}, true);
  const double painted = field(r.out, "first_paint_ns");
  if (r.exit_code != 0 || painted <= 0) {
    std::fprintf(stderr, "%s: exit %d, output \"%s\"\n", exe.c_str(), r.exit_code, r.out.c_str());
    return {};
  }
  return {(painted - static_cast<double>(r.start_ns)) / 1e6, field(r.out, "rss_kb")};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // Both programs on the same platform plugin; offscreen unless the caller chose one.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string dir = own_folder();
  const std::string program = dir + "/bench_program_start";
  const std::string minimal = dir + "/minimal_window";

  // One untimed start each: the font cache and the shared libraries in the page cache.
  run_once(program);
  run_once(minimal);

  std::vector<double> ours_ms, peer_ms, ours_rss, peer_rss;
  for (int i = 0; i < runs; ++i) {
    const Sample a = run_once(program);
    const Sample b = run_once(minimal);
    if (a.start_ms < 0 || b.start_ms < 0) return 1;
    ours_ms.push_back(a.start_ms);
    peer_ms.push_back(b.start_ms);
    ours_rss.push_back(a.rss_kb);
    peer_rss.push_back(b.rss_kb);
  }
  const double om = median(ours_ms), pm = median(peer_ms), orss = median(ours_rss), prss = median(peer_rss);
  std::printf("platform %s, %d runs each, alternating\n", std::getenv("QT_QPA_PLATFORM"), runs);
  report("1 start-up to first paint / minimal window", om / pm, 1.5,
         fmt("program %.1f ms, minimal window %.1f ms, medians, exec to flushed first paint", om, pm));
  report("2 resident memory idle / minimal window", orss / prss, 1.5,
         fmt("program %.1f MB, minimal window %.1f MB, VmRSS after first paint + 500 ms", orss / 1024, prss / 1024));
  return 0;
}
