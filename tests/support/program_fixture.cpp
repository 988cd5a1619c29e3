#include "program_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

namespace testing_support {

void ensure_application() {
  if (QApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "card-composer-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
}

void ProgramFixture::SetUp() {
  ensure_application();
  rt::reset_for_tests(layout::kProgram);
  rt::runtime_service(6);
  rt::load_start_window(layout::kMainWindow);
  ASSERT_NE(rt::window_for_tests(layout::kMainWindow), nullptr);
}

void ProgramFixture::TearDown() { rt::reset_for_tests(layout::kProgram); }

kit::KitWindow& ProgramFixture::window() const { return *rt::window_for_tests(layout::kMainWindow); }

namespace {
void send_mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}
}  // namespace

void ProgramFixture::press(int x, int y) {
  send_mouse(window(), QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
}
void ProgramFixture::release(int x, int y) {
  send_mouse(window(), QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
}
void ProgramFixture::click(int x, int y) {
  press(x, y);
  release(x, y);
}
void ProgramFixture::double_click(int x, int y) {
  click(x, y);
  send_mouse(window(), QEvent::MouseButtonDblClick, {x, y}, Qt::LeftButton, Qt::LeftButton);
  release(x, y);
}
void ProgramFixture::move_mouse(int x, int y, bool button_held) {
  send_mouse(window(), QEvent::MouseMove, {x, y}, Qt::NoButton, button_held ? Qt::LeftButton : Qt::NoButton);
}
void ProgramFixture::wheel(int notches_towards_user) { wheel_by(-120 * notches_towards_user); }
void ProgramFixture::wheel_by(int angle) {
  const QPointF p(10, 10);
  QWheelEvent e(p, window().mapToGlobal(p), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(&window(), &e);
}

bool ProgramFixture::tick() { return window().tick(); }

QImage ProgramFixture::composed() const { return window().composed(); }
QImage ProgramFixture::shown(QRect area) const { return window().render_area(area); }
QRgb ProgramFixture::pixel(int x, int y) const { return window().composed().pixel(x, y); }

std::int64_t ProgramFixture::int_property(const char* name, int property) const {
  for (size_t i = 0; i < std::size(layout::kMainUnits); ++i)
    if (layout::kMainUnits[i].name == name)
      return rt::as_int(rt::get_unit_property({layout::kMainWindow, static_cast<int>(i) + 1}, property));
  ADD_FAILURE() << "no unit " << name;
  return 0;
}

QPoint centre_of(std::string_view name) {
  for (const rt::UnitRecord& r : layout::kMainUnits)
    if (r.name == name) return {r.rect.left + r.rect.width / 2, r.rect.top + r.rect.height / 2};
  ADD_FAILURE() << "no unit " << name;
  return {};
}

}  // namespace testing_support
