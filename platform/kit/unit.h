#pragma once
// A live unit of a loaded window. The kit draws most units itself into layers that the window
// composes; a few (edit boxes, the transparent label) are widgets of their own.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>

#include "runtime/layout.h"
#include "runtime/value.h"

namespace kit {

class KitWindow;

class Unit {
 public:
  Unit(KitWindow& window, int id, const rt::UnitRecord& record);
  virtual ~Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  int id() const { return id_; }
  rt::UnitKind kind() const { return record_.kind; }
  const rt::UnitRecord& record() const { return record_; }
  QRect rect() const { return rect_; }
  // Whether the kit shows the unit: fixed at load; the visible property of the kit's units only
  // records a flag.
  bool shown() const { return shown_; }

  // Properties 0, 1 and 5 are common to every kind. Only the numbers of the unit's kind reach it
  // (rt::has_property): the run time's property dispatch answers any other.
  virtual rt::Value get(int property) const;
  virtual void set(int property, const rt::Value& value);
  // A write whose writer gives the value up: a unit that keeps large values may take it over
  // instead of copying it. Otherwise the same as set.
  virtual void take(int property, rt::Value&& value) { set(property, value); }

  // Drawing: a unit with a layer is composed into the window's picture.
  virtual bool has_layer() const { return false; }
  const QImage& layer() const { return layer_; }
  virtual int opacity() const { return 255; }

  // Mouse: the window finds the unit under the cursor and tells it.
  virtual bool takes_presses() const { return true; }
  virtual void press(QPoint) {}
  // Told of a release over it; `was_pressed` when it is also the unit the press went to.
  virtual void release(QPoint, bool was_pressed) { (void)was_pressed; }
  // The press that went to this unit has ended, wherever the button came up.
  virtual void end_press() {}
  virtual void drag(QPoint) {}
  virtual void hover(QPoint) {}
  virtual void leave() {}
  // A wheel turn while this unit has the focus, in eighths of a degree (120 = one notch); a
  // turn towards the user is negative.
  virtual void wheel(int) {}
  virtual void focus_changed(bool) {}

  // Called once after every unit of the window exists and has its place.
  virtual void attach() {}

 protected:
  KitWindow& window() const { return window_; }
  void raise(int event, rt::Text* text_ref = nullptr);
  // Takes the new place. For a shown unit with a layer, marks the old place and the new one dirty
  // for the next tick; nothing is drawn here.
  void moved_to(QRect r);

  QImage layer_;
  QRect rect_;

 private:
  KitWindow& window_;
  int id_;
  const rt::UnitRecord& record_;
  bool shown_;
  bool visible_flag_;
};

// The kit's fonts: the stored face first, then the faces that stand in for it.
QFont make_font(std::string_view face, int pixel_size);

}  // namespace kit
