#pragma once
// The drop target: once a window is registered with it, drops anywhere over that window reach it.

#include <QDropEvent>

#include "kit/unit.h"

namespace kit {

// What a drag carries, in the four kinds the target knows.
struct DragKinds {
  bool text = false, files = false, link = false, html = false;
};
DragKinds kinds_of(const QMimeData& data);

// Keys held and effects the source allows -> the effect: whether a drop is taken.
Qt::DropAction drop_effect(Qt::KeyboardModifiers keys, Qt::DropActions allowed);

// What the drag source is told for that effect: copy or link, never move. A source told "move"
// finishes the move by removing its original, and the program only reads the files it is given.
// None when the effect is none or the source allows neither copying nor linking.
Qt::DropAction source_answer(Qt::KeyboardModifiers keys, Qt::DropActions allowed);

// The dropped-files text: one path alone; several each followed by "\r\n"; none the empty text.
rt::Text dropped_files_text(const QList<QUrl>& urls);

class DropTargetUnit : public Unit {
 public:
  DropTargetUnit(KitWindow& w, int id, const rt::UnitRecord& r);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool takes_presses() const override { return false; }

  // False when the target has a window already.
  bool register_window(KitWindow* window);

  void drag_enter(QDragEnterEvent* e);
  void drag_move(QDragMoveEvent* e);
  void drag_leave();
  void drop(QDropEvent* e);

 private:
  bool acceptable(const QMimeData& data) const;
  void answer(QDropEvent* e);
  std::array<bool, 4> accepts_;  // text, HTML, links, files
  KitWindow* registered_ = nullptr;
  bool drag_acceptable_ = false;
};

}  // namespace kit
