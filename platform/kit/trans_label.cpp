#include "kit/trans_label.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstring>

#include "kit/kit_window.h"
#include "kit/qt_text.h"
#include "services/text/text_codec.h"

namespace kit {

namespace {

// A font from a stored 60-byte font record (height, width, escapement, orientation, weight, then
// italic, underline, strike-out, character set, precisions, quality, pitch, and a 32-byte face).
bool font_from_record(std::span<const std::uint8_t> rec, QFont& font) {
  if (rec.size() != 60) return false;
  auto i32 = [&](size_t at) {
    std::int32_t v;
    std::memcpy(&v, rec.data() + at, 4);
    return v;
  };
  const std::int32_t height = i32(0);
  const std::int32_t weight = i32(16);
  const char* face = reinterpret_cast<const char*>(rec.data() + 28);
  const std::string face_gb(face, strnlen(face, 32));
  if (height == 0 || face_gb.empty()) return false;
  const std::string face_utf8 = platform::text::from_code_page(face_gb);
  // A negative height is the character height; a positive one the cell height, a little taller.
  const int px = height < 0 ? -height : std::max(1, height * 4 / 5);
  font = make_font(face_utf8, px);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight == 0 ? 400 : weight, 1, 1000)));
  font.setItalic(rec[20] != 0);
  font.setUnderline(rec[21] != 0);
  font.setStrikeOut(rec[22] != 0);
  return true;
}

}  // namespace

class TransLabel::View : public QWidget {
 public:
  View(TransLabel& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    if (!font_from_record(owner.record().font_record, font_)) font_ = QApplication::font();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (owner_.caption_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    const rt::Rgba c = owner_.record().text_color;
    p.setPen(QColor(c.r, c.g, c.b));
    const int h = owner_.record().alignment / 3;
    Qt::Alignment align = h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    // One line, vertically centred; line breaks are not breaks here, and "&" is just a character.
    QString s = to_qstring(owner_.caption_);
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    p.setClipRect(rect());
    p.drawText(rect(), static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), s);
  }

 private:
  TransLabel& owner_;
  QFont font_;
};

TransLabel::TransLabel(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r) {
  caption_ = platform::text::to_code_page(r.text);
  view_ = new View(*this, &w);
  view_->setGeometry(rect_);
  view_->setVisible(r.visible);
}

TransLabel::~TransLabel() = default;  // the view is a child of the window and goes with it

QWidget* TransLabel::widget() const { return view_; }

void TransLabel::attach() { view_->raise(); }

rt::Value TransLabel::get(int property) const {
  if (property == rt::prop::text) return caption_.empty() ? rt::Value{} : rt::Value{caption_};
  if (property == rt::prop::visible) return std::int64_t{view_->isVisibleTo(&window()) ? 1 : 0};
  return Unit::get(property);
}

void TransLabel::set(int property, const rt::Value& value) {
  switch (property) {
    case rt::prop::text:
      caption_ = rt::as_text(value);
      break;
    case rt::prop::visible:
      // Hiding lets the window repaint the card beneath; showing draws the caption over it.
      Unit::set(property, value);
      view_->setVisible(rt::as_int(value) != 0);
      return;
    case rt::prop::left:
    case rt::prop::top: {
      const QRect old = rect_;
      Unit::set(property, value);
      view_->move(rect_.topLeft());
      if (window().isVisible()) window().repaint(old);
      break;
    }
    default:
      return Unit::set(property, value);
  }
  // The window repaints the card under the label at once, the label draws over it, and it is
  // asked to paint once more in the next cycle.
  if (window().isVisible()) window().repaint(rect_);
  view_->update();
}

}  // namespace kit
