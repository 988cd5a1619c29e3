// The peer of the program's start-up: the least a Qt Widgets program does to show a window of the
// card composer's size on the same platform plugin.

#include <QApplication>
#include <QWidget>

#include "first_paint_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.installEventFilter(new bench::FirstPaintProbe(&app));
  QWidget window;
  window.setFixedSize(692, 895);
  window.show();
  return app.exec();
}
