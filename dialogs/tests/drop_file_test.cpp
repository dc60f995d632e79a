/*
 * Tests the drop file in a scratch directory: appending and creating, refusing anything but one
 * record, undoing appends cut short by a file size limit, claiming by rename and by link, and the
 * lock that makes readers wait for writers and for each other. Races are staged through the
 * after_open and on_wait hooks, with latches and a second thread where one lock must be held while
 * another party waits.
 */
#include "dialogs/drop_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <latch>
#include <optional>

#include "tests/support/scratch_dir.h"

namespace {

using dialogs::Claim;
using dialogs::ClaimedDropFile;
using testsupport::ScratchDir;
namespace fs = std::filesystem;

// Each constant is one record as a drop file carries it, so both pass is_single_record and the
// file's text is their plain concatenation.
constexpr std::string_view kFirst = "~200604150900 EVENT\nCall\n200604151000 1440\nBring forms";
constexpr std::string_view kSecond = "~200605010800 EVENT\nFile\n200605010900 30\nNotes";
// A wait that no passing test should reach; it only bounds a test that hangs.
constexpr std::chrono::minutes kForever{10};

std::string text_of(const ClaimedDropFile& file) {
  // A placeholder that no record equals, so a failed open shows up as a mismatched text rather
  // than an empty one.
  return file.state() == ClaimedDropFile::State::kOpen ? file.text() : "<not open>";
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Another process's hold on a file: a lock on a description of its own.
class HeldLock {
 public:
  // Opens a description of its own, since flock locks held through one open file description block
  // those through another, even within the same process.
  explicit HeldLock(const fs::path& path) : fd_(::open(path.c_str(), O_WRONLY | O_APPEND)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  int fd() const { return fd_; }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(DropFile, AppendsRecordsInOrderAndCreatesTheFile) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  ASSERT_TRUE(dialogs::append_drop_record(drop, kFirst));
  ASSERT_TRUE(dialogs::append_drop_record(drop, kSecond));
  EXPECT_EQ(testsupport::read_text(drop), std::string(kFirst) + std::string(kSecond));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"twreminder"});
}

TEST(DropFile, KeepsWhatIsAlreadyThere) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  testsupport::write_file(drop, kFirst);
  ASSERT_TRUE(dialogs::append_drop_record(drop, kSecond));
  EXPECT_EQ(testsupport::read_text(drop), std::string(kFirst) + std::string(kSecond));
}

TEST(DropFile, RefusesAnythingButOneRecordAndLeavesTheFileAlone) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  testsupport::write_file(drop, kFirst);
  // Three cases that is_single_record refuses: a second separator, no leading separator, and a
  // separator with nothing after it.
  EXPECT_FALSE(dialogs::append_drop_record(drop, "~a~b"));
  EXPECT_FALSE(dialogs::append_drop_record(drop, "no separator"));
  EXPECT_FALSE(dialogs::append_drop_record(drop, "~"));
  EXPECT_EQ(testsupport::read_text(drop), kFirst);
}

TEST(DropFile, MissingDirectoryFails) {
  ScratchDir dir;
  EXPECT_FALSE(dialogs::append_drop_record(dir / "tmp" / "twreminder", kFirst));
}

// A full disk, as a file size limit: the write stops partway through.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the test
  // process.
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  void (*old_handler_)(int);
  rlimit old_{};
};

TEST(DropFile, AppendCutShortLeavesOnlyWholeRecords) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  testsupport::write_file(drop, kFirst);
  {
    // The limit leaves room for ten bytes of kSecond: the append writes part of it, fails, and is
    // cut back to kFirst's size.
    FileSizeLimit full(kFirst.size() + 10);
    EXPECT_FALSE(dialogs::append_drop_record(drop, kSecond));
  }
  EXPECT_EQ(testsupport::read_text(drop), kFirst);
  ASSERT_TRUE(dialogs::append_drop_record(drop, kSecond));
  EXPECT_EQ(testsupport::read_text(drop), std::string(kFirst) + std::string(kSecond));
}

TEST(DropFile, NewFileCutShortIsNeverCreated) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  {
    // Ten bytes are fewer than kFirst has, so the write under the private name fails; that file is
    // unlinked and the drop file is never linked in, leaving the directory empty.
    FileSizeLimit full(10);
    EXPECT_FALSE(dialogs::append_drop_record(drop, kFirst));
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
}

TEST(DropFile, WriterAfterTheClaimStartsANewFile) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  const auto taken = dir / "taken";
  ASSERT_TRUE(dialogs::append_drop_record(drop, kFirst));
  ASSERT_EQ(dialogs::claim_drop_file(drop, taken), Claim::kClaimed);
  ASSERT_TRUE(dialogs::append_drop_record(drop, kSecond));
  // The claimed file keeps only kFirst, and the later append created a fresh drop file that holds
  // kSecond alone.
  EXPECT_EQ(text_of(ClaimedDropFile(taken, kForever)), kFirst);
  EXPECT_EQ(testsupport::read_text(drop), kSecond);
  EXPECT_EQ(ClaimedDropFile(dir / "missing", kForever).state(), ClaimedDropFile::State::kMissing);
}

// Both ways of claiming: a second claim never replaces a claimed file.
class Claiming : public testing::TestWithParam<bool> {
 protected:
  Claim claim(const fs::path& drop, const fs::path& taken) {
    // The parameter chooses between the link-and-unlink path, used where rename cannot refuse to
    // replace, and the normal claim.
    return GetParam() ? dialogs::detail::claim_drop_file_by_link(drop, taken)
                      : dialogs::claim_drop_file(drop, taken);
  }
};

TEST_P(Claiming, NeverReplacesAClaimedFile) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  const auto taken = dir / "taken";
  EXPECT_EQ(claim(drop, taken), Claim::kNothing);
  testsupport::write_file(drop, kFirst);
  ASSERT_EQ(claim(drop, taken), Claim::kClaimed);
  EXPECT_FALSE(fs::exists(drop));
  testsupport::write_file(drop, kSecond);
  EXPECT_EQ(claim(drop, taken), Claim::kAlreadyClaimed);
  EXPECT_EQ(testsupport::read_text(taken), kFirst);
  EXPECT_EQ(testsupport::read_text(drop), kSecond);
}

INSTANTIATE_TEST_SUITE_P(Ways, Claiming, testing::Bool(),
                         [](const auto& info) { return info.param ? "by_link" : "by_rename"; });

TEST(DropFile, RecordOfAWriterThatLostTheRaceGoesToTheNewFile) {
  ScratchDir dir;
  const auto drop = dir / "twreminder";
  const auto taken = dir / "taken";
  testsupport::write_file(drop, kFirst);
  std::string read_by_calendar;
  bool took = false;
  // The calendar claims and reads the file after the writer opened it.
  auto take = [&] {
    // The hook may run again on a retried attempt; this guard keeps the claim to one.
    if (took) return;
    took = true;
    ASSERT_EQ(dialogs::claim_drop_file(drop, taken), Claim::kClaimed);
    read_by_calendar = text_of(ClaimedDropFile(taken, kForever));
  };
  // The writer opened the file before the claim moved it; after locking, it finds the file no
  // longer at the drop path, retries, and creates a new drop file for kSecond.
  ASSERT_TRUE(dialogs::detail::append_drop_record(drop, kSecond, take));
  EXPECT_EQ(read_by_calendar, kFirst);
  EXPECT_EQ(testsupport::read_text(taken), kFirst);  // nothing arrived after the calendar read it
  EXPECT_EQ(testsupport::read_text(drop), kSecond);
}

TEST(DropFile, ReaderWaitsForAWriterStillWriting) {
  ScratchDir dir;
  const auto taken = dir / "taken";
  testsupport::write_file(taken, std::string_view(""));
  HeldLock writer(taken);
  std::latch waiting(1);
  auto reading = std::async(std::launch::async, [&] {
    return text_of(ClaimedDropFile(taken, kForever, [&] { waiting.count_down(); }));
  });
  // Writing only after the reader has begun waiting shows that it reads after the lock is
  // released, not before.
  waiting.wait();  // the reader found the lock taken and is waiting for it
  ASSERT_EQ(::write(writer.fd(), kFirst.data(), kFirst.size()),
            static_cast<ssize_t>(kFirst.size()));
  writer.release();
  EXPECT_EQ(reading.get(), kFirst);
}

TEST(DropFile, ReaderGivesUpOnAWriterThatNeverLetsGo) {
  ScratchDir dir;
  const auto taken = dir / "taken";
  testsupport::write_file(taken, kFirst);
  HeldLock stuck(taken);
  // Fifty milliseconds of polling every five milliseconds end in kBusy, and the file is left
  // untouched.
  EXPECT_EQ(ClaimedDropFile(taken, std::chrono::milliseconds(50)).state(),
            ClaimedDropFile::State::kBusy);
  EXPECT_EQ(testsupport::read_text(taken), kFirst);
}

TEST(DropFile, SecondImporterFindsTheFileFinished) {
  ScratchDir dir;
  const auto taken = dir / "taken";
  testsupport::write_file(taken, kFirst);
  std::optional<ClaimedDropFile> first(std::in_place, taken, kForever);
  ASSERT_EQ(text_of(*first), kFirst);
  std::latch waiting(1);
  auto second = std::async(std::launch::async, [&] {
    return ClaimedDropFile(taken, kForever, [&] { waiting.count_down(); }).state();
  });
  waiting.wait();
  // remove() unlinks the path while the first importer still holds the lock; the second importer,
  // locking afterwards, finds that its descriptor no longer matches the path.
  EXPECT_TRUE(first->remove());
  first.reset();  // lets go of the lock
  EXPECT_EQ(second.get(), ClaimedDropFile::State::kMissing);
}

}  // namespace
