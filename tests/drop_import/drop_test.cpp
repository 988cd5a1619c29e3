// Drags over the window as the desktop delivers them: what effect the window reports for each kind
// of drag, held keys and allowed effects; what a dropped file does to the background.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <vector>

#include "kit/drop_target.h"
#include "picture_fixtures.h"
#include "program_fixture.h"
#include "services/text/text_codec.h"
#include "tool_pictures.h"

namespace {

using namespace card_tests;
using testing_support::centre_of;
using testing_support::ProgramFixture;

const QColor kGreen(20, 160, 60);
const QPoint kOverCard(200, 300);
// Card row 68: the panel is clear there, so the background (or the window face) shows.
const QPoint kProbe(100, 100);

struct Answer {
  Qt::DropAction action;
  bool accepted;
};

class DropTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    folder_ = make_temp_folder("拖放-图片");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    remove_tree(folder_);
    ProgramFixture::TearDown();
  }

  Answer enter(const QMimeData& data, Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
    QDragEnterEvent e(kOverCard, allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&window(), &e);
    return {e.dropAction(), e.isAccepted()};
  }
  Answer move(const QMimeData& data, Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
    QDragMoveEvent e(kOverCard + QPoint(5, 5), allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&window(), &e);
    return {e.dropAction(), e.isAccepted()};
  }
  Answer drop(const QMimeData& data, Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
    QDropEvent e(QPointF(kOverCard + QPoint(5, 5)), allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&window(), &e);
    return {e.dropAction(), e.isAccepted()};
  }
  // A whole drag: over the window, moved, dropped.
  Answer drag_and_drop(const QMimeData& data, Qt::KeyboardModifiers keys = Qt::NoModifier,
                       Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction) {
    enter(data, keys, allowed);
    move(data, keys, allowed);
    const Answer a = drop(data, keys, allowed);
    tick();
    return a;
  }
  // Over the window and moved, expecting the action told, or a refusal, each time. Qt passes no
  // move on after a refused entry, so a refused move has only Qt's own pick as its action.
  void enter_and_move(const QMimeData& data, Qt::KeyboardModifiers keys, Qt::DropActions allowed, Qt::DropAction told) {
    const Answer entry = enter(data, keys, allowed);
    EXPECT_EQ(entry.accepted, told != Qt::IgnoreAction);
    EXPECT_EQ(entry.action, told);
    const Answer moved = move(data, keys, allowed);
    EXPECT_EQ(moved.accepted, told != Qt::IgnoreAction);
    if (moved.accepted) {
      EXPECT_EQ(moved.action, told);
    }
  }
  void green_background() {
    set_picture("图片框EX1", encode_picture(solid(8, 8, kGreen), "PNG"));
    tick();
    ASSERT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), kGreen, 0));
  }
  std::string file(const std::string& name, const rt::ByteSet& bytes) {
    const std::string path = folder_ + "/" + name;
    write_file(path, bytes);
    return path;
  }
  static QUrl url_of(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

  std::string folder_;
};

enum class Kind { text, files, link, html, unknown };

void offer(QMimeData& data, Kind kind, const std::string& file) {
  switch (kind) {
    case Kind::text:
      data.setText(QStringLiteral("一段文字"));
      break;
    case Kind::files:
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
      break;
    case Kind::link:
      data.setUrls({QUrl(QStringLiteral("http://www.example.com/a.png"))});
      break;
    case Kind::html:
      data.setHtml(QStringLiteral("<b>粗体</b>"));
      break;
    case Kind::unknown:
      data.setData(QStringLiteral("application/x-card-test"), "x");
      break;
  }
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::text:
      return "text";
    case Kind::files:
      return "files";
    case Kind::link:
      return "link";
    case Kind::html:
      return "html";
    case Kind::unknown:
      return "unknown";
  }
  return "?";
}

constexpr Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// For every held key and every set of allowed effects: the effect, which decides whether the drop
// is taken, and what the source is told, which is never a move.
struct EffectCase {
  Qt::KeyboardModifiers keys;
  Qt::DropActions allowed;
  Qt::DropAction effect, told;
};
const EffectCase kEffects[] = {
    {Qt::NoModifier, kAll, Qt::CopyAction, Qt::CopyAction},
    {Qt::NoModifier, Qt::CopyAction, Qt::CopyAction, Qt::CopyAction},
    {Qt::NoModifier, Qt::MoveAction, Qt::MoveAction, Qt::IgnoreAction},
    {Qt::NoModifier, Qt::LinkAction, Qt::LinkAction, Qt::LinkAction},
    {Qt::NoModifier, Qt::MoveAction | Qt::LinkAction, Qt::MoveAction, Qt::LinkAction},
    {Qt::ControlModifier, kAll, Qt::CopyAction, Qt::CopyAction},
    {Qt::ControlModifier, Qt::CopyAction, Qt::CopyAction, Qt::CopyAction},
    {Qt::ControlModifier, Qt::MoveAction, Qt::IgnoreAction, Qt::IgnoreAction},
    {Qt::ControlModifier, Qt::LinkAction, Qt::IgnoreAction, Qt::IgnoreAction},
    {Qt::ShiftModifier, kAll, Qt::MoveAction, Qt::CopyAction},
    {Qt::ShiftModifier, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, Qt::CopyAction},
    {Qt::ShiftModifier, Qt::MoveAction | Qt::LinkAction, Qt::MoveAction, Qt::LinkAction},
    {Qt::ShiftModifier, Qt::CopyAction, Qt::IgnoreAction, Qt::IgnoreAction},
    {Qt::ShiftModifier, Qt::MoveAction, Qt::MoveAction, Qt::IgnoreAction},
    {Qt::ShiftModifier, Qt::LinkAction | Qt::CopyAction, Qt::IgnoreAction, Qt::IgnoreAction},
    {kCtrlShift, kAll, Qt::IgnoreAction, Qt::IgnoreAction},
    {kCtrlShift, Qt::CopyAction, Qt::IgnoreAction, Qt::IgnoreAction},
    {kCtrlShift, Qt::LinkAction, Qt::IgnoreAction, Qt::IgnoreAction},
};

TEST(DropEffect, FollowsTheHeldKeysWithinTheAllowedEffects) {
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE("keys " + std::to_string(c.keys.toInt()) + " allowed " + std::to_string(c.allowed.toInt()));
    EXPECT_EQ(kit::drop_effect(c.keys, c.allowed), c.effect);
    EXPECT_EQ(kit::source_answer(c.keys, c.allowed), c.told);
  }
  // Keys that play no part change nothing.
  EXPECT_EQ(kit::drop_effect(Qt::AltModifier, kAll), Qt::CopyAction);
  EXPECT_EQ(kit::drop_effect(Qt::NoModifier, Qt::IgnoreAction), Qt::IgnoreAction);
}

TEST(DropEffect, TheSourceIsToldCopyOrLinkWhereTheDropIsTakenAndNeverMove) {
  for (Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
        kCtrlShift, Qt::KeyboardModifiers(Qt::AltModifier)}) {
    for (int bits = 0; bits < 8; ++bits) {
      Qt::DropActions allowed;
      if (bits & 1) allowed |= Qt::CopyAction;
      if (bits & 2) allowed |= Qt::MoveAction;
      if (bits & 4) allowed |= Qt::LinkAction;
      SCOPED_TRACE("keys " + std::to_string(keys.toInt()) + " allowed " + std::to_string(allowed.toInt()));
      const Qt::DropAction told = kit::source_answer(keys, allowed);
      const bool taken = kit::drop_effect(keys, allowed) != Qt::IgnoreAction;
      EXPECT_NE(told, Qt::MoveAction);
      // Qt turns an action the source did not allow into its own default, which may be a move.
      if (told != Qt::IgnoreAction) {
        EXPECT_TRUE(allowed & told);
      }
      EXPECT_EQ(told != Qt::IgnoreAction, taken && (allowed & (Qt::CopyAction | Qt::LinkAction)));
    }
  }
}

TEST_F(DropTest, EveryKindKeyAndAllowedEffectGetsItsAnswerAndOnlyFilesChangeTheBackground) {
  const QColor file_colour(200, 30, 160);
  const std::string picture = file("图.png", encode_picture(solid(8, 8, file_colour), "PNG"));
  for (Kind kind : {Kind::text, Kind::files, Kind::link, Kind::html, Kind::unknown}) {
    for (const EffectCase& c : kEffects) {
      SCOPED_TRACE(std::string(kind_name(kind)) + " keys " + std::to_string(c.keys.toInt()) + " allowed " +
                   std::to_string(c.allowed.toInt()));
      green_background();
      QMimeData data;
      offer(data, kind, picture);
      const Qt::DropAction effect = kind == Kind::unknown ? Qt::IgnoreAction : c.effect;
      const Qt::DropAction told = kind == Kind::unknown ? Qt::IgnoreAction : c.told;
      enter_and_move(data, c.keys, c.allowed, told);
      // The drop itself is never accepted: the source must not delete what it gave. Qt hands it
      // over only after an accepted entry.
      EXPECT_FALSE(drop(data, c.keys, c.allowed).accepted);
      tick();
      const bool changed = kind == Kind::files && effect != Qt::IgnoreAction && told != Qt::IgnoreAction;
      EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), changed ? file_colour : kGreen, 0));
      EXPECT_EQ(::access(picture.c_str(), F_OK), 0) << "the dropped file must still exist";
    }
  }
}

TEST_F(DropTest, ADropWithoutADragOverTheWindowFirstDoesNothing) {
  green_background();
  QMimeData data;
  data.setUrls({url_of(file("a.png", encode_picture(solid(8, 8, Qt::red), "PNG")))});
  EXPECT_FALSE(drop(data, Qt::NoModifier, Qt::CopyAction).accepted);
  tick();
  EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), kGreen, 0));
}

TEST_F(DropTest, MovedFileIsOnlyReadNeverTakenAway) {
  // Shift asks for a move: a source that may copy is told copy and the file is read; one that
  // may only move is told nothing and the drop does not happen. The file stays where it was.
  const QColor blue(0, 0, 200);
  const std::string path = file("搬走.png", encode_picture(solid(8, 8, blue), "PNG"));
  QMimeData data;
  data.setUrls({url_of(path)});
  struct Case {
    Qt::DropActions allowed;
    Qt::DropAction told;
    QColor background;
  };
  const Case cases[] = {{Qt::CopyAction | Qt::MoveAction, Qt::CopyAction, blue},
                        {Qt::MoveAction, Qt::IgnoreAction, kGreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed.toInt());
    green_background();
    enter_and_move(data, Qt::ShiftModifier, c.allowed, c.told);
    const Answer a = drop(data, Qt::ShiftModifier, c.allowed);
    tick();
    EXPECT_FALSE(a.accepted);
    // Refused, with no action; after a refused entry Qt does not hand the drop over at all.
    if (c.told != Qt::IgnoreAction) {
      EXPECT_EQ(a.action, Qt::IgnoreAction);
    }
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), c.background, 0));
  }
}

// Drags as Qt routes them to the widget under the pointer: through the window's QWindow, not
// straight to the window widget.
class DropOverUnits : public DropTest {
 protected:
  Answer routed_drag_and_drop(QPoint at, const QMimeData& data, Qt::KeyboardModifiers keys) {
    QWindow* handle = window().windowHandle();
    if (!handle) {
      ADD_FAILURE() << "the window has no QWindow";
      return {Qt::IgnoreAction, false};
    }
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent in(at, allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(handle, &in);
    QDragMoveEvent over(at, allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(handle, &over);
    QDropEvent drop(QPointF(at), allowed, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(handle, &drop);
    tick();
    return {over.dropAction(), over.isAccepted()};
  }
  static std::vector<rt::Text> box_texts() {
    std::vector<rt::Text> texts;
    for (const char* box : kBoxes) texts.push_back(rt::as_text(rt::get_unit_property(unit_named(box), rt::prop::text)));
    return texts;
  }
  static constexpr const char* kBoxes[] = {"编辑框EX1", "编辑框EX2", "编辑框EX3", "编辑框EX4", "编辑框EX5"};
};

TEST_F(DropOverUnits, AFileOverAnyUnitSetsTheBackgroundAndTheEditBoxesTakeNoDrop) {
  const std::vector<rt::Text> texts = box_texts();
  const std::string path = file("背景.png", encode_picture(solid(8, 8, QColor(200, 30, 160)), "PNG"));
  const QUrl url = url_of(path);
  enum What { file_as_text_too, text, link };
  struct Case {
    const char* unit;
    What what;
    Qt::KeyboardModifiers keys;
    bool changes;
  };
  const Case cases[] = {
      {"编辑框EX1", file_as_text_too, Qt::NoModifier, true},
      {"编辑框EX2", file_as_text_too, Qt::NoModifier, true},
      {"编辑框EX3", file_as_text_too, Qt::NoModifier, true},
      {"编辑框EX4", file_as_text_too, Qt::NoModifier, true},
      {"编辑框EX5", file_as_text_too, Qt::NoModifier, true},
      {"按钮EX1", file_as_text_too, Qt::NoModifier, true},
      {"标签EX2", file_as_text_too, Qt::NoModifier, true},
      {"图片框EX1", file_as_text_too, Qt::NoModifier, true},
      {"编辑框EX1", file_as_text_too, kCtrlShift, false},
      {"编辑框EX2", text, Qt::NoModifier, false},
      {"编辑框EX3", link, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " kind " + std::to_string(c.what) + " keys " + std::to_string(c.keys.toInt()));
    green_background();
    QMimeData data;
    if (c.what == file_as_text_too) {
      data.setUrls({url});
      data.setText(url.toString());
    } else if (c.what == text) {
      data.setText(QStringLiteral("拖来的字"));
    } else {
      data.setUrls({QUrl(QStringLiteral("http://www.example.com/a.png"))});
      data.setText(QStringLiteral("http://www.example.com/a.png"));
    }
    const Answer a = routed_drag_and_drop(centre_of(c.unit), data, c.keys);
    EXPECT_EQ(a.accepted, c.keys != kCtrlShift);
    if (a.accepted) {
      EXPECT_EQ(a.action, Qt::CopyAction);
    }
    EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), c.changes ? QColor(200, 30, 160) : kGreen, 0));
    EXPECT_EQ(box_texts(), texts);
  }
}

TEST_F(DropTest, OnePictureFileOfEachFormatBecomesTheBackground) {
  struct Case {
    const char* name;
    QColor colour;
    rt::ByteSet bytes;
    int tolerance;
  };
  const QColor jpeg(230, 120, 20), png(20, 40, 220), bmp(120, 20, 120), gif(240, 200, 0), webp(40, 200, 190);
  const Case cases[] = {
      {"照片.jpg", jpeg, encode_picture(solid(40, 40, jpeg), "JPG", 95), 8},
      {"图.png", png, encode_picture(solid(40, 40, png), "PNG"), 0},
      {"位图.bmp", bmp, encode_picture(solid(40, 40, bmp), "BMP"), 0},
      {"动图.gif", gif, animated_gif(8, 8, gif.rgb(), qRgb(0, 0, 0)), 0},
      {"壁纸.webp", webp, quarters_webp({64, 64}, {webp, webp, webp, webp}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    green_background();
    QMimeData data;
    data.setUrls({url_of(file(c.name, c.bytes))});
    EXPECT_FALSE(drag_and_drop(data).accepted);
    EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), c.colour, c.tolerance));
    EXPECT_TRUE(colour_near(pixel(480, 400), c.colour, c.tolerance));
    EXPECT_EQ(picture_of("图片框EX1"), c.bytes);
  }
}

TEST_F(DropTest, WhatIsNoSinglePictureFileClearsTheBackground) {
  const rt::ByteSet red = encode_picture(solid(8, 8, Qt::red), "PNG");
  const std::string a = file("a.png", red), b = file("b.png", red);
  const std::string empty = file("空.png", {});
  const std::string sub = folder_ + "/子文件夹";
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  struct Case {
    const char* what;
    QList<QUrl> urls;
  };
  const Case cases[] = {
      {"two picture files", {url_of(a), url_of(b)}},
      {"a folder", {url_of(sub)}},
      {"an empty file", {url_of(empty)}},
      {"a missing file", {url_of(folder_ + "/不在.png")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    green_background();
    QMimeData data;
    data.setUrls(c.urls);
    drag_and_drop(data);
    EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), kWhite, 0)) << "the window face should show";
    EXPECT_TRUE(picture_of("图片框EX1").empty());
  }
}

TEST_F(DropTest, TextFileIsKeptAsTheBackgroundsBytesButShowsNothing) {
  green_background();
  const std::string words = "这不是图片\r\nnot a picture\r\n";
  const rt::ByteSet bytes(words.begin(), words.end());
  QMimeData data;
  data.setUrls({url_of(file("说明.txt", bytes))});
  drag_and_drop(data);
  EXPECT_EQ(picture_of("图片框EX1"), bytes);
  EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), kWhite, 0));
}

TEST(DroppedFilesText, OnePathAloneSeveralEachEndedByCrLf) {
  const auto f = [](const char* p) { return QUrl::fromLocalFile(QString::fromUtf8(p)); };
  const QUrl link(QStringLiteral("http://www.example.com/x.png"));
  struct Case {
    QList<QUrl> urls;
    std::string expected_utf8;
  };
  const Case cases[] = {
      {{}, ""},
      {{link}, ""},
      {{f("/tmp/a.png")}, "/tmp/a.png"},
      {{f("/tmp/a.png"), f("/tmp/b c.jpg")}, "/tmp/a.png\r\n/tmp/b c.jpg\r\n"},
      {{f("/tmp/a.png"), link, f("/tmp/b.jpg"), f("/tmp/c")}, "/tmp/a.png\r\n/tmp/b.jpg\r\n/tmp/c\r\n"},
      {{f("/tmp/图片/头像.png")}, "/tmp/图片/头像.png"},
  };
  for (const Case& c : cases) {
    const rt::Text got = kit::dropped_files_text(c.urls);
    // The text is in the program's code page.
    EXPECT_EQ(got, platform::text::to_code_page(c.expected_utf8)) << c.expected_utf8;
  }
  EXPECT_EQ(kit::dropped_files_text({f("/tmp/头像.png")}), rt::text(u8"/tmp/头像.png"));
}

TEST(DragKinds, EachOfferedFormatIsTheKindItNames) {
  struct Case {
    const char* what;
    std::function<void(QMimeData&)> fill;
    bool text, files, link, html;
  };
  const Case cases[] = {
      {"text/plain", [](QMimeData& d) { d.setText(QStringLiteral("x")); }, true, false, false, false},
      {"file URL", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))}); }, false, true, false,
       false},
      {"web URL", [](QMimeData& d) { d.setUrls({QUrl(QStringLiteral("https://example.com/"))}); }, false, false, true,
       false},
      {"file and web URL",
       [](QMimeData& d) {
         d.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a")), QUrl(QStringLiteral("https://example.com/"))});
       },
       false, true, true, false},
      {"text/html", [](QMimeData& d) { d.setHtml(QStringLiteral("<i>x</i>")); }, false, false, false, true},
      {"browser link", [](QMimeData& d) { d.setData(QStringLiteral("text/x-moz-url"), "https://example.com/\ntitle"); },
       false, false, true, false},
      {"something else", [](QMimeData& d) { d.setData(QStringLiteral("image/png"), "x"); }, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMimeData data;
    c.fill(data);
    const kit::DragKinds k = kit::kinds_of(data);
    EXPECT_EQ(k.text, c.text);
    EXPECT_EQ(k.files, c.files);
    EXPECT_EQ(k.link, c.link);
    EXPECT_EQ(k.html, c.html);
  }
}

}  // namespace
