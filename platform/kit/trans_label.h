#pragma once
// The transparent label: a widget of its own over the composed picture.

#include "kit/unit.h"

class QWidget;

namespace kit {

// The age-and-sex line: a widget of its own above the composed picture, with no background.
class TransLabel : public Unit {
 public:
  TransLabel(KitWindow& w, int id, const rt::UnitRecord& r);
  ~TransLabel() override;
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool takes_presses() const override { return false; }
  void attach() override;
  QWidget* widget() const;

 private:
  class View;
  View* view_ = nullptr;
  rt::Text caption_;
};

}  // namespace kit
