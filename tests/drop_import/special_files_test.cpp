// A named pipe dropped on the window or chosen for the avatar: the window goes on at once and the
// picture is cleared, as for any file that is no picture.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kit/dialogs.h"
#include "picture_fixtures.h"
#include "program_fixture.h"

namespace {

using namespace card_tests;
using testing_support::ProgramFixture;

const QPoint kOverCard(200, 300);
// Card row 68: the panel is clear there, so the background (or the window face) shows.
const QPoint kProbe(100, 100);
const QPoint kAvatarCentre(89, 764);
// Far beyond what reading nothing takes, even on a busy machine.
constexpr std::chrono::seconds kLimit(10);

// Frees whoever is still waiting to open `fifo` once the limit has passed, by opening its writing
// end, so a window that blocks fails the test instead of hanging it.
class FifoWatch {
 public:
  explicit FifoWatch(std::string fifo) : fifo_(std::move(fifo)), thread_([this] { watch(); }) {}
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;
  ~FifoWatch() { finish(); }
  // Whether the watched work was done within the limit.
  bool finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
    return !fired_;
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (woken_.wait_for(lock, kLimit, [this] { return done_; })) return;
    fired_ = true;
    while (!woken_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; })) {
      const int writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
  }

  std::string fifo_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

class SpecialFilesTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    folder_ = make_temp_folder("特殊文件");
    ASSERT_FALSE(folder_.empty());
    fifo_ = folder_ + "/管道.png";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    kit::dialog_automation().file_dialog = nullptr;
    remove_tree(folder_);
    ProgramFixture::TearDown();
  }

  std::string folder_, fifo_;
};

TEST_F(SpecialFilesTest, DroppedFifoClearsTheBackgroundAtOnce) {
  set_picture("图片框EX1", encode_picture(solid(8, 8, kRed), "PNG"));
  tick();
  ASSERT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), kRed, 0));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(fifo_))});
  const Qt::DropActions allowed = Qt::CopyAction;
  FifoWatch watch(fifo_);
  QDragEnterEvent enter(kOverCard, allowed, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &enter);
  QDragMoveEvent move(kOverCard, allowed, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &move);
  QDropEvent drop(QPointF(kOverCard), allowed, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &drop);
  EXPECT_TRUE(watch.finish()) << "the drop waited on the pipe";
  tick();

  EXPECT_TRUE(picture_of("图片框EX1").empty());
  EXPECT_TRUE(colour_near(pixel(kProbe.x(), kProbe.y()), kWhite, 0)) << "the window face should show";
}

TEST_F(SpecialFilesTest, ImportedFifoClearsTheAvatarAtOnce) {
  set_picture("图片框ex4", {});  // the ornament would cover the avatar's centre
  set_picture("图片框ex3", encode_picture(solid(50, 50, kBlue), "PNG"));
  tick();
  ASSERT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kBlue, 2));

  int opened = 0;
  kit::dialog_automation().file_dialog = [&](QFileDialog& d) {
    ++opened;
    d.selectFile(QString::fromStdString(fifo_));
    static_cast<QDialog&>(d).accept();
  };
  FifoWatch watch(fifo_);
  const QPoint button = testing_support::centre_of("按钮EX3");
  click(button.x(), button.y());
  EXPECT_TRUE(watch.finish()) << "the import waited on the pipe";
  tick();

  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(picture_of("图片框ex3").empty());
  EXPECT_TRUE(colour_near(pixel(kAvatarCentre.x(), kAvatarCentre.y()), kWhite, 0));
}

}  // namespace
