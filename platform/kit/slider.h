#pragma once
// The horizontal slider: arrow buttons, a track and a thumb, moved by the mouse and the wheel.

#include "kit/unit.h"

namespace kit {

class Slider : public Unit {
 public:
  Slider(KitWindow& w, int id, const rt::UnitRecord& r);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool has_layer() const override { return true; }
  void press(QPoint p) override;
  void end_press() override;
  void drag(QPoint p) override;
  void wheel(int angle) override;
  void focus_changed(bool) override { wheel_rest_ = 0; }
  void redraw();

  // Geometry along the slider, in the unit's own pixels.
  int track_start() const;
  int track_length() const;
  int thumb_length() const;
  int thumb_start() const;
  int value_at(int thumb_left) const;

 private:
  // Limits the wanted value, and only on a real change stores it, redraws and raises event 0.
  void want(int value);
  int minimum_, maximum_, position_;
  int drag_offset_ = -1;
  int wheel_rest_ = 0;  // turned since the last whole notch, same sign as the turn
  QImage fixed_parts_;  // the track and the arrow buttons, drawn once
};

}  // namespace kit
