/*
 * Builds the fixtures from the header: one QApplication kept for the whole process, and each
 * program started with rt::start_program_for_tests and reset to its image after the test. Input
 * goes to the main window through QApplication::sendEvent, which delivers synchronously, so the
 * program's handlers have run before a helper returns. Look-ups by unit name go through the layout
 * table; a missing name records a failure with ADD_FAILURE and returns an empty value, so the test
 * goes on.
 */
#include "program_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>

namespace testing_support {

void ensure_application() {
  if (QApplication::instance()) return;
  // The last argument 0 keeps a platform already chosen in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "card-composer-tests";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: there is one application object, and tests load many windows.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

void StartedProgram::SetUp() {
  ApplicationTest::SetUp();
  // Runs after the application object exists, which the program's windows need.
  rt::start_program_for_tests(program_, start_);
}

// Resets the runtime to the same image so the next test starts from scratch; the application
// object stays.
void StartedProgram::TearDown() { rt::reset_for_tests(program_); }

void ProgramFixture::SetUp() {
  StartedProgram::SetUp();
  // window() dereferences the pointer without a check, so a start routine that fails to load the
  // main window stops the test here.
  ASSERT_NE(rt::window_for_tests(layout::kMainWindow), nullptr);
}

kit::KitWindow& ProgramFixture::window() const { return *rt::window_for_tests(layout::kMainWindow); }

namespace {
void send_mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  // The event carries the client position and its global position through mapToGlobal.
  QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}
}  // namespace

void ProgramFixture::press(int x, int y) {
  send_mouse(window(), QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
}
void ProgramFixture::release(int x, int y) {
  // On release the held buttons are NoButton, because the left button has just been lifted.
  send_mouse(window(), QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
}
void ProgramFixture::click(int x, int y) {
  press(x, y);
  release(x, y);
}
void ProgramFixture::double_click(int x, int y) {
  // Press, release, double-click, release: the sequence of events a real double click produces.
  click(x, y);
  send_mouse(window(), QEvent::MouseButtonDblClick, {x, y}, Qt::LeftButton, Qt::LeftButton);
  release(x, y);
}
void ProgramFixture::move_mouse(int x, int y, bool button_held) {
  send_mouse(window(), QEvent::MouseMove, {x, y}, Qt::NoButton, button_held ? Qt::LeftButton : Qt::NoButton);
}
// Notches towards the user give a negative angle, e.g. 2 gives -240.
void ProgramFixture::wheel(int notches_towards_user) { wheel_by(-120 * notches_towards_user); }
void ProgramFixture::wheel_by(int angle) {
  const QPointF p(10, 10);
  // The angle goes in the vertical angle delta with an empty pixel delta, at the fixed client
  // point (10, 10).
  QWheelEvent e(p, window().mapToGlobal(p), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(&window(), &e);
}

bool ProgramFixture::tick() { return window().composition().tick(); }

QImage ProgramFixture::composed() const { return window().composition().composed(); }
// Unlike composed(), this renders the child widgets as well.
QImage ProgramFixture::shown(QRect area) const { return window().render_area(area); }
QRgb ProgramFixture::pixel(int x, int y) const { return window().composition().composed().pixel(x, y); }

std::int64_t ProgramFixture::int_property(std::string_view name, int property) const {
  return rt::as_int(rt::get_unit_property(unit_named(name), property));
}

rt::UnitRef unit_named(std::string_view name) {
  if (const std::optional<rt::UnitRef> unit = layout::find_unit(name)) return *unit;
  ADD_FAILURE() << "no unit " << name << " in the layout table";
  // After the failure the test continues with a default UnitRef.
  return {};
}

QRect stored_rect(std::string_view name) {
  const std::optional<rt::UnitRef> unit = layout::find_unit(name);
  if (!unit) {
    ADD_FAILURE() << "no unit " << name << " in the layout table";
    return {};
  }
  const rt::Rect r = layout::record_of(*unit).rect;
  return {r.left, r.top, r.width, r.height};
}

QPoint centre_of(std::string_view name) {
  const QRect r = stored_rect(name);
  // Integer halves, e.g. the rect (10, 10, 80, 30) gives (50, 25).
  return {r.left() + r.width() / 2, r.top() + r.height() / 2};
}

}  // namespace testing_support
