#pragma once
// The window skin: the frame picture and the close button's pictures.

#include "kit/press_behaviour.h"
#include "kit/unit.h"

namespace kit {

// The window's face: the frame picture over the whole window and the close button. The window
// runs the close button's press behaviour; the skin only draws its look.
class Skin : public Unit {
 public:
  Skin(KitWindow& w, int id, const rt::UnitRecord& r);
  bool takes_presses() const override { return false; }
  // Paints the face into a picture of the window's size.
  QImage face(PressLook close_look) const;
  QRect close_rect(QSize window) const;

 private:
  QImage frame_;
  QImage close_[3];  // by PressLook
  QImage cross_;
};

}  // namespace kit
