#pragma once
// What pressing does to a target that can be clicked, apart from how the target is drawn: the kit's
// buttons and the skin's close button both follow it and then draw their look.

namespace kit {

// The look of a pressable target; also the index of the skin's close pictures.
enum class PressLook { normal = 0, hovered = 1, pressed = 2 };

// A click is a press and a release of the left button on the same target. The target looks pressed
// while the button is held and the pointer is over it, hovered while the pointer is over it alone.
class PressBehaviour {
 public:
  // The left button went down on the target.
  void press();
  // The pointer is over the target or not; returns whether that changed.
  bool hover(bool over);
  // The left button came up; `on_target` when over this same target. True for a click.
  bool is_click(bool on_target) const { return held_ && on_target; }
  // The press has ended, wherever the button came up; where the pointer is stays as it was.
  void end_press() { held_ = false; }

  bool held() const { return held_; }
  PressLook look() const;

 private:
  bool held_ = false;
  bool over_ = false;
};

}  // namespace kit
