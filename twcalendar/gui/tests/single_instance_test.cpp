#include "twcalendar/gui/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstring>

#include "tests/support/scratch_dir.h"

namespace twcal {
namespace {

// A start that claims on its own thread and then serves requests there, as a
// separate process would.
class StartThread : public QThread {
 public:
  explicit StartThread(std::filesystem::path path, QSemaphore* go = nullptr)
      : path_(std::move(path)), go_(go) {}
  void run() override {
    SingleInstance instance(path_);
    QObject::connect(&instance, &SingleInstance::activation_requested, [this] { ++activations; });
    if (go_) go_->acquire();
    result = instance.claim();
    claimed.release();
    exec();
  }
  std::atomic<int> activations{0};
  std::atomic<SingleInstance::Claim> result{SingleInstance::Claim::failed};
  QSemaphore claimed;

 private:
  std::filesystem::path path_;
  QSemaphore* go_;
};

// A socket file that a crashed calendar left behind (bound, never served), or
// one that accepts connections and never answers.
int unix_socket_at(const std::filesystem::path& path, bool keep_listening) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (keep_listening) {
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
  }
  ::close(fd);
  return -1;
}

class SingleInstanceTest : public testing::Test {
 protected:
  void TearDown() override {
    for (auto* t : threads_) {
      t->quit();
      t->wait();
      delete t;
    }
  }
  StartThread* start(QSemaphore* go = nullptr) {
    threads_.push_back(new StartThread(path_, go));
    threads_.back()->start();
    return threads_.back();
  }

  testsupport::ScratchDir dir_;
  std::filesystem::path path_ = dir_ / "calendar-socket";
  std::vector<StartThread*> threads_;
};

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirst) {
  StartThread* first = start();
  first->claimed.acquire();
  ASSERT_EQ(first->result, SingleInstance::Claim::first);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);  // owner only

  SingleInstance second(path_);
  EXPECT_EQ(second.claim(), SingleInstance::Claim::activated);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->activations == 1; }, 5000));
}

TEST_F(SingleInstanceTest, StaleSocketIsRemovedAndTheStartListens) {
  unix_socket_at(path_, false);
  ASSERT_TRUE(std::filesystem::exists(path_));
  SingleInstance start(path_);
  EXPECT_EQ(start.claim(), SingleInstance::Claim::first);
  QLocalSocket probe;
  probe.connectToServer(QString::fromStdString(path_.string()));
  EXPECT_TRUE(probe.waitForConnected(1000));
}

TEST_F(SingleInstanceTest, SilentFirstInstanceStillEndsTheSecondStart) {
  const int fd = unix_socket_at(path_, true);
  SingleInstance second(path_);
  EXPECT_EQ(second.claim(200), SingleInstance::Claim::other);
  ::close(fd);
}

TEST_F(SingleInstanceTest, TwoStartsAtOnceLeaveExactlyOneCalendar) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    QSemaphore go;
    StartThread* a = start(&go);
    StartThread* b = start(&go);
    go.release(2);
    a->claimed.acquire();
    b->claimed.acquire();
    const int firsts =
        (a->result == SingleInstance::Claim::first) + (b->result == SingleInstance::Claim::first);
    const int activated = (a->result == SingleInstance::Claim::activated) +
                          (b->result == SingleInstance::Claim::activated);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(activated, 1);
    TearDown();
    threads_.clear();
  }
}

TEST(InstanceSocketPath, UnderTheRuntimeDirectoryWithTheUserId) {
  testsupport::ScratchDir runtime;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_value = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  const auto path = instance_socket_path(QStringLiteral("Tarnwell Calendar"));
  EXPECT_EQ(path, runtime / ("tarnwell-calendar-" + std::to_string(::getuid())));
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(instance_socket_path(QStringLiteral("Tarnwell Calendar")).parent_path(),
            std::filesystem::temp_directory_path());
  if (saved) ::setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
}

}  // namespace
}  // namespace twcal
