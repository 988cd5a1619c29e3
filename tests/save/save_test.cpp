// Saving the card with its button: a BMP of exactly what the card shows, named by the time, in the
// program's folder; the message that follows; and what happens when the file cannot be written.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <cerrno>
#include <cstring>

#include "kit/dialogs.h"
#include "picture_fixtures.h"
#include "program_fixture.h"
#include "services/base/date_time.h"
#include "services/text/text_codec.h"

namespace {

using namespace card_tests;
using testing_support::ProgramFixture;

constexpr size_t kBmpSize = 1'226'934;  // 54-byte head + 852 rows of 480 x 3 bytes
const QRect kCard(8, 32, 480, 852);

// The program's clock stands still at this time in every save test, so that two saves fall into
// the same second.
rt::DateTime fixed_now() { return {platform::base::ole_date_from_parts(2024, 3, 5, 14, 7, 9)}; }
const std::string kSavedName = "炫图达人2024年3月5日14时7分9秒.bmp";

struct Message {
  std::string title, text;
};

// A 24-bit BMP read back independently: bottom-up rows of blue, green, red.
QImage decode_bmp24(const rt::ByteSet& b) {
  auto u32 = [&](size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                      static_cast<std::uint32_t>(b[at + 3]) << 24);
  };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
  const auto offset = u32(10), width = u32(18), height = u32(22);
  const int bits = b[28] | b[29] << 8;
  if (bits != 24 || u32(30) != 0) return {};
  const size_t row = (width * 3 + 3) / 4 * 4;
  if (b.size() < offset + row * height) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = b.data() + offset + (height - 1 - y) * row;
    for (std::uint32_t x = 0; x < width; ++x)
      image.setPixel(static_cast<int>(x), static_cast<int>(y), qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]));
  }
  return image;
}

class SaveTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    root_ = make_temp_folder("保存-卡片");
    ASSERT_FALSE(root_.empty());
    use_folder(root_);
    rt::set_clock_for_tests(&fixed_now);
    kit::dialog_automation().message_box = [this](QMessageBox& box) {
      messages_.push_back({box.windowTitle().toStdString(), box.text().toStdString()});
    };
  }
  void TearDown() override {
    kit::dialog_automation().message_box = nullptr;
    remove_tree(root_);
    ProgramFixture::TearDown();
  }
  void use_folder(const std::string& folder) {
    rt::set_run_directory_for_tests(platform::text::file_name_to_code_page(folder));
  }
  void save() {
    const QPoint button = testing_support::centre_of("按钮EX9");
    click(button.x(), button.y());
  }

  std::string root_;
  std::vector<Message> messages_;
};

TEST_F(SaveTest, SavesWhatTheCardShowsAsADatedBmpAndSaysWhere) {
  save();

  ASSERT_EQ(list_folder(root_), std::vector<std::string>{kSavedName});
  const rt::ByteSet bytes = read_file(root_ + "/" + kSavedName);
  EXPECT_EQ(bytes.size(), kBmpSize);

  const QImage saved = decode_bmp24(bytes);
  ASSERT_EQ(saved.size(), kCard.size());
  const QImage expected = shown(kCard).convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < saved.height(); ++y)
    for (int x = 0; x < saved.width(); ++x) differing += saved.pixel(x, y) != expected.pixel(x, y);
  EXPECT_EQ(differing, 0);
  // What is shown holds the age line, which the composed picture lacks: the file has it too.
  const QImage composed_card = composed().copy(kCard).convertToFormat(QImage::Format_RGB32);
  int age_line = 0;
  for (int y = 758 - 32; y < 790 - 32; ++y)
    for (int x = 166 - 8; x < 472 - 8; ++x) age_line += saved.pixel(x, y) != composed_card.pixel(x, y);
  EXPECT_GT(age_line, 20);

  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].title, "暖萤宝提示：保存成功！");
  EXPECT_EQ(messages_[0].text, "以保存到：" + root_ + "下");
}

TEST_F(SaveTest, UnwritableFolderSaysWhyAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::string folder;
    int error;
    bool needs_permissions;  // root writes anywhere
  };
  write_file(root_ + "/a file", {'x'});
  const std::string read_only = root_ + "/只读";
  ASSERT_EQ(::mkdir(read_only.c_str(), 0555), 0);
  const Case cases[] = {
      {"missing folder", root_ + "/不存在", ENOENT, false},
      {"a file, not a folder", root_ + "/a file", ENOTDIR, false},
      {"folder without write access", read_only, EACCES, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_permissions && ::geteuid() == 0) continue;
    messages_.clear();
    use_folder(c.folder);
    save();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "暖萤宝提示：保存失败！");
    // The reason on a line of its own, in the system's words.
    EXPECT_EQ(messages_[0].text, "未能保存到：" + c.folder + "下\n" + std::strerror(c.error));
  }
  EXPECT_EQ(list_folder(root_), (std::vector<std::string>{"a file", "只读"}));
  EXPECT_TRUE(list_folder(read_only).empty());
}

TEST_F(SaveTest, FolderWhoseNameIsNotUtf8GetsTheFileAndNoLookAlikeDoes) {
  struct Case {
    const char* what;
    std::string folder;      // the name's bytes
    std::string look_alike;  // what a lossy conversion would have made of it
    std::string shown;       // in the message, UTF-8
  };
  const std::string mark = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"Latin-1 café", "caf\xE9", "caf", "caf" + mark},
      // 图片保存 in GBK, as unpacking an archive made on Windows leaves it: the first four bytes
      // happen to be UTF-8 (U+037C U+01AC), the rest is not.
      {"GBK 图片保存", "\xCD\xBC\xC6\xAC\xB1\xA3\xB4\xE6", "\xCD\xBC\xC6\xAC",
       "\xCD\xBC\xC6\xAC" + mark + mark + mark + mark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = root_ + "/" + c.folder, look_alike = root_ + "/" + c.look_alike;
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(look_alike.c_str(), 0700), 0);
    messages_.clear();
    use_folder(folder);
    save();

    ASSERT_EQ(list_folder(folder), std::vector<std::string>{kSavedName});
    EXPECT_EQ(read_file(folder + "/" + kSavedName).size(), kBmpSize);
    EXPECT_TRUE(list_folder(look_alike).empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "暖萤宝提示：保存成功！");
    EXPECT_EQ(messages_[0].text, "以保存到：" + root_ + "/" + c.shown + "下");
  }
}

TEST_F(SaveTest, FullDiskLeavesNoFileBehind) {
  // A file size limit far below the picture's size stands in for a full disk: writes past it fail
  // with EFBIG instead of killing the process.
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct sigaction ignore {
  }, old_action{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
  rlimit small = old_limit;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  save();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &old_action, nullptr);

  EXPECT_TRUE(list_folder(root_).empty()) << "left behind: " << list_folder(root_).front();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].title, "暖萤宝提示：保存失败！");
  EXPECT_EQ(messages_[0].text, "未能保存到：" + root_ + "下\n" + std::strerror(EFBIG));
}

TEST_F(SaveTest, SecondSaveInTheSameSecondGetsANumberedName) {
  set_picture("图片框EX1", encode_picture(solid(8, 8, QColor(10, 120, 30)), "PNG"));
  tick();
  save();
  const rt::ByteSet first = read_file(root_ + "/" + kSavedName);
  // A different card for the second save, so the first file's content tells whether it was kept.
  set_picture("图片框EX1", encode_picture(solid(8, 8, QColor(200, 20, 20)), "PNG"));
  tick();
  save();

  const std::string numbered = "炫图达人2024年3月5日14时7分9秒 (2).bmp";
  // Listed sorted: " (2)" sorts before ".bmp".
  EXPECT_EQ(list_folder(root_), (std::vector<std::string>{numbered, kSavedName}));
  EXPECT_EQ(first.size(), kBmpSize);
  EXPECT_EQ(read_file(root_ + "/" + kSavedName), first);
  const QImage second = decode_bmp24(read_file(root_ + "/" + numbered));
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(colour_near(second.pixel(100, 100), QColor(200, 20, 20), 0));
  EXPECT_TRUE(colour_near(decode_bmp24(first).pixel(100, 100), QColor(10, 120, 30), 0));
  for (const Message& m : messages_) EXPECT_EQ(m.title, "暖萤宝提示：保存成功！");
  EXPECT_EQ(messages_.size(), 2u);
}

}  // namespace
