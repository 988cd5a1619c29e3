// Figures 3 and 4: a recomposition of the whole window against a bare QPainter drawing the same
// layers, and one slider change (press on an arrow, its handler, the next tick) against the
// whole-window recomposition.

#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_common.h"
#include "handlers.h"
#include "kit/skin.h"
#include "program_window.h"

using namespace bench;

namespace {

struct Layer {
  QPoint at;
  const QImage* image;
  int opacity;
};

void send_mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 41;
  ProgramWindow program(argc, argv);
  kit::KitWindow& w = program.window();

  // The peer draws what the window composes: the skin's face, then every shown layer bottom up.
  const QImage face = dynamic_cast<kit::Skin&>(program.unit(layout::unit("窗口EX1"))).face(kit::PressLook::normal);
  std::vector<Layer> layers;
  for (int id = w.unit_count() - 1; id >= 1; --id) {
    const kit::Unit* u = w.unit(id);
    if (u && u->shown() && u->has_layer() && u->opacity() > 0)
      layers.push_back({u->rect().topLeft(), &u->layer(), u->opacity()});
  }
  QImage canvas(w.composition().composed().size(), QImage::Format_ARGB32_Premultiplied);
  auto bare_painter = [&] {
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, face);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const Layer& l : layers) {
      p.setOpacity(l.opacity / 255.0);
      p.drawImage(l.at, *l.image);
    }
  };

  for (int i = 0; i < 5; ++i) {
    w.composition().compose_all();
    bare_painter();
  }
  std::vector<double> kit_ms, peer_ms;
  for (int i = 0; i < runs; ++i) {
    kit_ms.push_back(time_ms([&] { w.composition().compose_all(); }));
    peer_ms.push_back(time_ms(bare_painter));
  }
  const bool same = canvas == w.composition().composed();
  const double whole = median(kit_ms), peer = median(peer_ms);
  std::printf("%zu layers over the face; the two pictures are %s\n", layers.size(), same ? "identical" : "DIFFERENT");
  report("3 compose_all / bare QPainter of same layers", whole / peer, 1.2,
         fmt("compose_all %.3f ms, bare QPainter %.3f ms, medians", whole, peer));

  // One press on an arrow of the tick slider, through the window's own input handling: the
  // slider moves and redraws, its handler moves the seal, the next tick composes what changed.
  const QRect slider = program.unit(layout::unit("滚动条EX1")).rect();
  const QPoint left_arrow(slider.left() + slider.height() / 2, slider.center().y());
  const QPoint right_arrow(slider.right() - slider.height() / 2, slider.center().y());
  auto press = [&](QPoint p) {
    send_mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    send_mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    w.composition().tick();
  };
  const rt::UnitRef slider_ref = layout::unit("滚动条EX1");
  auto write = [&](std::int64_t position) {
    rt::set_unit_property(slider_ref, rt::prop::position, position);
    on_tick_slider_moved();
    w.composition().tick();
  };
  std::vector<double> press_ms, write_ms;
  for (int i = 0; i < 2 * runs; ++i) {
    // Left then right: every press is a real change, and the slider ends where it began. The
    // paints that the ticks asked for run between samples, untimed and without idling, so the
    // slider is measured as warm as compose_all above.
    press_ms.push_back(time_ms([&] { press(i % 2 ? right_arrow : left_arrow); }));
    QCoreApplication::processEvents();
    write_ms.push_back(time_ms([&] { write(i % 2 ? 0 : 5); }));
    QCoreApplication::processEvents();
  }
  const std::int64_t position = rt::as_int(rt::get_unit_property(slider_ref, rt::prop::position));
  const double pressed = median(press_ms), written = median(write_ms);
  std::printf(
      "slider change by the handler's write (set position, on_tick_slider_moved, tick): %.4f ms = %.4f of "
      "compose_all; position back at %lld\n",
      written, written / whole, static_cast<long long>(position));
  report("4 slider change (arrow press + tick) / compose_all", pressed / whole, 0.05,
         fmt("slider change %.4f ms, compose_all %.3f ms, medians", pressed, whole));
  return 0;
}
