// The window on a platform with no window manager (offscreen): its own move starts only once the
// pointer has gone the drag distance, and it keeps its size whatever state it is put in.

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "program_fixture.h"

using testing_support::ProgramFixture;

namespace {
constexpr QPoint kFreeSpot{600, 800};

// Runs the event loop until `done`, for five seconds at most.
bool settles(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}
}  // namespace

TEST_F(ProgramFixture, AClickThatWobblesLessThanTheDragDistanceLeavesTheWindowWhereItIs) {
  const QPoint before = window().pos();
  const QPoint wobble = kFreeSpot + QPoint(QApplication::startDragDistance() - 1, 0);
  press(kFreeSpot.x(), kFreeSpot.y());
  move_mouse(wobble.x(), wobble.y(), true);
  release(wobble.x(), wobble.y());
  EXPECT_EQ(window().pos(), before);
}

TEST_F(ProgramFixture, ADragMovesTheWindowByThePointersWholeOffsetFromThePress) {
  const QPoint before = window().pos();
  const QPoint offset(QApplication::startDragDistance() + 5, 7);
  press(kFreeSpot.x(), kFreeSpot.y());
  move_mouse(kFreeSpot.x() + offset.x(), kFreeSpot.y() + offset.y(), true);
  EXPECT_EQ(window().pos() - before, offset);
}

TEST_F(ProgramFixture, MaximisedOrFullScreenTheWindowGoesBackToItsSize) {
  window().show();
  for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    window().setWindowState(state);
    EXPECT_TRUE(settles([&] { return window().windowState() == Qt::WindowNoState; })) << state;
    EXPECT_TRUE(settles([&] { return window().size() == QSize(692, 895); })) << state;
  }
}
