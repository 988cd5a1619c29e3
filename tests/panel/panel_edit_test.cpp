// The edit boxes: Enter types nothing, and a very long paste is taken whole and reads back.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include "program_fixture.h"

namespace {

using testing_support::ProgramFixture;

class PanelEdit : public ProgramFixture {
 protected:
  QLineEdit& edit_box(rt::UnitRef unit) {
    const rt::Rect r = layout::record_of(unit).rect;
    for (QLineEdit* e : window().findChildren<QLineEdit*>())
      if (e->geometry() == QRect(r.left, r.top, r.width, r.height)) return *e;
    ADD_FAILURE() << "no line edit at the edit box's place";
    return *window().findChild<QLineEdit*>();
  }
  static void key(QWidget& w, Qt::Key k, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(&w, &down);
    QKeyEvent up(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(&w, &up);
  }
};

TEST_F(PanelEdit, EnterInsertsNothingWhileOtherKeysType) {
  constexpr rt::UnitRef box = layout::unit("编辑框EX1");
  QLineEdit& e = edit_box(box);
  struct Case {
    Qt::Key key;
    const char* text;
    const char8_t* result;
  };
  const Case cases[] = {
      {Qt::Key_Return, "\r", u8"名字"},
      {Qt::Key_Enter, "\r", u8"名字"},
      {Qt::Key_A, "a", u8"名字a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rt::set_unit_property(box, rt::prop::text, rt::text(u8"名字"));
    e.end(false);
    key(e, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    EXPECT_EQ(rt::as_text(rt::get_unit_property(box, rt::prop::text)), rt::text(c.result));
  }
}

TEST_F(PanelEdit, AMegabytePasteIsTakenWholeAndCopiesBack) {
  constexpr rt::UnitRef box = layout::unit("编辑框EX2");
  QLineEdit& e = edit_box(box);
  constexpr int kCharacters = 1'000'000;
  const QString pasted = QString(QStringLiteral("字a")).repeated(kCharacters / 2);
  ASSERT_EQ(pasted.size(), kCharacters);
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText(pasted);
  rt::set_unit_property(box, rt::prop::text, rt::Text{});
  key(e, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
  EXPECT_EQ(e.text().size(), kCharacters);

  rt::Text expected;
  const rt::Text unit = rt::text(u8"字a");
  for (int i = 0; i < kCharacters / 2; ++i) expected += unit;
  const rt::Value read = rt::get_unit_property(box, rt::prop::text);
  ASSERT_TRUE(std::holds_alternative<rt::Text>(read));
  EXPECT_EQ(std::get<rt::Text>(read).size(), expected.size());
  EXPECT_TRUE(std::get<rt::Text>(read) == expected);

  clipboard->setText(QString());
  key(e, Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
  key(e, Qt::Key_C, Qt::ControlModifier, QString(QChar(0x03)));
  EXPECT_TRUE(clipboard->text() == pasted);
}

}  // namespace
