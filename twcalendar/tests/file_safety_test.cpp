// The store's files on the disk as users and the desktop leave them: a save
// keeps a year file's mode and a link to it, and no read waits on a FIFO,
// follows a link out of a file the calendar renames, or reads without end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "dialogs/drop_file.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "store_fixture.h"

namespace {

using namespace storetest;
using twcal::StoreProblem;

const std::string kE = event("200612250900", "Dentist", 0);
const std::string kNew = event("200612251200", "New", 0);

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the process's umask while it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

TEST_F(StoreTest, SaveKeepsTheYearFilesMode) {
  const Umask open_umask(022);
  for (mode_t mode : {0600, 0640, 0604}) {
    SCOPED_TRACE(mode);
    write_year(2006, {kE});
    ASSERT_EQ(::chmod(year_path(2006).c_str(), mode), 0);
    auto store = open_store();
    ASSERT_TRUE(store->insert("~" + kNew));
    EXPECT_EQ(saved_year(2006), store_of({kE, kNew}));
    EXPECT_EQ(mode_of(year_path(2006)), mode);
    fs::remove(year_path(2006));
  }
  // A new year file is made as any file in its folder: the umask decides.
  for (mode_t mask : {022, 077}) {
    const Umask umask(mask);
    auto store = open_store();
    ASSERT_TRUE(store->insert("~" + kNew));
    EXPECT_EQ(mode_of(year_path(2006)), 0666 & ~mask);
    fs::remove(year_path(2006));
  }
}

TEST_F(StoreTest, SaveWritesThroughALinkedYearFile) {
  testsupport::ScratchDir elsewhere;
  const fs::path target = elsewhere / "2006.appt";
  testsupport::write_file(target, twcal::year_file_from_store(store_of({kE})));
  fs::create_directories(year_path(2006).parent_path());
  fs::create_symlink(target, year_path(2006));

  auto store = open_store();
  EXPECT_EQ(store->text(), store_of({kE}));
  ASSERT_TRUE(store->insert("~" + kNew));
  EXPECT_TRUE(fs::is_symlink(year_path(2006)));
  EXPECT_EQ(twcal::year_store_from_file(testsupport::read_text(target)), store_of({kE, kNew}));
  EXPECT_EQ(fs::read_symlink(year_path(2006)), target);
  EXPECT_FALSE(fs::exists(platform::temporary_beside(target)));
}

// A link that leads nowhere is not replaced by a file of its own: the save
// fails as a save to a read-only folder does, and the change stays in memory.
TEST_F(StoreTest, SaveThroughALinkThatLeadsNowhereFails) {
  testsupport::ScratchDir elsewhere;
  fs::create_directories(year_path(2006).parent_path());
  fs::create_symlink(elsewhere / "gone/2006.appt", year_path(2006));
  auto store = open_store();
  EXPECT_FALSE(store->insert("~" + kNew));
  EXPECT_EQ(store->status().problem, StoreProblem::kFailedSave);
  EXPECT_TRUE(fs::is_symlink(year_path(2006)));
  EXPECT_TRUE(store->has_unsaved_changes());
}

// What may stand where a file is expected: none of it is waited on, read
// without end or read into memory whole.
struct Planted {
  const char* name;
  std::function<void(const fs::path&)> make;
};

std::vector<Planted> planted_files() {
  return {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
      {"a file over the limit",
       [](const fs::path& at) {
         // Sparse: its size is all it takes.
         testsupport::write_file(at, "~");
         fs::resize_file(at, platform::kMaxFileSize + 1);
       }},
  };
}

TEST_F(StoreTest, YearFileThatIsNoPlainFileIsUnreadable) {
  for (const Planted& planted : planted_files()) {
    SCOPED_TRACE(planted.name);
    fs::create_directories(year_path(2006).parent_path());
    planted.make(year_path(2006));
    auto store = open_store();
    EXPECT_EQ(store->status().problem, StoreProblem::kUnreadableYear);
    EXPECT_FALSE(store->insert("~" + kNew));
    fs::remove(year_path(2006));
  }
}

// The drop file and the claimed file: the import takes nothing, moves nothing
// that is no plain file, and leaves it all for the user to see.
TEST_F(StoreTest, DropFilesThatAreNoPlainFilesAreLeftAlone) {
  for (const Planted& planted : planted_files()) {
    for (const fs::path& at : {drop_path(), taken_path()}) {
      SCOPED_TRACE(std::string(planted.name) + " at " + at.filename().string());
      planted.make(at);
      auto store = open_store();
      EXPECT_FALSE(store->import_drop_file());
      EXPECT_TRUE(fs::exists(fs::symlink_status(at)));
      if (at == drop_path()) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(taken_path())));
      }
      EXPECT_EQ(saved_year(2006), "<no file>");
      fs::remove(drop_path());
      fs::remove(taken_path());
    }
  }
}

// The reminder program appends to neither (a FIFO would wait for a reader).
TEST_F(StoreTest, RecordIsNotAppendedToADropFileThatIsNoPlainFile) {
  for (const Planted& planted : planted_files()) {
    SCOPED_TRACE(planted.name);
    planted.make(drop_path());
    if (fs::is_regular_file(fs::symlink_status(drop_path()))) {
      fs::remove(drop_path());
      continue;  // a large plain file takes a record like any other
    }
    EXPECT_FALSE(dialogs::append_drop_record(drop_path(), "~" + kNew));
    fs::remove(drop_path());
  }
}

}  // namespace
