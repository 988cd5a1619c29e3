#pragma once
// The push button: raises a click, drawn as its press behaviour looks.

#include <QString>

#include "kit/press_behaviour.h"
#include "kit/unit.h"

namespace kit {

class Button : public Unit {
 public:
  Button(KitWindow& w, int id, const rt::UnitRecord& r);
  bool has_layer() const override { return true; }
  void press(QPoint) override;
  void release(QPoint, bool was_pressed) override;
  void end_press() override;
  void hover(QPoint) override;
  void leave() override;
  void redraw();

 private:
  // Redraws the layer and puts it on screen at once.
  void show_look();
  QString caption_;
  PressBehaviour behaviour_;
};

}  // namespace kit
