// Archives over several volumes: the disk change, driven through standard
// input as a user at the console would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "pkgextract/tests/pkgx_fixture.h"
#include "tests/support/background_process.h"

namespace pkgx::testing {
namespace {

using writer::Bytes;

constexpr char kPrompt[] = "  Press return to retry, or ESC to ignore\r\n";

class PkgxVolumes : public PkgxTest {
 protected:
  void SetUp() override {
    files_ = {{"one.bin", pseudo_random(2000, 1), 10},
              {"sub/two.bin", pseudo_random(30000, 2), 20},
              {"three.txt", Bytes(5000, 't'), 30}};
    writer::Options options;
    options.volumes = 3;
    options.block_size = 1;
    volumes_ = writer::build_archive(files_, options);
    put("pkg", volumes_[0]);
  }

  std::vector<std::string> extract_command() const {
    return {"/usr/bin/env", "TZ=UTC", kExtractor, "-x", "-d", "out", "-f", (dir_ / "pkg").string()};
  }

  std::vector<writer::FileItem> files_;
  std::vector<Bytes> volumes_;
};

TEST_F(PkgxVolumes, DiskChangeWithWrongMissingAndBadDisksOnTheWay) {
  testsupport::ScopedCurrentDir in_scratch(dir_.path());
  testsupport::BackgroundProcess child(extract_command());
  const std::string name = (dir_ / "pkg").string();
  ASSERT_TRUE(child.wait_for_text("End volume 1  Insert next disk of package:: " + name + kPrompt));

  put("pkg", volumes_[2]);  // the third disk instead of the second
  child.send("\r");
  ASSERT_TRUE(child.wait_for_text("Insert sequence: vol 2: " + name + kPrompt));

  std::filesystem::remove(dir_ / "pkg");
  child.send("\n");
  ASSERT_TRUE(child.wait_for_text("Unable to find: vol 2: " + name + kPrompt));

  put("pkg", "not a volume at all");
  child.send("x\r");  // other keys are passed over
  ASSERT_TRUE(child.wait_for_text("Bad disk header: vol 2: " + name + kPrompt));

  put("pkg", volumes_[1]);
  child.send("\r");
  ASSERT_TRUE(child.wait_for_text("End volume 2  Insert next disk of package:: " + name + kPrompt));

  put("pkg", volumes_[2]);
  child.send("\r");
  EXPECT_EQ(child.finish(), 0) << child.output();
  for (const auto& f : files_) EXPECT_EQ(get("out/" + f.name), f.contents) << f.name;
  // The last volume ends the run without a further prompt.
  EXPECT_EQ(child.output().find("End volume 3"), std::string::npos);
  EXPECT_NE(child.output().find("three.txt\r\n"), std::string::npos);
}

TEST_F(PkgxVolumes, EscapeOrTheEndOfInputStopsTheRun) {
  for (const std::string answer : {"\x1b", ""}) {
    const auto r = run({"-x", "-d", "out", "-f", "pkg"}, answer);
    EXPECT_EQ(r.exit_code, 3);
    const std::string end =
        std::string("End volume 1  Insert next disk of package:: pkg") + kPrompt;
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
  }
  // The first volume's whole files are written.
  EXPECT_EQ(get("out/one.bin"), files_[0].contents);
}

TEST_F(PkgxVolumes, AVolumeEndingInsideABlockStopsWithTheMessageForEveryAnswer) {
  // 26 bytes: a first volume whose header promises 402 bytes and whose
  // payload ends three bytes into a Bwt2 stream.
  const Bytes archive = {0xc7, 0x73, 0x01, 0x00, 0x92, 0x01, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd1, 0x62,
                         0x77, 0x74, 0x00, 0x81, 0x80, 0x0a, 0x02, 0x00};
  put("archive", archive);
  const std::string end_volume =
      std::string("End volume 1  Insert next disk of package:: archive") + kPrompt;
  const std::string same_disk = std::string("Insert sequence: vol 2: archive") + kPrompt;
  const struct {
    std::string answers;
    std::string out;
  } cases[] = {
      {"\x1b", end_volume},
      {"", end_volume},                    // the end of the input
      {"\r\x1b", end_volume + same_disk},  // retry with the same disk in place, then give up
  };
  for (const auto& c : cases) {
    const auto r = run({"-x", "-d", "out", "-f", "archive"}, c.answers);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// The prompt reads single keys with echo off; a signal that ends the run
// there must leave the terminal as it found it.
TEST_F(PkgxVolumes, SignalsAtThePromptRestoreTheTerminal) {
  for (const bool control_c : {true, false}) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);

    const std::string archive = (dir_ / "pkg").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A session of its own with the terminal as its controlling one, as in
      // a shell, so that Ctrl-C typed there reaches it.
      setsid();
      const int tty = open(slave_name.c_str(), O_RDWR);
      dup2(tty, 0);
      dup2(tty, 1);
      execl(kExtractor.c_str(), kExtractor.c_str(), "-x", "-d", (dir_ / "out").c_str(), "-f",
            archive.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string seen;
    while (seen.find("Press return") == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      ASSERT_GT(poll(&p, 1, 20000), 0) << seen;
      char buf[512];
      const ssize_t n = read(master, buf, sizeof buf);
      ASSERT_GT(n, 0) << seen;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    // Echo goes off when the key read begins, just after the prompt.
    termios during{};
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(tcgetattr(slave, &during), 0);
      if (!(during.c_lflag & ECHO)) break;
      usleep(10000);
    }
    EXPECT_FALSE(during.c_lflag & (ECHO | ICANON)) << "the prompt reads single keys";

    if (control_c)
      ASSERT_EQ(write(master, "\x03", 1), 1);
    else
      kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal ends the run as it would have";
    EXPECT_EQ(WTERMSIG(status), control_c ? SIGINT : SIGTERM);

    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << (control_c ? "Ctrl-C" : "SIGTERM");
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    close(slave);
    close(master);
  }
}

TEST_F(PkgxVolumes, AllVolumesInOneFileNeedNoChange) {
  Bytes joined = volumes_[0];
  for (std::size_t v = 1; v < volumes_.size(); ++v)
    joined.insert(joined.end(), volumes_[v].begin() + 16, volumes_[v].end());
  put("pkg", joined);
  const auto r = run({"-x", "-d", "out", "-f", "pkg"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  for (const auto& f : files_) EXPECT_EQ(get("out/" + f.name), f.contents);
}

}  // namespace
}  // namespace pkgx::testing
