#pragma once
// The dialogs the program shows: the open-file dialog unit and message boxes.

#include <QStringList>
#include <functional>

#include "kit/unit.h"

class QFileDialog;
class QMessageBox;

namespace kit {

// The stored filter "desc|patterns|desc|patterns" as the toolkit's filter list: each entry keeps
// its description as stored. A pattern that is a bare ".ext" is read as "*.ext", which is what it
// was meant to list.
QStringList dialog_filters(const rt::Text& filter);

class CommonDialogUnit : public Unit {
 public:
  CommonDialogUnit(KitWindow& w, int id, const rt::UnitRecord& r);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool takes_presses() const override { return false; }

  // Runs the modal open-file dialog: 1 with the chosen full path in the file name on OK, else 0.
  int open();

 private:
  rt::DialogSettings s_;
  rt::Text title_, file_name_, filter_, folder_, extension_;
};

// A task-modal message box without owner and with an OK button, the only kind the program asks
// for: 0 for OK.
int show_message_box(const rt::Text& text, const rt::Text& title);
// The run time's fatal-error box: error icon, one OK button.
void show_error_box(const rt::Text& text, const rt::Text& title);

// Where tests stand in for the person at the dialogs; empty in the program.
struct DialogAutomation {
  // Given the dialog, answers it (accept with a file, or reject) instead of a person.
  std::function<void(QFileDialog&)> file_dialog;
  std::function<void(QMessageBox&)> message_box;
};
DialogAutomation& dialog_automation();

}  // namespace kit
