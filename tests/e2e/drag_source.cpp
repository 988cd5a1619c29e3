// The end-to-end tests' Qt helper, in two roles:
//
//   drag_source FILE [X Y]
//     A stand-in for a file manager: a small window at X,Y (default 760,40) that, when pressed,
//     starts a real drag of FILE (text/uri-list, Copy or Move allowed) which the test then carries
//     with xdotool. Prints "ready" once shown and "drop result: N" (a Qt::DropAction) afterwards.
//
//   drag_source --message-box TITLE TEXT
//     A message box built the way the program builds its own, so that a screenshot of the two can
//     be compared pixel for pixel: X11 gives a window's title but not the text inside it.

#include <unistd.h>

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QString path) : path_(std::move(path)) {
    setWindowTitle(QStringLiteral("e2e drag source"));
    setFixedSize(160, 100);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x30, 0x60, 0xA0));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QFileInfo(path_).fileName());
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || dragging_) return;
    dragging_ = true;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path_)});
    // On the heap: Qt keeps the drag after exec() returns, to serve the data that the target
    // asks for once the drop is done, and deletes it itself.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    std::printf("drop result: %d\n", static_cast<int>(result));
    std::fflush(stdout);
    // The target reads the data after the drop, so keep serving it for a while; the test ends
    // this process sooner.
    QTimer::singleShot(10000, qApp, &QApplication::quit);
  }

 private:
  QString path_;
  bool dragging_ = false;
};

// The program's own face and size for everything it shows (its run time sets them at start).
void use_program_font() {
  QFont face;
  face.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("宋体"), QStringLiteral("楷体"),
                    QStringLiteral("WenQuanYi Micro Hei")});
  face.setPixelSize(12);
  face.setStyleStrategy(QFont::PreferAntialias);
  face.setHintingPreference(QFont::PreferNoHinting);
  QApplication::setFont(face);
}

}  // namespace

int main(int argc, char** argv) {
  // A helper left behind by a test that went wrong must not outlive it for long.
  alarm(60);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == QLatin1String("--message-box")) {
    use_program_font();
    QMessageBox box(QMessageBox::NoIcon, args[2], args[3], QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
  }
  if (args.size() != 2 && args.size() != 4) {
    std::fputs("usage: drag_source FILE [X Y] | drag_source --message-box TITLE TEXT\n", stderr);
    return 2;
  }
  Source source(QFileInfo(args[1]).absoluteFilePath());
  source.move(args.size() == 4 ? args[2].toInt() : 760, args.size() == 4 ? args[3].toInt() : 40);
  source.show();
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
