// Writes the seed corpus: fuzz_make_seeds <dir> fills <dir>/<target>/ for every fuzz target.
// Run it after changing samples.cpp and keep the output under tests/fuzz/corpus/.

#include <QDir>
#include <QFile>
#include <cstdio>

#include "fuzz_bodies.h"
#include "samples.h"

namespace {

bool write_all(const QString& dir, const std::vector<fuzz::Sample>& samples) {
  if (!QDir().mkpath(dir)) return false;
  for (const auto& [name, bytes] : samples) {
    QFile f(dir + QLatin1Char('/') + QString::fromStdString(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  fuzz::ensure_gui_app();
  const QString root = QString::fromLocal8Bit(argv[1]);
  auto pictures = fuzz::valid_pictures();
  // Sizes past the picture box's pixel cap, and under it but past Qt's allocation limit.
  for (const auto& [w, h] : {std::pair{50000, 50000}, std::pair{14000, 14000}})
    for (auto& s : fuzz::huge_pictures(w, h)) pictures.push_back(std::move(s));
  const bool ok =
      write_all(root + "/picture_bytes", pictures) && write_all(root + "/dropped_files", fuzz::dropped_files_seeds()) &&
      write_all(root + "/date_time", fuzz::date_time_seeds()) && write_all(root + "/http_response", fuzz::http_seeds());
  if (!ok) std::fprintf(stderr, "could not write the corpus under %s\n", argv[1]);
  return ok ? 0 : 1;
}
