#include "kit/drop_target.h"

#include <QMimeData>
#include <QUrl>
#include <optional>

#include "kit/file_names.h"
#include "kit/kit_window.h"
#include "kit/qt_text.h"

namespace kit {

namespace {
enum Switch { kText = 0, kHtml = 1, kLinks = 2, kFiles = 3 };

// The stored switch a property number stands for, or none: the switches' numbers follow their order.
std::optional<size_t> switch_of(int property) {
  static_assert(rt::prop::accepts_html - rt::prop::accepts_text == kHtml &&
                rt::prop::accepts_links - rt::prop::accepts_text == kLinks &&
                rt::prop::accepts_files - rt::prop::accepts_text == kFiles);
  if (property < rt::prop::accepts_text || property > rt::prop::accepts_files) return std::nullopt;
  return static_cast<size_t>(property - rt::prop::accepts_text);
}

QString link_of(const QMimeData& data) {
  // Browsers put a link as "url\ntitle"; a plain URI list with no local file is a link too.
  for (const char* type : {"text/x-moz-url", "_NETSCAPE_URL"}) {
    if (data.hasFormat(QLatin1String(type))) {
      QByteArray raw = data.data(QLatin1String(type));
      QString s = raw.size() >= 2 && raw[1] == '\0'
                      ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2)
                      : QString::fromUtf8(raw);
      return s.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
  }
  for (const QUrl& u : data.urls())
    if (!u.isLocalFile()) return u.toString();
  return {};
}
}  // namespace

DragKinds kinds_of(const QMimeData& data) {
  DragKinds k;
  // Only text offered as such: Qt 6's hasText() also says yes to a bare URL list, which would
  // make every dropped file a dropped text as well.
  k.text = data.hasFormat(QStringLiteral("text/plain"));
  for (const QUrl& u : data.urls()) {
    if (u.isLocalFile()) k.files = true;
  }
  k.link = !link_of(data).isEmpty();
  k.html = data.hasHtml();
  return k;
}

Qt::DropAction drop_effect(Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
  const bool ctrl = keys & Qt::ControlModifier, shift = keys & Qt::ShiftModifier;
  if (ctrl && shift) return Qt::IgnoreAction;
  if (ctrl) return allowed & Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction;
  if (shift) return allowed & Qt::MoveAction ? Qt::MoveAction : Qt::IgnoreAction;
  for (Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
    if (allowed & a) return a;
  return Qt::IgnoreAction;
}

Qt::DropAction source_answer(Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
  if (drop_effect(keys, allowed) == Qt::IgnoreAction) return Qt::IgnoreAction;
  for (Qt::DropAction a : {Qt::CopyAction, Qt::LinkAction})
    if (allowed & a) return a;
  return Qt::IgnoreAction;
}

rt::Text dropped_files_text(const QList<QUrl>& urls) {
  // Each path from the URL's own bytes: a name that is not UTF-8 must still name its file.
  std::vector<rt::Text> paths;
  for (const QUrl& u : urls)
    if (u.isLocalFile()) paths.push_back(local_file_text(u));
  if (paths.size() == 1) return paths.front();
  rt::Text text;
  for (const rt::Text& p : paths) text += p + "\r\n";
  return text;
}

DropTargetUnit::DropTargetUnit(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r), accepts_(r.accepts) {}

rt::Value DropTargetUnit::get(int property) const {
  if (const auto s = switch_of(property)) return std::int64_t{accepts_[*s] ? 1 : 0};
  return Unit::get(property);
}

void DropTargetUnit::set(int property, const rt::Value& value) {
  if (const auto s = switch_of(property)) {
    accepts_[*s] = rt::as_int(value) != 0;
    return;
  }
  Unit::set(property, value);
}

bool DropTargetUnit::register_window(KitWindow* w) {
  if (registered_ || !w) return false;
  registered_ = w;
  w->set_drop_target(this);
  w->setAcceptDrops(true);
  return true;
}

bool DropTargetUnit::acceptable(const QMimeData& data) const {
  const DragKinds k = kinds_of(data);
  // Asked in this order: text, a file list, a link, HTML; the first yes decides.
  return (accepts_[kText] && k.text) || (accepts_[kFiles] && k.files) || (accepts_[kLinks] && k.link) ||
         (accepts_[kHtml] && k.html);
}

void DropTargetUnit::answer(QDropEvent* e) {
  // Qt tells the source the action of the last accepted move event, and a Qt source returns it
  // from QDrag::exec() whatever the drop itself answers: so the answer here is never a move.
  // A refusal carries no action either: the event starts out with Qt's own pick, a move under Shift.
  const Qt::DropAction a = drag_acceptable_ ? source_answer(e->modifiers(), e->possibleActions()) : Qt::IgnoreAction;
  e->setDropAction(a);
  e->setAccepted(a != Qt::IgnoreAction);
}

void DropTargetUnit::drag_enter(QDragEnterEvent* e) {
  drag_acceptable_ = e->mimeData() && acceptable(*e->mimeData());
  answer(e);
}

void DropTargetUnit::drag_move(QDragMoveEvent* e) { answer(e); }

void DropTargetUnit::drag_leave() { drag_acceptable_ = false; }

void DropTargetUnit::drop(QDropEvent* e) {
  const bool acceptable_drag = drag_acceptable_;
  drag_acceptable_ = false;
  const QMimeData* data = e->mimeData();
  if (!acceptable_drag || !data || drop_effect(e->modifiers(), e->possibleActions()) == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  const DragKinds k = kinds_of(*data);
  // Each event gets a text of its own, released once the event has returned.
  if (accepts_[kText] && k.text && !k.html) {
    rt::Text t = from_qstring(data->text());
    raise(rt::event::text_dropped, &t);
  }
  if (accepts_[kHtml] && k.html) {
    rt::Text t = from_qstring(data->html());
    raise(rt::event::html_dropped, &t);
  }
  if (accepts_[kLinks] && k.link) {
    rt::Text t = from_qstring(link_of(*data));
    raise(rt::event::link_dropped, &t);
  }
  if (accepts_[kFiles] && k.files) {
    rt::Text t = dropped_files_text(data->urls());
    raise(rt::event::files_dropped, &t);
  }
  // The drop is refused to the source in every case too: the dropped files are only read.
  e->setDropAction(Qt::IgnoreAction);
  e->ignore();
}

}  // namespace kit
