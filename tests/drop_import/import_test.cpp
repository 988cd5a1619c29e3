// Importing the avatar through the open-file dialog, answered by the test as a person would.

#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include "kit/dialogs.h"
#include "picture_fixtures.h"
#include "program_fixture.h"
#include "services/text/text_codec.h"
#include "tool_pictures.h"

namespace {

using namespace card_tests;
using testing_support::ProgramFixture;

const QPoint kAvatarCentre(89, 764);
const char kFilterDescription[] = "图片文件（*.jpg;*.bmp;*png;*.gif;）";

class ImportTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    folder_ = make_temp_folder("导入-头像");
    ASSERT_FALSE(folder_.empty());
    red_ = folder_ + "/红色头像.png";
    blue_ = folder_ + "/blue.png";
    write_file(red_, encode_picture(solid(50, 50, kRed), "PNG"));
    write_file(blue_, encode_picture(solid(50, 50, kBlue), "PNG"));
    // The ornament would cover the avatar's centre.
    set_picture("图片框ex4", {});
    tick();
  }
  void TearDown() override {
    kit::dialog_automation().file_dialog = nullptr;
    remove_tree(folder_);
    ProgramFixture::TearDown();
  }
  void import_with(std::function<void(QFileDialog&)> answer) {
    int opened = 0;
    kit::dialog_automation().file_dialog = [&](QFileDialog& d) {
      ++opened;
      answer(d);
    };
    const QPoint button = testing_support::centre_of("按钮EX3");
    click(button.x(), button.y());
    tick();
    kit::dialog_automation().file_dialog = nullptr;
    EXPECT_EQ(opened, 1);
  }
  static std::function<void(QFileDialog&)> choose(const std::string& path) {
    return [path](QFileDialog& d) {
      d.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(d).accept();  // the file dialog's own accept, which checks the file
    };
  }
  rt::Text chosen_path() const {
    return rt::as_text(rt::get_unit_property(layout::unit("通用对话框1"), rt::prop::file_name));
  }

  std::string folder_, red_, blue_;
};

TEST_F(ImportTest, ChosenPictureBecomesTheAvatarAndItsPathIsKept) {
  import_with(choose(red_));
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kRed, 2));
  EXPECT_EQ(picture_of("图片框ex3"), read_file(red_));
  EXPECT_EQ(chosen_path(), platform::text::to_code_page(red_));
}

TEST_F(ImportTest, PhonePhotoBecomesAnUprightAvatar) {
  const std::string photo = folder_ + "/IMG_0001.JPG";
  write_file(photo, photo_with_orientation({1600, 1200}, kQuarters, 6));
  import_with(choose(photo));
  EXPECT_TRUE(card_shows_quarters(composed(), "图片框ex3", upright(kQuarters, 6), 12));
}

TEST_F(ImportTest, CancelChangesNothing) {
  const rt::ByteSet avatar = picture_of("图片框ex3");
  const QRgb before = pixel(kAvatarCentre.x(), kAvatarCentre.y());
  import_with([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(picture_of("图片框ex3"), avatar);
  EXPECT_EQ(pixel(kAvatarCentre.x(), kAvatarCentre.y()), before);
  EXPECT_TRUE(chosen_path().empty());
  // Also after an import: a cancelled second one keeps the first picture and path.
  import_with(choose(red_));
  import_with([](QFileDialog& d) { d.reject(); });
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kRed, 2));
  EXPECT_EQ(chosen_path(), platform::text::to_code_page(red_));
}

TEST_F(ImportTest, FileGoneBetweenChoiceAndReadingClearsTheAvatar) {
  import_with([this](QFileDialog& d) {
    choose(red_)(d);
    ::unlink(red_.c_str());
  });
  EXPECT_TRUE(picture_of("图片框ex3").empty());
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kWhite, 0));
}

TEST_F(ImportTest, SecondImportOpensAtTheFirstChoice) {
  import_with(choose(red_));
  QString directory;
  QStringList selected;
  import_with([&](QFileDialog& d) {
    directory = d.directory().absolutePath();
    selected = d.selectedFiles();
    choose(blue_)(d);
  });
  EXPECT_EQ(directory.toStdString(), folder_);
  EXPECT_EQ(selected, QStringList{QString::fromStdString(red_)});
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kBlue, 2));
  EXPECT_EQ(chosen_path(), platform::text::to_code_page(blue_));
}

TEST(DialogFilters, StoredFilterBecomesOneEntryWithItsDescriptionAsStored) {
  const rt::Text stored = rt::text(u8"图片文件（*.jpg;*.bmp;*png;*.gif;）|*.jpg;*.bmp;*png*;.gif");
  EXPECT_EQ(kit::dialog_filters(stored),
            QStringList{QString::fromUtf8(kFilterDescription) + QStringLiteral(" (*.jpg *.bmp *png* *.gif)")});
  struct Case {
    const char* filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"", {}},
      {"Pictures|*.png", {"Pictures (*.png)"}},
      {"A|*.a;*.b|B|*.c", {"A (*.a *.b)", "B (*.c)"}},
      {"A|.a; *.b ;|", {"A (*.a *.b)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::dialog_filters(c.filter), c.expected) << c.filter;
}

TEST_F(ImportTest, DialogOffersTheOneFilterShowingItsDescriptionOnly) {
  QStringList filters;
  QString shown_entry;
  import_with([&](QFileDialog& d) {
    filters = d.nameFilters();
    if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) shown_entry = combo->currentText();
    d.reject();
  });
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].startsWith(QString::fromUtf8(kFilterDescription) + QStringLiteral(" (")))
      << filters[0].toStdString();
  EXPECT_EQ(shown_entry.toStdString(), kFilterDescription);
}

// The names the dialog lists in `folder`, once its model has read the folder.
QStringList listed_names(QFileDialog& d, const QString& folder) {
  auto* model = d.findChild<QFileSystemModel*>();
  auto* view = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (!model || !view) {
    ADD_FAILURE() << "the dialog has no file list";
    return {};
  }
  QEventLoop loop;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& path) {
    if (QDir(path) == QDir(folder)) loop.quit();
  });
  // A guard only: the folder is read in far less than this.
  QTimer::singleShot(10000, &loop, [&] {
    ADD_FAILURE() << "the dialog never read the folder";
    loop.quit();
  });
  d.setDirectory(folder);
  loop.exec();
  QCoreApplication::processEvents();
  QStringList names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names << view->model()->index(row, 0, root).data().toString();
  names.sort();
  return names;
}

TEST_F(ImportTest, DialogListsPicturesWhateverTheCaseOfTheirNames) {
  const std::string pictures = folder_ + "/相册";
  ASSERT_EQ(::mkdir(pictures.c_str(), 0700), 0);
  for (const char* name : {"IMG_0001.JPG", "b.Png", "c.gif", "d.BMP", "e.jpg", "notes.txt", "f.jpeg"})
    write_file(pictures + "/" + name, {'x'});
  QStringList names;
  import_with([&](QFileDialog& d) {
    names = listed_names(d, QString::fromStdString(pictures));
    d.reject();
  });
  // "*png*" also matches within a name; a .jpeg is not among the listed kinds.
  EXPECT_EQ(names.join(QStringLiteral(", ")).toStdString(), "IMG_0001.JPG, b.Png, c.gif, d.BMP, e.jpg");
}

}  // namespace
