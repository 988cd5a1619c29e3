#include "kit/press_behaviour.h"

namespace kit {

void PressBehaviour::press() {
  held_ = true;
  over_ = true;
}

bool PressBehaviour::hover(bool over) {
  if (over_ == over) return false;
  over_ = over;
  return true;
}

PressLook PressBehaviour::look() const {
  if (!over_) return PressLook::normal;
  return held_ ? PressLook::pressed : PressLook::hovered;
}

}  // namespace kit
