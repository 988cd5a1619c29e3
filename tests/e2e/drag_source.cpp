// The end-to-end tests' Qt helper, in two roles:
//
//   drag_source [--move-only] [--also-text] [--delete-on-move] FILE [X Y]
//   drag_source --text TEXT [X Y]  |  drag_source --link URL [X Y]
//     A stand-in for a file manager: a small window at X,Y (default 760,40) that, when pressed,
//     starts a real drag which the test then carries with xdotool. The drag offers FILE as
//     text/uri-list and allows Copy and Move, or Move alone with --move-only; --also-text offers
//     the file's URL as text/plain too, as pcmanfm-qt does; --delete-on-move removes FILE when
//     exec() returns Qt::MoveAction, as a Qt item view finishing a move does. --text drags TEXT as
//     text/plain alone, --link a web URL as text/uri-list and text/plain, as a browser does; both
//     allow Copy and Move.
//     Prints "ready" once shown, then what crosses the wire from the target and what the drag
//     ended with:
//       status: accept=0|1 action=NAME     each XdndStatus (NAME: copy, move, link, none, ...)
//       drop result: N                     QDrag::exec()'s Qt::DropAction
//       deleted                            FILE removed after a reported move
//       finished: accept=0|1 action=NAME   the XdndFinished that answers the drop
//
//   drag_source --message-box TITLE TEXT
//     A message box built the way the program builds its own, so that a screenshot of the two can
//     be compared pixel for pixel: X11 gives a window's title but not the text inside it.

#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Logs the target's XdndStatus and XdndFinished as they arrive, before Qt reads them: what the
// target tells the source, whatever QDrag makes of it.
class XdndLog : public QAbstractNativeEventFilter {
 public:
  explicit XdndLog(xcb_connection_t* c) {
    status_ = intern(c, "XdndStatus");
    finished_ = intern(c, "XdndFinished");
    names_[XCB_NONE] = "none";
    const std::pair<const char*, const char*> actions[] = {
        {"XdndActionCopy", "copy"}, {"XdndActionMove", "move"},       {"XdndActionLink", "link"},
        {"XdndActionAsk", "ask"},   {"XdndActionPrivate", "private"},
    };
    for (const auto& [atom, name] : actions) names_[intern(c, atom)] = name;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = static_cast<const xcb_client_message_event_t*>(message);
    if (m->type == status_) report("status", m->data.data32[1] & 1, m->data.data32[4]);
    if (m->type == finished_) report("finished", m->data.data32[1] & 1, m->data.data32[2]);
    return false;
  }

 private:
  static xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
  }
  void report(const char* what, unsigned accept, xcb_atom_t action) const {
    const auto it = names_.find(action);
    say(std::string(what) + ": accept=" + std::to_string(accept) +
        " action=" + (it != names_.end() ? it->second : "atom" + std::to_string(action)));
  }

  xcb_atom_t status_ = XCB_NONE, finished_ = XCB_NONE;
  std::map<xcb_atom_t, std::string> names_;
};

struct Options {
  enum Kind { file, text, link } kind = file;
  QString payload;        // a file's path, the text or the URL
  QByteArray file_bytes;  // the file's absolute path as bytes: its name need not be UTF-8
  bool move_only = false, also_text = false, delete_on_move = false;
};

class Source : public QWidget {
 public:
  explicit Source(Options o) : o_(std::move(o)) {
    setWindowTitle(QStringLiteral("e2e drag source"));
    setFixedSize(160, 100);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x30, 0x60, 0xA0));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, o_.kind == Options::file ? QFileInfo(o_.payload).fileName() : o_.payload);
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || dragging_) return;
    dragging_ = true;
    auto* data = new QMimeData;
    if (o_.kind == Options::text) {
      data->setText(o_.payload);
    } else {
      // A file manager puts the name's own bytes on the wire, percent-encoded.
      const QUrl url = o_.kind == Options::link ? QUrl(o_.payload)
                                                : QUrl::fromEncoded("file://" + o_.file_bytes.toPercentEncoding("/"));
      data->setUrls({url});
      if (o_.also_text || o_.kind == Options::link) data->setText(url.toString());
    }
    // On the heap: Qt keeps the drag after exec() returns, to serve the data that the target
    // asks for once the drop is done, and deletes it itself.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropActions allowed = o_.move_only ? Qt::MoveAction : Qt::CopyAction | Qt::MoveAction;
    const Qt::DropAction result = drag->exec(allowed, o_.move_only ? Qt::MoveAction : Qt::CopyAction);
    say("drop result: " + std::to_string(static_cast<int>(result)));
    if (o_.delete_on_move && result == Qt::MoveAction && ::unlink(o_.file_bytes.constData()) == 0) say("deleted");
    // The target reads the data after the drop, so keep serving it for a while; the test ends
    // this process sooner.
    QTimer::singleShot(60000, qApp, &QApplication::quit);
  }

 private:
  Options o_;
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

int usage() {
  std::fputs(
      "usage: drag_source [--move-only] [--also-text] [--delete-on-move] FILE [X Y]\n"
      "       drag_source --text TEXT [X Y] | drag_source --link URL [X Y]\n"
      "       drag_source --message-box TITLE TEXT\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A helper left behind by a test that went wrong must not outlive it: it goes with the test's
  // shell, and in any case after a while.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  alarm(600);
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  if (args.size() == 3 && args[0] == QLatin1String("--message-box")) {
    use_program_font();
    QMessageBox box(QMessageBox::NoIcon, args[1], args[2], QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
  }
  Options o;
  while (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
    const QString flag = args.takeFirst();
    if (flag == QLatin1String("--move-only")) {
      o.move_only = true;
    } else if (flag == QLatin1String("--also-text")) {
      o.also_text = true;
    } else if (flag == QLatin1String("--delete-on-move")) {
      o.delete_on_move = true;
    } else if (flag == QLatin1String("--text")) {
      o.kind = Options::text;
    } else if (flag == QLatin1String("--link")) {
      o.kind = Options::link;
    } else {
      return usage();
    }
  }
  const bool file_options = o.move_only || o.also_text || o.delete_on_move;
  if ((args.size() != 1 && args.size() != 3) || (o.kind != Options::file && file_options)) return usage();
  o.payload = o.kind == Options::file ? QFileInfo(args[0]).absoluteFilePath() : args[0];
  if (o.kind == Options::file) {
    // From argv itself: the toolkit's arguments are UTF-8 and lose any other byte.
    o.file_bytes = argv[argc - args.size()];
    if (!o.file_bytes.startsWith('/')) {
      char here[4096];
      if (!::getcwd(here, sizeof here)) return usage();
      o.file_bytes = QByteArray(here) + '/' + o.file_bytes;
    }
  }

  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) {
    std::fputs("drag_source: needs the xcb platform\n", stderr);
    return 2;
  }
  XdndLog log(x11->connection());
  app.installNativeEventFilter(&log);

  Source source(o);
  source.move(args.size() == 3 ? args[1].toInt() : 760, args.size() == 3 ? args[2].toInt() : 40);
  source.show();
  say("ready");
  return app.exec();
}
