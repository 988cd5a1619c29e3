#pragma once
// The label: its text drawn over whatever lies beneath.

#include "kit/unit.h"

namespace kit {

// Draws its text over whatever lies beneath; takes presses unless told to let them pass.
class Label : public Unit {
 public:
  Label(KitWindow& w, int id, const rt::UnitRecord& r);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool has_layer() const override { return true; }
  bool takes_presses() const override { return !record().passes_presses; }
  void redraw();

 private:
  rt::Text text_;
};

}  // namespace kit
