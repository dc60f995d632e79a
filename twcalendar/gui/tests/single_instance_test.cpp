/*
 * Tests for SingleInstance, which lets only one start per user own a local socket, hand later
 * starts to it as activations, and fall back when the socket or its lock is unusable. StartThread
 * runs a claim on its own thread with its own event loop, standing in for a separate process,
 * while the test thread acts as a second start or inspects the socket file. unix_socket_at fakes a
 * leftover or silent listener, and the fixture joins and deletes every started thread in TearDown.
 * InstanceSocketPath tests where instance_socket_path puts the socket, with TMPDIR and
 * XDG_RUNTIME_DIR replaced for each test and restored afterwards.
 */
#include "twcalendar/gui/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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
#include <functional>

#include "platform/unique_fd.h"
#include "tests/support/scratch_dir.h"

namespace twcal {
namespace {

// A start that claims on its own thread and then serves requests there, as a
// separate process would.
class StartThread : public QThread {
 public:
  explicit StartThread(std::filesystem::path path, QSemaphore* go = nullptr,
                       uid_t user = ::geteuid())
      : path_(std::move(path)), go_(go), user_(user) {}
  void run() override {
    SingleInstance instance(path_, nullptr, user_);
    QObject::connect(&instance, &SingleInstance::activation_requested, [this] { ++activations; });
    // With a shared semaphore, two threads block here until the test releases both, so their
    // claims race.
    if (go_) go_->acquire();
    result = instance.claim();
    // Signals the test thread that `result` is set; reading it before this acquire would see the
    // kFailed default.
    claimed.release();
    // Keeps this thread's event loop running so the instance can serve requests until TearDown
    // calls quit().
    exec();
  }
  // Atomic because the connection has no context object, so the lambda runs on the start thread
  // while the test thread reads the count.
  std::atomic<int> activations{0};
  std::atomic<SingleInstance::Claim> result{SingleInstance::Claim::kFailed};
  QSemaphore claimed;

 private:
  std::filesystem::path path_;
  QSemaphore* go_;
  uid_t user_;
};

// A socket file that a crashed calendar left behind (bound, never served), or
// one that accepts connections and never answers.
int unix_socket_at(const std::filesystem::path& path, bool keep_listening) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zero-initialised and at most size - 1 bytes are copied, so sun_path stays
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // Binding creates the socket file on disk.
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (keep_listening) {
    EXPECT_EQ(::listen(fd, 4), 0);
    // The caller owns and must close this descriptor; the backlog lets connections queue without
    // anyone accepting them.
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
  StartThread* start(QSemaphore* go = nullptr, uid_t user = ::geteuid()) {
    threads_.push_back(new StartThread(path_, go, user));
    threads_.back()->start();
    return threads_.back();
  }

  testsupport::ScratchDir dir_;
  // dir_ is declared first, so it exists before this path is built from it.
  std::filesystem::path path_ = dir_ / "calendar-socket";
  std::vector<StartThread*> threads_;
};

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirst) {
  StartThread* first = start();
  first->claimed.acquire();
  ASSERT_EQ(first->result, SingleInstance::Claim::kFirst);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);  // owner only

  SingleInstance second(path_);
  EXPECT_EQ(second.claim(), SingleInstance::Claim::kActivated);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->activations == 1; }, 5000));
}

TEST_F(SingleInstanceTest, StaleSocketIsRemovedAndTheStartListens) {
  unix_socket_at(path_, false);
  ASSERT_TRUE(std::filesystem::exists(path_));
  SingleInstance start(path_);
  EXPECT_EQ(start.claim(), SingleInstance::Claim::kFirst);
  QLocalSocket probe;
  probe.connectToServer(QString::fromStdString(path_.string()));
  EXPECT_TRUE(probe.waitForConnected(1000));
}

TEST_F(SingleInstanceTest, SilentFirstInstanceStillEndsTheSecondStart) {
  const int fd = unix_socket_at(path_, true);
  SingleInstance second(path_);
  EXPECT_EQ(second.claim(200), SingleInstance::Claim::kOther);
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
        (a->result == SingleInstance::Claim::kFirst) + (b->result == SingleInstance::Claim::kFirst);
    const int activated = (a->result == SingleInstance::Claim::kActivated) +
                          (b->result == SingleInstance::Claim::kActivated);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(activated, 1);
    // Joins this round's threads by hand; the clear below stops the fixture's own TearDown from
    // touching the deleted pointers.
    TearDown();
    threads_.clear();
  }
}

// A listener of another user neither ends this start nor is removed by it,
// and a request from another user raises no window.
TEST_F(SingleInstanceTest, TheOtherEndMustBeTheSameUser) {
  // This instance takes the effective user plus one as its own, so the test process looks like
  // another user to it.
  StartThread* first = start(nullptr, ::geteuid() + 1);  // it takes us for a stranger
  first->claimed.acquire();
  ASSERT_EQ(first->result, SingleInstance::Claim::kFirst);

  SingleInstance asks_first(path_);
  EXPECT_EQ(asks_first.claim(300), SingleInstance::Claim::kOther);  // no answer for a stranger
  SingleInstance suspicious(path_, nullptr, ::geteuid() + 1);
  // Expecting that other user, this start finds a listener run by the test's own user and gives up
  // instead of removing it.
  EXPECT_EQ(suspicious.claim(300), SingleInstance::Claim::kFailed);
  QTest::qWait(100);
  EXPECT_EQ(first->activations, 0);
  EXPECT_TRUE(std::filesystem::exists(path_)) << "the stranger's socket stays";
}

// A lock held by a start that never lets go (stopped, or another user's file)
// delays a start by the bounded wait only; it then runs without the socket.
TEST_F(SingleInstanceTest, AHeldLockDoesNotHoldUpTheStart) {
  // UniqueFd keeps the exclusive lock until the end of the test, so it is never released during
  // the claim.
  platform::UniqueFd held(::open((path_.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  SingleInstance start(path_);
  EXPECT_EQ(start.claim(200, 200), SingleInstance::Claim::kFailed);
  // No socket file is created when the lock could not be taken.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

class InstanceSocketPath : public testing::Test {
 protected:
  // Only variables set at construction are saved; the destructor unsets both and restores just
  // those, so one unset before stays unset.
  InstanceSocketPath() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
    ::setenv("TMPDIR", temporary_.path().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ~InstanceSocketPath() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("TMPDIR");
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::filesystem::path path() { return instance_socket_path(QStringLiteral("Tarnwell Calendar")); }

  // Built from the real user id, which is what the expected paths below are compared with.
  const std::string name_ = "tarnwell-calendar-" + std::to_string(::getuid());
  testsupport::ScratchDir temporary_;
  testsupport::ScratchDir runtime_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(InstanceSocketPath, InTheRuntimeFolderWhenItIsTheUsersOwn) {
  ::chmod(runtime_.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  // A private runtime folder gets the socket directly, with no folder of its own.
  EXPECT_EQ(path(), runtime_ / name_);
  ::chmod(runtime_.path().c_str(), 0755);  // not private: the temporary folder's own instead
  EXPECT_EQ(path(), temporary_ / name_ / name_);
}

TEST_F(InstanceSocketPath, ElseInAPrivateFolderOfTheTemporaryDirectory) {
  const auto folder = temporary_ / name_;
  EXPECT_EQ(path(), folder / name_);
  struct stat info {};
  // lstat so that a link at this name is examined itself and not followed.
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

// Whatever another user may have put at the folder's name is not used.
TEST_F(InstanceSocketPath, NoPathWhenTheFolderIsNotTheUsersAlone) {
  const auto folder = temporary_ / name_;
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a link to a folder",
       [&] { std::filesystem::create_directory_symlink(runtime_.path(), folder); }},
      {"open to everyone",
       [&] {
         std::filesystem::create_directory(folder);
         ::chmod(folder.c_str(), 0777);
       }},
      {"a file", [&] { testsupport::write_file(folder, "x"); }},
      {"another user's",
       [&] {
         std::filesystem::create_directory(folder);
         ::chmod(folder.c_str(), 0700);
         ::chown(folder.c_str(), ::geteuid() + 1, ::getegid());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changing a file's owner needs root, so this case runs only as root.
    if (std::string(c.what) == "another user's" && ::geteuid() != 0) continue;  // needs root
    c.make();
    EXPECT_TRUE(path().empty());
    std::filesystem::remove_all(folder);
  }
  // An empty path, as returned above, makes claim fail rather than use some default location.
  SingleInstance without_folder{std::filesystem::path()};
  EXPECT_EQ(without_folder.claim(), SingleInstance::Claim::kFailed);
}

}  // namespace
}  // namespace twcal
