#pragma once
// The unit kinds of the kit.

#include <QPainterPath>
#include <future>
#include <memory>

#include "kit/unit.h"

class QLineEdit;
class QWidget;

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

// A picture file's bytes, decoded once, fitted into the box and drawn into its layer.
class PictureBox : public Unit {
 public:
  PictureBox(KitWindow& w, int id, const rt::UnitRecord& r);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool has_layer() const override { return true; }
  int opacity() const override { return opacity_; }
  void attach() override;
  void set_picture(std::span<const std::uint8_t> bytes);

 private:
  void redraw(const QImage& picture);
  rt::ByteSet bytes_;
  int opacity_;
  std::future<QImage> stored_;  // the stored picture while it is still being decoded
};

// The shape a picture box clips its picture to for a corner size of 1 or more.
QPainterPath rounding_shape(int width, int height, int corner);
// Decodes picture bytes for a box of `box` size; a null image when they are no picture (or a
// picture too large to be sensible). `stretch` lets the decoder work at the box's size.
QImage decode_picture(std::span<const std::uint8_t> bytes, QSize box, bool stretch);
// Draws a decoded picture into a box's layer, clipped to the rounding shape for corners of 1 or more.
void draw_picture_layer(QImage& layer, const QImage& picture, int corner);
// Starts decoding the stored pictures of these units on other threads; the boxes pick them up.
void decode_stored_pictures_ahead(std::span<const rt::UnitRecord> units);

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
  QString caption_;
  bool hovered_ = false;
  bool held_ = false;
};

class Slider : public Unit {
 public:
  Slider(KitWindow& w, int id, const rt::UnitRecord& r);
  rt::Value get(int property) const override;
  void set(int property, const rt::Value& value) override;
  bool has_layer() const override { return true; }
  void press(QPoint p) override;
  void end_press() override;
  void drag(QPoint p) override;
  void wheel(int angle) override;
  void focus_changed(bool) override { wheel_rest_ = 0; }
  void redraw();

  // Geometry along the slider, in the unit's own pixels.
  int track_start() const;
  int track_length() const;
  int thumb_length() const;
  int thumb_start() const;
  int value_at(int thumb_left) const;

 private:
  // Limits the wanted value, and only on a real change stores it, redraws and raises event 0.
  void want(int value);
  int minimum_, maximum_, position_;
  int drag_offset_ = -1;
  int wheel_rest_ = 0;  // turned since the last whole notch, same sign as the turn
  QImage fixed_parts_;  // the track and the arrow buttons, drawn once
};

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

// The window's face: the frame picture over the whole window and the close button.
class Skin : public Unit {
 public:
  Skin(KitWindow& w, int id, const rt::UnitRecord& r);
  bool takes_presses() const override { return false; }
  // Paints the face into a picture of the window's size.
  QImage face(int close_state) const;
  QRect close_rect(QSize window) const;

 private:
  QImage frame_;
  QImage close_[3];
  QImage cross_;
};

std::unique_ptr<Unit> create_unit(KitWindow& window, int id, const rt::UnitRecord& record);

}  // namespace kit
