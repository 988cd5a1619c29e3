// Writes the main window's layout, from the program's own table, as a file that run_e2e.sh
// sources: the window's size, then each unit's centre ("x y") and rectangle ("WxH+X+Y", as
// ImageMagick writes a region) by its stored name, in window coordinates.
//
//   e2e_write_layout OUTPUT

#include <cstdio>

#include "layout_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "# The card composer's layout, written from its layout table at build time.\n");
  std::fprintf(out, "WIN_W=%d\nWIN_H=%d\n", layout::kWindowWidth, layout::kWindowHeight);
  std::fprintf(out, "declare -A UNIT_CENTRE UNIT_RECT\n");
  for (const rt::UnitRecord& u : layout::kMainUnits) {
    const int name_length = static_cast<int>(u.name.size());
    const rt::Rect& r = u.rect;
    std::fprintf(out, "UNIT_CENTRE[\"%.*s\"]=\"%d %d\"\n", name_length, u.name.data(), r.left + r.width / 2,
                 r.top + r.height / 2);
    std::fprintf(out, "UNIT_RECT[\"%.*s\"]=\"%dx%d+%d+%d\"\n", name_length, u.name.data(), r.width, r.height, r.left,
                 r.top);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
