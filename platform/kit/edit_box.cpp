#include "kit/edit_box.h"

#include <QEvent>
#include <QLineEdit>
#include <limits>

#include "kit/kit_window.h"
#include "kit/qt_text.h"
#include "services/text/text_codec.h"

namespace kit {

namespace {
// Tells the kit when the line edit takes the keyboard, so that the wheel and the focus follow.
class FocusWatch : public QObject {
 public:
  FocusWatch(KitWindow& w, Unit* u, QObject* owner) : QObject(owner), window_(w), unit_(u) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) window_.set_focus_unit(unit_);
    return false;
  }

 private:
  KitWindow& window_;
  Unit* unit_;
};
}  // namespace

EditBox::EditBox(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r) {
  edit_ = new QLineEdit(&w);
  edit_->setGeometry(rect_);
  edit_->setMaxLength(std::numeric_limits<int>::max());  // no limit to what is typed
  edit_->setFocusPolicy(Qt::ClickFocus);                 // not a tab stop
  // A line edit takes drops itself and would paste a dropped file's URL as text; without that,
  // Qt hands every drop over it to the window, whose drop target decides.
  edit_->setAcceptDrops(false);
  edit_->setFont(make_font(r.font_face, r.font_px));
  edit_->setFrame(true);
  edit_->setStyleSheet(
      QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #B8C4D2; border-radius: 3px;"
                     " padding: 0 4px; selection-background-color: rgba(0, 136, 255, 60); selection-color: black; }"
                     "QLineEdit:focus { border: 1px solid #5B9BEA; }"));
  edit_->setText(to_qstring(platform::text::to_code_page(r.text)));
  edit_->setCursorPosition(0);
  edit_->installEventFilter(new FocusWatch(w, this, edit_));  // owned by the edit, freed with it
  edit_->setVisible(r.visible);
}

EditBox::~EditBox() = default;  // the line edit is a child of the window and goes with it

void EditBox::attach() { edit_->raise(); }

rt::Value EditBox::get(int property) const {
  if (property == rt::prop::text) {
    const QString s = edit_->text();
    if (s.isEmpty()) return {};
    return from_qstring(s);
  }
  return Unit::get(property);
}

void EditBox::set(int property, const rt::Value& value) {
  if (property == rt::prop::text) return edit_->setText(to_qstring(rt::as_text(value)));
  Unit::set(property, value);
  if (property == rt::prop::left || property == rt::prop::top) edit_->move(rect_.topLeft());
}

}  // namespace kit
