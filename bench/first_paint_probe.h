#pragma once
// Watches a program from outside its own code: notes the moment its first top-level window has
// been painted, waits 500 ms of idling, prints that moment and the resident size, and ends the
// event loop. The same probe goes into the real program and the minimal window, so both are
// measured the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "bench_common.h"

namespace bench {

class FirstPaintProbe : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && receiver->isWidgetType() &&
        static_cast<QWidget*>(receiver)->isWindow()) {
      seen_ = true;
      // Queued: it runs once this paint, its children's and the flush to the screen are done.
      QMetaObject::invokeMethod(
          this, [this] { painted(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void painted() {
    const std::int64_t at = now_ns();
    QTimer::singleShot(500, this, [at] {
      std::printf("first_paint_ns=%lld rss_kb=%ld hwm_kb=%ld\n", static_cast<long long>(at), status_kb("VmRSS"),
                  status_kb("VmHWM"));
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  }

  bool seen_ = false;
};

}  // namespace bench
