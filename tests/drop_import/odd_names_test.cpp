// Pictures whose file names are not UTF-8 (a Latin-1 "café", a GBK name unpacked from an archive
// made on Windows): a drop and an import read exactly that file, never a look-alike.

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

#include "kit/dialogs.h"
#include "picture_fixtures.h"
#include "program_fixture.h"
#include "services/text/text_codec.h"

namespace {

using namespace card_tests;
using testing_support::ProgramFixture;

const QColor kGreen(20, 160, 60);
const QPoint kBackgroundProbe(100, 100);
const QPoint kAvatarCentre(89, 764);

struct OddName {
  const char* what;
  std::string name;        // the picture's name, as bytes
  std::string look_alike;  // what dropping the bytes that are not UTF-8 would leave
};
const OddName kNames[] = {
    {"Latin-1", "caf\xE9.png", "caf.png"},
    {"GBK 头像", "\xCD\xB7\xCF\xF1.png", "\xCD\xB7.png"},
};

class OddNamesTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    folder_ = make_temp_folder("odd-names");
    ASSERT_FALSE(folder_.empty());
    set_picture("图片框ex4", {});  // the ornament would cover the avatar's centre
    tick();
  }
  void TearDown() override {
    kit::dialog_automation().file_dialog = nullptr;
    remove_tree(folder_);
    ProgramFixture::TearDown();
  }
  // The picture under the odd name is red; a look-alike beside it is blue.
  std::string make_pair(const OddName& n) {
    write_file(folder_ + "/" + n.look_alike, encode_picture(solid(16, 16, kBlue), "PNG"));
    const std::string path = folder_ + "/" + n.name;
    write_file(path, encode_picture(solid(16, 16, kRed), "PNG"));
    return path;
  }
  rt::Text path_text(const std::string& path) const { return platform::text::file_name_to_code_page(path); }

  std::string folder_;
};

TEST_F(OddNamesTest, DroppedFileIsReadByItsOwnBytes) {
  for (const OddName& n : kNames) {
    SCOPED_TRACE(n.what);
    const std::string path = make_pair(n);
    set_picture("图片框EX1", encode_picture(solid(8, 8, kGreen), "PNG"));
    tick();
    // As a drag source puts it on the wire: every byte that is not plain ASCII percent-encoded.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n");
    const QPoint at(200, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &drop);
    tick();
    EXPECT_EQ(picture_of("图片框EX1"), read_file(path));
    EXPECT_TRUE(colour_near(pixel(kBackgroundProbe.x(), kBackgroundProbe.y()), kRed, 2));
  }
}

TEST_F(OddNamesTest, ImportedFileIsReadByItsOwnBytesAndItsPathKept) {
  for (const OddName& n : kNames) {
    SCOPED_TRACE(n.what);
    const std::string path = make_pair(n);
    int opened = 0;
    kit::dialog_automation().file_dialog = [&](QFileDialog& d) {
      ++opened;
      // The name as the dialog lists it, replacement marks and all, as a person would pick it.
      d.selectFile(QFile::decodeName(QByteArray::fromStdString(path)));
      static_cast<QDialog&>(d).accept();
    };
    const QPoint button = testing_support::centre_of("按钮EX3");
    click(button.x(), button.y());
    tick();
    kit::dialog_automation().file_dialog = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(picture_of("图片框ex3"), read_file(path));
    EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kRed, 2));
    EXPECT_EQ(rt::as_text(rt::get_unit_property(layout::unit("通用对话框1"), rt::prop::file_name)), path_text(path));
  }
}

}  // namespace
