// The card composer as its own main() starts it, with the first-paint probe installed on the
// application object before the start routine runs. Nothing in the program changes.

#include <QCoreApplication>

#include "first_paint_probe.h"
#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

namespace {
int start_with_probe() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new bench::FirstPaintProbe(app));
  return start_program();
}
}  // namespace

int main(int argc, char** argv) { return rt::application_startup(argc, argv, layout::kProgram, &start_with_probe); }
