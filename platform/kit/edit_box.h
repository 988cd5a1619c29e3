#pragma once
// The edit box: a widget of its own over the composed picture.

#include "kit/unit.h"

class QLineEdit;

namespace kit {

// One-line text input; the toolkit's line edit gives typing, input methods and the clipboard.
class EditBox : public Unit {
 public:
  EditBox(KitWindow& w, int id, const rt::UnitRecord& r);
  ~EditBox() override;
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  void attach() override;
  QLineEdit* line_edit() const { return edit_; }

 private:
  QLineEdit* edit_ = nullptr;
};

}  // namespace kit
