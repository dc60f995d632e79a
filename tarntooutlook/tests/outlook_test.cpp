// The Outlook calls the reminder program makes, member by member, as the
// recording Outlook sees them.
#include <gtest/gtest.h>

#include "reminder_fixture.h"
#include "tarntooutlook/core/texts.h"

namespace {

using reminder_test::ReminderRun;
using reminder_test::request_file;
using t2o::CreateOutcome;
using t2o::StartOutcome;
using namespace t2o::automation;
using Strings = std::vector<std::string>;

// This is the text the recorder logs for each omitted optional argument; Logon gets four of them.
const std::string kMissing = "VT_ERROR 0x80020004";
// The probe and each Outlook operation begin with these three calls: create the application, get
// the "MAPI" namespace, then log on.
const Strings kLogOn = {
    "create Application",
    "Application.GetNamespace [0x110 method] (VT_BSTR \"MAPI\")",
    "NameSpace.Logon [0x2105 method] (" + kMissing + ", " + kMissing + ", " + kMissing + ", " +
        kMissing + ")",
};

// Takes the left side by value, so joining logs never changes the constants it is built from.
Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Start is the fixture's clock, 2006-04-15 10:30:15, because no picker is moved; "1 Day" gives
// 1440 minutes; after Logoff the objects are released in reverse order of creation.
const Strings kAppointment =
    kLogOn + Strings{
                 "Application.CreateItem [0x10A method] (VT_I4 1)",
                 "AppointmentItem.Start [0x820D put] (VT_DATE 2006-04-15 10:30:15)",
                 "AppointmentItem.Subject [0x37 put] (VT_BSTR \"Call client\")",
                 "AppointmentItem.Body [0x9100 put] (VT_BSTR \"Bring forms\\n\\nContact "
                 "Information:\\nJo Doe\\nPhone #: 555-0100 E-Mail: jo@example.com\")",
                 "AppointmentItem.ReminderMinutesBeforeStart [0x8501 put] (VT_I4 1440)",
                 "AppointmentItem.ReminderSet [0x8503 put] (VT_BOOL -1)",
                 "AppointmentItem.Save [0xF048 method] ()",
                 "NameSpace.Logoff [0x2106 method] ()",
                 "release AppointmentItem",
                 "release NameSpace",
                 "release Application",
             };

// A started run on the Outlook path with a subject, notes and "1 Day".
struct OutlookRun : ReminderRun {
  // Selector "2" takes the Outlook path without a probe, so the log begins with the first
  // operation's calls.
  explicit OutlookRun(std::string_view selector = "2") : ReminderRun(request_file(selector)) {
    EXPECT_EQ(flow->start(), StartOutcome::kRunning);
    flow->form().subject = "Call client";
    flow->form().notes = "Bring forms";
    // Position 4 is the entry the appointment shows as 1440 minutes.
    flow->form().interval.select(4);
  }
};

// Selector "1" probes at start: it logs on, then releases both objects with no Logoff in the log,
// and shows no message.
TEST(OutlookCalls, Probe) {
  ReminderRun run(request_file("1"));
  ASSERT_EQ(run.flow->start(), StartOutcome::kRunning);
  EXPECT_EQ(run.recorder.log(), (kLogOn + Strings{"release NameSpace", "release Application"}));
  EXPECT_EQ(run.recorder.live_objects(), 0);
  EXPECT_TRUE(run.prompter.shown.empty());
}

TEST(OutlookCalls, AppointmentAlone) {
  OutlookRun run;
  ASSERT_EQ(run.flow->create_reminder(), CreateOutcome::kDone);
  EXPECT_EQ(run.recorder.log(), kAppointment);
  EXPECT_EQ(run.recorder.live_objects(), 0);
  EXPECT_EQ(run.messages(), Strings{std::string(t2o::kOutlookCalendarDone)});
  EXPECT_EQ(run.window.events, Strings{"end ok"});
}

// The contact is a second operation with its own log on; CreateItem with 2 gives a ContactItem,
// and the home address joins street, city, state and zip.
TEST(OutlookCalls, AppointmentAndContact) {
  OutlookRun run;
  run.flow->form().add_contact = true;
  ASSERT_EQ(run.flow->create_reminder(), CreateOutcome::kDone);
  const Strings contact =
      kLogOn + Strings{
                   "Application.CreateItem [0x10A method] (VT_I4 2)",
                   "ContactItem.FullName [0x3001 put] (VT_BSTR \"Jo Doe\")",
                   "ContactItem.HomeTelephoneNumber [0x3A09 put] (VT_BSTR \"555-0100\")",
                   "ContactItem.BusinessTelephoneNumber [0x3A08 put] (VT_BSTR \"555-0199\")",
                   "ContactItem.Email1Address [0x8083 put] (VT_BSTR \"jo@example.com\")",
                   "ContactItem.HomeAddress [0x801A put] (VT_BSTR \"1 Main St\\nSpringfield "
                   "IL,62701\")",
                   "ContactItem.Categories [0x9001 put] (VT_BSTR \"Tax Client\")",
                   "ContactItem.Save [0xF048 method] ()",
                   "release ContactItem",
                   "release NameSpace",
                   "release Application",
               };
  // The appointment's calls come first, then the contact's; one message is shown per operation.
  EXPECT_EQ(run.recorder.log(), kAppointment + contact);
  EXPECT_EQ(run.recorder.live_objects(), 0);
  EXPECT_EQ(run.messages(), (Strings{std::string(t2o::kOutlookCalendarDone),
                                     std::string(t2o::kOutlookContactsDone)}));
}

// With the name emptied, the contact gets a CreateItem but no puts and no Save before its
// releases.
TEST(OutlookCalls, ContactWithoutANameIsDroppedUnsaved) {
  OutlookRun run;
  run.flow->form().add_contact = true;
  run.flow->form().client.name = "";
  run.flow->create_reminder();
  const Strings& log = run.recorder.log();
  // The last seven lines are the contact's three log-on calls, its CreateItem and its three
  // releases.
  const Strings tail(log.end() - 7, log.end());
  EXPECT_EQ(tail,
            (kLogOn + Strings{"Application.CreateItem [0x10A method] (VT_I4 2)",
                              "release ContactItem", "release NameSpace", "release Application"}));
  EXPECT_EQ(run.messages(), Strings{std::string(t2o::kOutlookCalendarDone)});
}

// Outlook gets the user's text and the picked moment unchanged: no "~" rewrite and the seconds
// kept, unlike the drop record.
TEST(OutlookCalls, ValuesPassedAsTheyAre) {
  OutlookRun run;
  run.flow->form().add_contact = true;
  t2o::ClientContact& client = run.flow->form().client;
  // Empty city, state and zip still leave the separators, giving "1 Main St\n ,".
  client.city = client.state = client.zip = "";
  run.flow->form().subject = "a~b";  // Outlook takes user text unchanged
  // Position 11 is the last entry, 40320 minutes.
  run.flow->form().interval.select(11);
  // The date comes from the first picker and the time from the second, seconds included.
  run.flow->pickers_changed({2007, 1, 2, 0, 0, 0}, {1999, 9, 9, 23, 59, 59});
  run.flow->create_reminder();
  for (const char* line : {
           "AppointmentItem.Start [0x820D put] (VT_DATE 2007-01-02 23:59:59)",
           "AppointmentItem.Subject [0x37 put] (VT_BSTR \"a~b\")",
           "AppointmentItem.ReminderMinutesBeforeStart [0x8501 put] (VT_I4 40320)",
           "ContactItem.HomeAddress [0x801A put] (VT_BSTR \"1 Main St\\n ,\")",
       })
    EXPECT_NE(std::find(run.recorder.log().begin(), run.recorder.log().end(), line),
              run.recorder.log().end())
        << line;
}

// Whether nothing is installed or the recorder refuses creation, start reports Outlook absent,
// asks for an install and ends the dialog with cancel.
TEST(OutlookCalls, NoOutlookAtTheProbe) {
  for (auto outlook : {ReminderRun::Outlook::kAbsent, ReminderRun::Outlook::kPresent}) {
    ReminderRun run(request_file("1"), outlook);
    run.recorder.refuse_creation(kClassNotRegistered);
    EXPECT_EQ(run.flow->start(), StartOutcome::kOutlookAbsent);
    EXPECT_EQ(run.messages(), Strings{std::string(t2o::kInstallOutlook)});
    EXPECT_EQ(run.window.events, Strings{"end cancel"});
    EXPECT_EQ(run.recorder.live_objects(), 0);
  }
}

// Each of the two operations tries to create the application once and reports its own failure; no
// other call follows a refused creation.
TEST(OutlookCalls, CreationRefusedOnCreateTellsOncePerOperation) {
  OutlookRun run;
  run.flow->form().add_contact = true;
  run.recorder.refuse_creation(hresult(0x80080005));
  run.flow->create_reminder();
  EXPECT_EQ(run.recorder.log(),
            (Strings{"create Application -> 0x80080005", "create Application -> 0x80080005"}));
  EXPECT_EQ(run.messages(),
            (Strings{std::string(t2o::kOutlookNotSetUp), std::string(t2o::kOutlookNotSetUp)}));
  // Cancelled by the first failure; the final close finds it already ending.
  EXPECT_EQ(run.window.events, Strings{"end cancel"});
}

// A raised error stops the operation at the failing call, releases every object made so far in
// reverse order and shows one message.
TEST(OutlookCalls, AnErrorInsideOutlookStopsReleasesAndIsReported) {
  struct Case {
    const char* object;
    const char* member;
    std::u16string description;
    std::size_t calls_made;  // log lines up to and including the failing call
    Strings releases;
    std::string message;
  };
  // For Save, ten calls are the three log-on calls, CreateItem, five puts and Save; for Logon
  // there are three. An empty description makes the message show the code instead.
  const Case cases[] = {
      {"AppointmentItem",
       "Save",
       u"The disk is full.",
       10,
       {"release AppointmentItem", "release NameSpace", "release Application"},
       "Outlook reported an error: The disk is full."},
      {"NameSpace",
       "Logon",
       u"",
       3,
       {"release NameSpace", "release Application"},
       "Outlook reported an error: 0x80020009"},
  };
  for (const Case& c : cases) {
    OutlookRun run;
    run.recorder.raise_at(c.object, c.member, kException, c.description);
    run.flow->create_reminder();
    const Strings& log = run.recorder.log();
    // The size check proves that no call follows the failure other than the releases.
    ASSERT_EQ(log.size(), c.calls_made + c.releases.size()) << c.member;
    const std::string& failing = log[c.calls_made - 1];
    EXPECT_NE(failing.find(std::string(".") + c.member + " "), std::string::npos) << failing;
    EXPECT_TRUE(failing.ends_with(" -> 0x80020009")) << failing;
    EXPECT_EQ(Strings(log.begin() + c.calls_made, log.end()), c.releases) << c.member;
    EXPECT_EQ(run.recorder.live_objects(), 0);
    EXPECT_EQ(run.messages(), Strings{c.message}) << c.member;  // and no success message
    EXPECT_EQ(run.window.events, Strings{"end ok"});
  }
}

// When GetNamespace fails at the probe, only the Application exists, so it is the last thing
// released; start reports Outlook absent and the dialog ends with cancel.
TEST(OutlookCalls, AnErrorAtTheProbeEndsTheDialog) {
  ReminderRun run(request_file("1"));
  run.recorder.raise_at("Application", "GetNamespace", kException, u"No profile.");
  EXPECT_EQ(run.flow->start(), StartOutcome::kOutlookAbsent);
  EXPECT_EQ(run.recorder.log().back(), "release Application");
  EXPECT_EQ(run.messages(), Strings{"Outlook reported an error: No profile."});
  EXPECT_EQ(run.window.events, Strings{"end cancel"});
}

// The recorder refuses a call whose argument type, argument count or invoke kind does not fit the
// member.
TEST(RecordingOutlook, RefusesWhatOutlookWouldNotTake) {
  Registry registry;
  RecordingOutlook recorder;
  recorder.install(registry);
  Created app = registry.create("Outlook.Application");
  ASSERT_TRUE(app.object);
  const Variant number = Variant::i4(1);
  // 0x110 is logged as GetNamespace; an i4 where it takes a string is a type mismatch.
  EXPECT_EQ(app.object.invoke(0x110, InvokeKind::kMethod, {&number, 1}).status, kTypeMismatch);
  EXPECT_EQ(app.object.invoke(0x110, InvokeKind::kMethod, {}).status, kBadParamCount);
  EXPECT_EQ(app.object.invoke(0x110, InvokeKind::kPropertyPut, {&number, 1}).status,
            kMemberNotFound);
  // The result of CreateItem is a temporary, so the item it holds is released when the statement
  // ends.
  EXPECT_EQ(app.object.invoke(0x10A, InvokeKind::kMethod, {&number, 1}).value.type(),
            VarType::kDispatch);
  EXPECT_EQ(recorder.live_objects(), 1);  // the item in the dropped result went with it
  app.object.release();
  EXPECT_EQ(recorder.live_objects(), 0);
}

}  // namespace
