// Dial-up over the stand-in, the core driven directly with an injected
// dialer, system dialog and clock, and a scratch folder of its own.
#include "comwire/dialup/dialup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "comwire/ras/errors.h"
#include "comwire/ras/phone_book.h"
#include "comwire/ras/service.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace comwire;
namespace error = ras::error;

// Records every dial and hang-up in the shared event list, so tests can check the order of calls.
// After a hang-up, status() reports 0 for polls_until_gone calls and then kInvalidHandle. With 3,
// it returns 0, 0, 0 and then the error, so the dialup wait sleeps three times.
struct FakeDialer final : ras::Dialer {
  ras::DWORD answer = 0;
  int polls_until_gone = 0;  // status calls after hang-up before 6; -1 never
  std::vector<std::string>* events;
  bool up = false;
  explicit FakeDialer(std::vector<std::string>* e) : events(e) {}
  ras::DWORD dial(const std::string& name, const ras::StoredEntry& entry,
                  const ras::RASDIALPARAMSA& p) override {
    events->push_back("dial " + name + " " + entry.area_code + " " + entry.local_number + " " +
                      p.szUserName);
    // Only a successful dial marks the line up. A failed dial goes straight to the countdown in
    // status().
    up = answer == 0;
    return answer;
  }
  void hang_up() override {
    events->push_back("hang up");
    up = false;
  }
  ras::DWORD status() override {
    if (up) return 0;
    // A negative count makes status() keep returning 0, which drives the ten-second wait test.
    if (polls_until_gone < 0) return 0;
    if (polls_until_gone-- > 0) return 0;
    return error::kInvalidHandle;
  }
};

// Logs the dialog title and the owner pointer as a decimal integer, so the 0x77 that connect()
// passes shows up as "owner 119".
struct FakeDialog final : ConnectingDialogView {
  std::vector<std::string>* events;
  explicit FakeDialog(std::vector<std::string>* e) : events(e) {}
  void show(const DialogTemplate& d, void* owner) override {
    events->push_back("show " + std::string(d.title) + " owner " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(owner)));
  }
  void take_down() override { events->push_back("take down"); }
};

// Each test gets a fresh service whose folder is its own scratch directory and whose dialer is the
// fake. install_service hands back the service it replaced, and TearDown puts that one back.
class Dialup : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<ras::Service>();
    s->folder = dir.path().string();
    auto d = std::make_unique<FakeDialer>(&events);
    // The raw pointer stays usable because the installed service owns the dialer until TearDown
    // swaps it out.
    dialer = d.get();
    s->dialer = std::move(d);
    previous = ras::install_service(std::move(s));
  }
  void TearDown() override {
    ras::install_service(std::move(previous));
    // outstanding goes up on every allocation the dialup code makes through memory() and down on
    // every free. Zero means every block was released, on failure paths too.
    EXPECT_EQ(outstanding, 0);
  }

  dialup::Memory memory() {
    return {[this](std::uint32_t n) -> void* {
              // A refused allocation is not counted, so it needs no matching free.
              if (fail_allocation) return nullptr;
              ++outstanding;
              return std::malloc(n);
            },
            [this](void* p) {
              --outstanding;
              std::free(p);
            }};
  }
  // The sleep hook advances the clock by the requested milliseconds instead of blocking. Waits
  // therefore end at once, and their count and total time can be checked.
  dialup::Timing timing() {
    return {[this] { return clock; },
            [this](std::uint32_t ms) {
              clock += ms;
              ++sleeps;
            }};
  }
  // Runs the whole connect path with owner 0x77, the fake dialog, and a block that logs "block"
  // and returns block_status. Any failure text lands in text.
  std::int32_t connect(std::int32_t block_status = 5) {
    dialup::ConnectCalls calls;
    calls.owner_window = reinterpret_cast<void*>(0x77);
    // block_status is copied into the lambda, and the rest is captured by reference. That works
    // because dialup::connect runs the callbacks before this function returns.
    calls.run_block = [&, block_status] {
      events.push_back("block");
      return block_status;
    };
    calls.failure_text = [&](std::string_view t) { text = std::string(t); };
    calls.dialog = &dialog;
    return dialup::connect(calls, timing(), memory());
  }
  // Parses the phone book from disk and dereferences the result, so it is only called where the
  // file is expected to parse.
  ras::PhoneBook book() { return *ras::read_phone_book(testsupport::read_text(dir / "phonebook")); }

  testsupport::ScratchDir dir;
  std::unique_ptr<ras::Service> previous;
  std::vector<std::string> events;
  FakeDialer* dialer = nullptr;
  FakeDialog dialog{&events};
  std::string text;
  std::uint32_t clock = 1000;
  int sleeps = 0;
  int outstanding = 0;
  bool fail_allocation = false;
};

TEST_F(Dialup, WritesANewEntryThenRewritesIt) {
  // The isdn line is skipped and the first modem is chosen, so "Hayes Optima" is expected and
  // "Second" goes unused. The run of spaces between type and name is dropped.
  testsupport::write_file(dir / "devices", "isdn  Line A\nmodem  Hayes Optima\nmodem Second\n");
  EXPECT_EQ(dialup::write_entry("5551234", "555", memory()), 0u);
  ras::StoredEntry expected;
  expected.options = 0x04000109;
  expected.country_id = expected.country_code = 1;
  expected.area_code = "555";
  expected.local_number = "5551234";
  expected.net_protocols = 4;
  expected.device_type = "modem";
  expected.device_name = "Hayes Optima";
  expected.user = "dialer";
  expected.password = "qhvz";
  EXPECT_EQ(book(), (ras::PhoneBook{{"VindrelEnterprises", expected}}));

  // The entry exists now (183): it is rewritten, not refused.
  EXPECT_EQ(ras::RasValidateEntryNameA(nullptr, "VindrelEnterprises"), error::kAlreadyExists);
  // The second write changes the number and clears the area code under the same name, and the book
  // still holds one entry.
  EXPECT_EQ(dialup::write_entry("9876", "", memory()), 0u);
  expected.area_code = "";
  expected.local_number = "9876";
  EXPECT_EQ(book(), (ras::PhoneBook{{"VindrelEnterprises", expected}}));
}

// Each case starts with neither file present. A phone book must exist afterwards exactly when the
// expected code is 0. "modems" does not count as a modem type, but a tab after "modem" does.
TEST_F(Dialup, EntryFailures) {
  const struct {
    const char* name;
    std::optional<std::string> devices;  // none: no file
    std::string number, area;
    std::uint32_t failure;
  } cases[] = {
      {"no device list", std::nullopt, "5551234", "555", error::kNoModem},
      {"only isdn", "isdn Line A\n", "5551234", "555", error::kNoModem},
      {"modem prefix is not modem", "modems X\nmodem\tY\n", "1", "2", 0},
      {"area code too long", "modem X\n", "5551234", "12345678901", error::kInvalidParameter},
      {"number too long", "modem X\n", std::string(129, '1'), "555", error::kInvalidParameter},
      {"damaged device list", "modem " + std::string(200, 'n') + "\n", "1", "2",
       error::kDevicesDamaged},
  };
  for (const auto& c : cases) {
    // Removing both files keeps a phone book written by a successful case from affecting the next
    // one.
    std::filesystem::remove(dir / "devices");
    std::filesystem::remove(dir / "phonebook");
    if (c.devices) testsupport::write_file(dir / "devices", *c.devices);
    EXPECT_EQ(dialup::write_entry(c.number, c.area, memory()), c.failure) << c.name;
    EXPECT_EQ(std::filesystem::exists(dir / "phonebook"), c.failure == 0) << c.name;
  }
  testsupport::write_file(dir / "devices", "modem X\n");
  // With every allocation refused, write_entry reports kNotEnoughMemory even though the device
  // list is valid.
  fail_allocation = true;
  EXPECT_EQ(dialup::write_entry("1", "2", memory()), error::kNotEnoughMemory);
}

TEST_F(Dialup, ADamagedPhoneBookIsNeverOverwritten) {
  testsupport::write_file(dir / "devices", "modem X\n");
  // "banana" is not a number, so the existing book fails to parse. write_entry must refuse rather
  // than replace it.
  const std::string damaged = "[VindrelEnterprises]\noptions=banana\n";
  testsupport::write_file(dir / "phonebook", damaged);
  EXPECT_EQ(dialup::write_entry("1", "2", memory()), error::kPhoneBookDamaged);
  EXPECT_EQ(testsupport::read_text(dir / "phonebook"), damaged);
  // A phone book that is there but cannot be read, or is far too large for
  // one: a number, and it stays as it is.
  const std::string oversized(std::size_t{1} << 20 | 1, '#');
  testsupport::write_file(dir / "phonebook", oversized);
  EXPECT_EQ(dialup::write_entry("1", "2", memory()), error::kFolderUnusable);
  EXPECT_EQ(testsupport::read_text(dir / "phonebook"), oversized);
  std::filesystem::remove(dir / "phonebook");
  // A directory at the phone book's path can't be read as a file. It must be left as it is.
  std::filesystem::create_directory(dir / "phonebook");
  EXPECT_EQ(dialup::write_entry("1", "2", memory()), error::kFolderUnusable);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "phonebook"));
  // A missing folder: a number, nothing written.
  ras::service().folder = (dir / "missing").string();
  EXPECT_EQ(dialup::write_entry("1", "2", memory()), error::kFolderUnusable);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Fields the phone book's reader would refuse never reach the file: the
// entry and its dial parameters are refused with 87, the book unchanged.
TEST_F(Dialup, UnstorableFieldsAreRefusedBeforeAnythingIsWritten) {
  testsupport::write_file(dir / "devices", "modem X\n");
  ASSERT_EQ(dialup::write_entry("5551234", "555", memory()), 0u);
  const std::string before = testsupport::read_text(dir / "phonebook");

  ras::RASENTRYA entry{};
  entry.dwSize = sizeof entry;
  // The embedded newline would split the value across lines in the line-based phone book.
  std::strcpy(entry.szDeviceName, "X\nY");
  EXPECT_EQ(
      ras::RasSetEntryPropertiesA(nullptr, "VindrelEnterprises", &entry, sizeof entry, nullptr, 0),
      error::kInvalidParameter);
  entry.szDeviceName[0] = 0;
  // The whole area code array is filled with '1', so the field has no terminator at all.
  std::memset(entry.szAreaCode, '1', sizeof entry.szAreaCode);  // no NUL within the field
  EXPECT_EQ(
      ras::RasSetEntryPropertiesA(nullptr, "VindrelEnterprises", &entry, sizeof entry, nullptr, 0),
      error::kInvalidParameter);

  ras::RASDIALPARAMSA params{};
  params.dwSize = ras::kDialParamsSize;
  std::strcpy(params.szEntryName, "VindrelEnterprises");
  // Each field in turn gets a carriage return and is then cleared, so every refusal is caused by
  // just that one field.
  for (char* field : {params.szUserName, params.szPassword, params.szDomain}) {
    std::strcpy(field, "a\rb");
    EXPECT_EQ(ras::RasSetEntryDialParamsA(nullptr, &params, 0), error::kInvalidParameter);
    field[0] = 0;
  }
  EXPECT_EQ(testsupport::read_text(dir / "phonebook"), before);
}

TEST_F(Dialup, DialRunsTheBlockAndHangsUp) {
  testsupport::write_file(dir / "devices", "modem X\n");
  ASSERT_EQ(dialup::write_entry("5551234", "555", memory()), 0u);
  // Three zero-status polls after the hang-up mean three sleeps before the line is seen to be
  // gone.
  dialer->polls_until_gone = 3;
  EXPECT_EQ(connect(5), 5);
  // The dialog comes before the dial and is taken down before the block runs. The hang-up comes
  // only after the block.
  EXPECT_EQ(events, (std::vector<std::string>{"show VindrelEnterprises Connecting... owner 119",
                                              "dial VindrelEnterprises 555 5551234 dialer",
                                              "take down", "block", "hang up"}));
  EXPECT_EQ(sleeps, 3);  // the wait ended at the first 6
  EXPECT_EQ(text, "");
}

TEST_F(Dialup, ALineThatNeverDropsIsWaitedForTenSeconds) {
  testsupport::write_file(dir / "devices", "modem X\n");
  ASSERT_EQ(dialup::write_entry("1", "2", memory()), 0u);
  dialer->polls_until_gone = -1;
  EXPECT_EQ(connect(0), 0);
  // With 50 ms per sleep, 200 sleeps give 10000 ms, moving the clock from 1000 to 11000.
  EXPECT_EQ(sleeps, 200);
  EXPECT_EQ(clock, 1000u + 10000u);
}

TEST_F(Dialup, FailedDialsGiveTheirTextAndRunNoBlock) {
  testsupport::write_file(dir / "devices", "modem X\n");
  ASSERT_EQ(dialup::write_entry("1", "2", memory()), 0u);
  // The dial fails, so the error's text is reported, no block runs, and take down is the last
  // event.
  dialer->answer = error::kDialFailed;
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(text, "The dial command did not bring the line up.");
  EXPECT_EQ(std::count(events.begin(), events.end(), "block"), 0);
  EXPECT_EQ(events.back(), "take down");

  // No entry at all.
  std::filesystem::remove(dir / "phonebook");
  dialer->answer = 0;
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(text, "The dial-up entry does not exist.");
}

TEST_F(Dialup, SystemDialog) {
  testsupport::write_file(dir / "devices", "modem X\n");
  ASSERT_EQ(dialup::write_entry("1", "2", memory()), 0u);
  void* owner = nullptr;
  bool accept = false;
  // With this hook set, connect goes through the system dialog. It receives the entry name and the
  // owner window in hwndOwner.
  ras::service().system_dialog = [&](const std::string& name, ras::RASDIALDLG& info) {
    owner = info.hwndOwner;
    EXPECT_EQ(info.dwSize, ras::kDialDlgSize);
    EXPECT_EQ(name, "VindrelEnterprises");
    if (!accept) return false;  // cancelled: dwError stays 0
    ras::RASDIALPARAMSA p{};
    p.dwSize = ras::kDialParamsSize;
    // The accepting dialog dials through the fake itself, so status() reports the line up and
    // connect goes on to run the block.
    dialer->dial(name, ras::StoredEntry{}, p);
    return true;
  };
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(text, "The operation was canceled by the user.");
  EXPECT_EQ(owner, reinterpret_cast<void*>(0x77));
  EXPECT_EQ(std::count(events.begin(), events.end(), "block"), 0);

  accept = true;
  events.clear();
  EXPECT_EQ(connect(9), 9);
  // Found by its entry name, so it is the line hung up afterwards.
  EXPECT_EQ(events.back(), "hang up");
  EXPECT_EQ(std::count(events.begin(), events.end(), "block"), 1);
}

TEST(PhoneBookText, RoundTripAndDamage) {
  ras::StoredEntry e;
  e.options = 0x04000109;
  e.area_code = "555";
  e.device_name = "Modem [1]";
  e.password = "p=q";
  // The device name contains '[' and ']', and the password contains '='. Both must survive the
  // round trip.
  const ras::PhoneBook book = {{"One", e}, {"Two", {}}};
  EXPECT_EQ(ras::read_phone_book(ras::write_phone_book(book)), book);
  // Refused in turn: a key before any section, an unknown key, a repeated section, a line without
  // '=', an options value wider than 32 bits, an 11-character area code, and an empty section
  // name.
  for (const char* damaged : {"options=1\n", "[A]\nunknown=1\n", "[A]\n[A]\n", "[A]\nno equals\n",
                              "[A]\noptions=0x1FFFFFFFF\n", "[A]\narea_code=12345678901\n", "[]\n"})
    EXPECT_FALSE(ras::read_phone_book(damaged)) << damaged;
  // Comments and blank lines alone read as an empty but valid book.
  EXPECT_TRUE(ras::read_phone_book("# only a comment\n\n"));
  // Leading spaces and the gap after the type are dropped, trailing spaces in the name are kept,
  // the comment line is skipped, and a type with no name gives an empty name.
  const auto devices = ras::read_devices("  modem   Hayes 288  \n# c\nisdn\n");
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[0].type, "modem");
  EXPECT_EQ((*devices)[0].name, "Hayes 288  ");
  EXPECT_EQ((*devices)[1].name, "");
}

TEST(RasRecords, ErrorTextsAreDistinctAndBounded) {
  // "No modem is installed." needs 23 bytes with its terminator, which is more than 16.
  char buffer[16];
  EXPECT_EQ(ras::RasGetErrorStringA(error::kNoModem, buffer, sizeof buffer),
            error::kBufferTooSmall);
  char big[256];
  EXPECT_EQ(ras::RasGetErrorStringA(error::kNoModem, big, sizeof big), 0u);
  EXPECT_STREQ(big, "No modem is installed.");
  std::set<std::string> texts;
  // Every code from 600 to 799 that has a text must have a text of its own, and at least 8 such
  // codes must exist.
  for (std::uint32_t n = 600; n < 800; ++n) {
    if (auto t = ras::error_text(n)) {
      EXPECT_TRUE(texts.insert(std::string(*t)).second) << n;
    }
  }
  EXPECT_GE(texts.size(), 8u);
}

}  // namespace
