/*
 * Tests CEventDetail, the model behind the event dialog. It covers reading a record into fields,
 * the caption, how a new start drags the end, the order of save checks, and the exact bytes of the
 * EditResult. It also applies those results to real year files through the store fixture. Most
 * tests build a detail, take its fields back as an Input with unchanged, change a few, then call
 * save or remove. The last tests run run_due_check against a recording editor to see which
 * reminder twins pop up, and in what order.
 */
#include "twcalendar/model/event_detail.h"

#include <gtest/gtest.h>

#include "twcalendar/model/due_check.h"
#include "twcalendar/model/tests/view_fixture.h"
#include "twcalendar/model/texts.h"
#include "twcalendar/store/event_record.h"

namespace twcal {
namespace {

using storetest::event;

// Noon on 25 December 2006, the fixed clock for the tests that do not use the store fixture's
// now_.
const DateTime kNow{2006, 12, 25, 12, 0};

// The fields as the dialog would hand them back untouched.
CEventDetail::Input unchanged(const CEventDetail& detail) {
  const DetailFields& f = detail.fields();
  return {f.start, f.end, f.subject, f.lead_row, f.notes};
}

TEST(EventDetailOpening, ReadsRecordsIntoFields) {
  struct Case {
    const char* name;
    std::string record;
    bool existing, reminder_mode;
    std::string subject, notes, kind;
    std::optional<std::size_t> lead_row;
    long long stored_lead;
    const char* save;
    const char* cancel;
  };
  // Lead minutes map to lead rows: 0 to row 0, 15 to row 1, 30 to row 2. A lead of 45 has no row,
  // so lead_row is empty while stored_lead keeps 45. Reminder mode relabels the buttons Update and
  // Snooze. The template opens with an empty subject, and notes keep every line after the third.
  const Case cases[] = {
      {"new-event template", new_event_template(2006, 12, 25, kNow), false, false, "",
       "Enter Notes\n", "EVENT", 0, 0, "Save", "Cancel"},
      {"30 minutes", event("200612251400", "Dentist", 30), true, false, "Dentist", "notes\n",
       "EVENT", 2, 30, "Save", "Cancel"},
      {"45 minutes: no row", event("200612251400", "Dentist", 45), true, false, "Dentist",
       "notes\n", "EVENT", std::nullopt, 45, "Save", "Cancel"},
      {"reminder mode", event("200612251400", "Dentist", 15), true, true, "Dentist", "notes\n",
       "EVENT", 1, 15, "Update", "Snooze"},
      {"three lines of notes", "200612251400 APPT\nCall\n200612251500 0\none\ntwo\nthree\n", true,
       false, "Call", "one\ntwo\nthree\n", "APPT", 0, 0, "Save", "Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Delete is enabled only for an existing record, and record() hands back the bytes it was
    // given.
    const CEventDetail detail(c.record, c.existing, c.reminder_mode, kNow);
    EXPECT_EQ(detail.fields().subject, c.subject);
    EXPECT_EQ(detail.fields().notes, c.notes);
    EXPECT_EQ(detail.fields().kind, c.kind);
    EXPECT_EQ(detail.fields().lead_row, c.lead_row);
    EXPECT_EQ(detail.fields().stored_lead, c.stored_lead);
    EXPECT_EQ(detail.delete_enabled(), c.existing);
    EXPECT_EQ(detail.save_caption(), c.save);
    EXPECT_EQ(detail.cancel_caption(), c.cancel);
    EXPECT_EQ(detail.record(), c.record);
  }
}

// The damaged records run from empty text, to a bare year, to an unreadable stamp, to records cut
// off before the end stamp or holding a bad one.
TEST(EventDetailOpening, DamagedRecordsShowWhatTheyCanAndKeepTheirBytes) {
  const std::string cases[] = {"", "2006", "20061399xx00 EVENT\nX", "200612251400 EVENT\nOnly",
                               "200612251400 EVENT\nA\nnot a stamp 7\nn"};
  for (const std::string& record : cases) {
    SCOPED_TRACE(record);
    const CEventDetail detail(record, true, true, kNow);
    EXPECT_EQ(detail.record(), record);
    EXPECT_EQ(detail.fields().end, kNow);  // none of them has an end stamp
    // A save may be refused, but when it succeeds old_record must be "~" plus the original bytes
    // so the store can still find the entry.
    const auto outcome = detail.save(unchanged(detail), kNow);
    if (outcome.result) {
      EXPECT_EQ(outcome.result->old_record, "~" + record);
    }
  }
  // An unreadable start stamp falls back to kNow, yet the subject on the second line is still
  // read.
  const CEventDetail garbled("20061399xx00 EVENT\nX", true, false, kNow);
  EXPECT_EQ(garbled.fields().start, kNow);
  EXPECT_EQ(garbled.fields().subject, "X");
}

TEST(EventDetailCaption, TwelveHourClock) {
  // Captions have three leading spaces, an unpadded month, a two-digit day and minute, and a
  // 12-hour clock where 00:00 is 12:00 AM and 12:00 is 12:00 PM.
  const std::pair<DateTime, const char*> cases[] = {
      {{2006, 12, 25, 14, 5}, "   12/25/2006 2:05 PM - Dentist"},
      {{2006, 12, 25, 0, 0}, "   12/25/2006 12:00 AM - Dentist"},
      {{2006, 12, 25, 12, 0}, "   12/25/2006 12:00 PM - Dentist"},
      {{2006, 4, 1, 9, 5}, "   4/01/2006 9:05 AM - Dentist"},
      {{2006, 4, 1, 23, 59}, "   4/01/2006 11:59 PM - Dentist"},
  };
  for (const auto& [start, caption] : cases) EXPECT_EQ(detail_caption(start, "Dentist"), caption);
  // The identity of an open dialog agrees with the caption it shows.
  for (const std::string& record :
       {event("200612251405", "Dentist", 15), new_event_template(2006, 12, 25, kNow)}) {
    const CEventDetail detail(record, true, true, kNow);
    EXPECT_EQ(record_caption(record, kNow), detail.caption());
  }
  // The template's start hour comes from kNow (12), and its placeholder subject shows as empty.
  EXPECT_EQ(record_caption(new_event_template(2006, 12, 25, kNow), kNow),
            "   12/25/2006 12:00 PM - ");
}

// Moving the start time sets the end 15 minutes after it on the same date. So 9:40 gives 9:55, and
// 23:50 wraps to 00:05 without moving to the next day.
TEST(EventDetailLinkedTimes, StartMovesTheEnd) {
  CEventDetail detail(event("200612251400", "Dentist", 0), true, false, kNow);
  EXPECT_FALSE(detail.start_changed());
  const DateTime end{2006, 12, 25, 15, 0};
  EXPECT_EQ(detail.start_time_changed({2006, 12, 25, 9, 40}, end), (DateTime{2006, 12, 25, 9, 55}));
  EXPECT_TRUE(detail.start_changed());
  EXPECT_EQ(detail.start_time_changed({2006, 12, 25, 23, 50}, end), (DateTime{2006, 12, 25, 0, 5}));
  // The end date follows even when that puts the end before the start.
  EXPECT_EQ(detail.start_date_changed({2006, 12, 28, 16, 0}, end), (DateTime{2006, 12, 28, 15, 0}));

  // Picking a reminder marks only reminder_changed, leaving start_changed false.
  CEventDetail reminder(event("200612251400", "Dentist", 0), true, false, kNow);
  reminder.reminder_picked();
  EXPECT_TRUE(reminder.reminder_changed());
  EXPECT_FALSE(reminder.start_changed());
}

// The event starts at 12:10 and now is 12:00. A 15-minute lead (row 1) puts the reminder at 11:55,
// which has passed, while lead 0 leaves it at 12:10.
TEST(EventDetailSave, ValidationOrderLeavesTheFieldsAlone) {
  // The event starts in 10 minutes.
  const std::string record = event("200612251210", "Dentist", 0);
  const CEventDetail detail(record, true, false, kNow);
  struct Case {
    const char* name;
    std::size_t lead_row;
    std::string subject;
    std::string_view message;
  };
  // When the reminder has passed and the subject is empty, only the reminder message is given, so
  // that check runs first.
  const Case cases[] = {
      {"15 minutes: passed", 1, "Dentist", kReminderPassed},
      {"none: saved", 0, "Dentist", {}},
      {"empty subject", 0, "", kSubjectMissing},
      {"both wrong: reminder first", 1, "", kReminderPassed},
      {"10 minutes ahead is not passed", 0, "x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEventDetail::Input input = unchanged(detail);
    input.lead_row = c.lead_row;
    input.subject = c.subject;
    const CEventDetail::Input before = input;
    const DetailOutcome outcome = detail.save(input, kNow);
    EXPECT_EQ(outcome.message, c.message);
    // A result is produced exactly when no message is given.
    EXPECT_EQ(outcome.result.has_value(), c.message.empty());
    // save takes the Input without rewriting it, so a refused save leaves the user's typing in
    // place.
    EXPECT_EQ(input.subject, before.subject);
  }
  // Exactly on time is not in the past.
  CEventDetail::Input at_now = unchanged(detail);
  at_now.lead_row = 1;
  // At 11:55 the 15-minute reminder falls exactly on now, which is still accepted.
  EXPECT_TRUE(detail.save(at_now, {2006, 12, 25, 11, 55}).result);
}

TEST(EventDetailResult, ExactRecordBytes) {
  // The lead of 45 has no list row, so the untouched empty lead_row keeps 45 as lead_time.
  const std::string record = "200612251400 EVENT\nDentist\n200612251500 45\nfirst\n";
  CEventDetail detail(record, true, true, kNow);
  CEventDetail::Input input = unchanged(detail);
  input.subject = "Den~tist\r\nnow";
  input.notes = "a\r\nb~c\r\ndt0001\tx";
  const auto outcome = detail.save(input, kNow);
  ASSERT_TRUE(outcome.result);
  const EditResult& r = *outcome.result;
  // A lead time outside the list is kept; CR LF become LF, a final LF is
  // added, and "~" or a year-file tag cannot split the record.
  EXPECT_EQ(r.new_record,
            "~200612251400 EVENT\nDen-tist  now\n200612251500 45\na\nb-c\ndt0001 x\n");
  EXPECT_EQ(r.old_record, "~" + record);
  // The twin is a REMINDER stamped at the start minus the lead, so 14:00 minus 45 minutes gives
  // 13:15. old_twin is built from the old record and new_twin from the new fields. In the subject,
  // "~" became "-" and CR and LF each became a space.
  EXPECT_EQ(r.old_twin, "~200612251315 REMINDER\nDentist\n200612251500 45\nfirst\n");
  EXPECT_EQ(r.new_twin,
            "~200612251315 REMINDER\nDen-tist  now\n200612251500 45\na\nb-c\ndt0001 x\n");
  EXPECT_EQ(r.lead_time, 45);
  EXPECT_TRUE(r.save_requested && r.existing_record);
  EXPECT_FALSE(r.delete_requested || r.start_changed || r.reminder_changed);

  // The kind word is written back as it was, and a twin is built even for
  // a lead time of 0.
  const CEventDetail other("200612251400 APPT\nX\n200612251500 0\n", true, false, kNow);
  const auto kept = other.save(unchanged(other), kNow);
  ASSERT_TRUE(kept.result);
  EXPECT_EQ(kept.result->new_record, "~200612251400 APPT\nX\n200612251500 0\n\n");
  // With lead 0 the twin's stamp is the start itself, 14:00. The empty notes still end with the
  // added LF, giving the blank final line.
  EXPECT_EQ(kept.result->new_twin, "~200612251400 REMINDER\nX\n200612251500 0\n\n");

  // A new event carries no change flags, whatever the user moved.
  CEventDetail added(new_event_template(2006, 12, 26, kNow), false, false, kNow);
  added.start_time_changed({2006, 12, 26, 13, 0}, {2006, 12, 26, 13, 0});
  added.reminder_picked();
  CEventDetail::Input named = unchanged(added);
  named.subject = "New";
  const auto fresh = added.save(named, kNow);
  ASSERT_TRUE(fresh.result);
  EXPECT_FALSE(fresh.result->existing_record || fresh.result->start_changed ||
               fresh.result->reminder_changed);
}

// Store tests use storetest::StoreTest for year files, open_store, saved_year and the clock now_.
class EventDetailStore : public storetest::StoreTest {};

// Every way out of the dialog, applied to a real store.
TEST_F(EventDetailStore, ResultsApplyToTheYearFile) {
  // The dentist event has a 30-minute lead and sits in 2006 beside its twin.
  const std::string dentist = event("200612281400", "Dentist", 30);
  const std::string twin = twin_of(dentist);
  struct Case {
    const char* name;
    std::function<std::optional<EditResult>(CEventDetail&)> act;
    std::vector<std::string> expected;  // the year store afterwards
    std::string_view message;
  };
  // Turns a change to the detail and its Input into an action that saves and returns the result.
  // The change is captured by value so the returned lambda can outlive the call.
  auto with = [&](auto change) {
    return [&, change](CEventDetail& d) {
      CEventDetail::Input input = unchanged(d);
      change(d, input);
      return d.save(input, now_).result;
    };
  };
  const std::string renamed = event("200612281400", "Doctor", 30);
  const std::string moved = event("200612291400", "Dentist", 30);
  const std::string hour_ahead = event("200612281400", "Dentist", 60);
  // Each case lists the whole 2006 store after apply_edit. Dropping the reminder to row 0 leaves
  // the event alone with no twin, even though the result still carries one. Row 3 is a 60-minute
  // lead.
  const Case cases[] = {
      {"plain save",
       with([](CEventDetail&, CEventDetail::Input& in) { in.subject = "Doctor"; }),
       {twin_of(renamed), renamed},
       {}},
      {"start moved",
       with([](CEventDetail& d, CEventDetail::Input& in) {
         in.start.day = 29;
         in.end = d.start_date_changed(in.start, in.end);
       }),
       {twin_of(moved), moved},
       {}},
      {"reminder changed",
       with([](CEventDetail& d, CEventDetail::Input& in) {
         d.reminder_picked();
         in.lead_row = 3;
       }),
       {twin_of(hour_ahead), hour_ahead},
       {}},
      {"reminder dropped",
       with([](CEventDetail& d, CEventDetail::Input& in) {
         d.reminder_picked();
         in.lead_row = 0;
       }),
       {event("200612281400", "Dentist", 0)},
       {}},
      {"delete",
       [](CEventDetail& d) { return std::optional(d.remove()); },
       {},
       kEntryAndReminderDeleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the year and reopens the store, so no case sees another's edit.
    write_year(2006, {twin, dentist});
    auto store = open_store();
    CEventDetail detail(dentist, true, false, now_);
    const auto result = c.act(detail);
    ASSERT_TRUE(result);
    const EditOutcome outcome = store->apply_edit(*result);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(saved_year(2006), storetest::store_of(c.expected));
  }

  // Deleting an event whose twin is gone, and one that is gone altogether.
  write_year(2006, {dentist});
  auto store = open_store();
  EXPECT_EQ(store->apply_edit(CEventDetail(dentist, true, false, now_).remove()).message,
            kEntryDeleted);
  EXPECT_EQ(store->apply_edit(CEventDetail(dentist, true, false, now_).remove()).message, "");
}

// A Save refused for a passed reminder, then Delete: the event goes.
TEST_F(EventDetailStore, RefusedSaveThenDeleteDeletes) {
  const std::string soon = event("200612251210", "Dentist", 0);
  write_year(2006, {soon});
  auto store = open_store();
  CEventDetail detail(soon, true, true, now_);
  CEventDetail::Input input = unchanged(detail);
  detail.reminder_picked();
  input.lead_row = 1;
  ASSERT_EQ(detail.save(input, now_).message, kReminderPassed);
  const EditResult result = detail.remove();
  EXPECT_FALSE(result.save_requested);
  EXPECT_EQ(store->apply_edit(result).message, kEntryDeleted);
  // A store with no entries is written as a lone "~".
  EXPECT_EQ(saved_year(2006), "~");
}

// An event on 5 January 2007 two weeks ahead: its twin lies in 2006.
TEST_F(EventDetailStore, EditsReachTheEventInItsOwnYear) {
  // 20160 minutes is 14 days, so the twin falls at 10:00 on 22 December 2006, in the 2006 file.
  const std::string event07 = event("200701051000", "Taxes", 20160);
  const std::string twin = twin_of(event07);
  ASSERT_TRUE(twin.starts_with("200612221000"));
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "delete" : "update");
    write_year(2006, {twin});
    write_year(2007, {event07});
    now_ = {2006, 12, 22, 10, 0};
    auto store = open_store();
    // The dialog is opened from the event read back out of the twin, as a pop-up would be.
    CEventDetail detail(event_of(twin), true, true, now_);
    CEventDetail::Input input = unchanged(detail);
    input.subject = "Taxes due";
    detail.reminder_picked();
    input.lead_row = 0;
    // Either way the twin leaves 2006. An update with lead row 0 rewrites the event in 2007 under
    // its new subject, and a delete empties both years.
    store->apply_edit(remove ? detail.remove() : *detail.save(input, now_).result);
    EXPECT_EQ(saved_year(2006), "~");
    EXPECT_EQ(saved_year(2007),
              remove ? "~" : storetest::store_of({event("200701051000", "Taxes due", 0)}));
  }
}

// An editor that records the pop-ups and acts like a user in each.
struct PopUps : EventEditor {
  std::optional<EditResult> open_new(const std::string&) override { return std::nullopt; }
  void open_event(const std::string& record, bool reminder_mode) override {
    EXPECT_TRUE(reminder_mode);
    opened.push_back(record);
    if (user) user(record);
  }
  std::vector<std::string> opened;
  std::function<void(const std::string&)> user;
};

TEST_F(EventDetailStore, DueCheckOpensDueTwinsInOrderAndSkipsStaleOnes) {
  // now_ is 12:00 here. Twins due at or before now open, and C's twin at 12:15 does not.
  const std::string a = event("200612251210", "A", 15);  // due 11:55
  const std::string b = event("200612251215", "B", 15);  // due 12:00
  const std::string c = event("200612251230", "C", 15);  // due 12:15: not yet
  write_year(2006, {twin_of(a), twin_of(b), a, b, twin_of(c), c});
  auto store = open_store();
  PopUps popups;
  run_due_check(*store, popups, now_);
  // The pop-ups open in store order, A before B.
  EXPECT_EQ(popups.opened, (std::vector<std::string>{a, b}));

  // Snooze changes nothing: the next check opens both again. Deleting B from
  // inside A's pop-up (as a nested check would) keeps B from opening again.
  popups.opened.clear();
  // While A's pop-up is open, B and its twin are deleted. B must then not open, so the check
  // re-reads the store after each pop-up.
  popups.user = [&](const std::string& record) {
    if (record == a) store->apply_edit(CEventDetail(b, true, true, now_).remove());
  };
  run_due_check(*store, popups, now_);
  EXPECT_EQ(popups.opened, (std::vector<std::string>{a}));
  EXPECT_EQ(saved_year(2006), storetest::store_of({twin_of(a), a, twin_of(c), c}));
}

// Reminders of today's year and of the year before fall due whatever year is
// shown, and no year is walked twice.
TEST_F(EventDetailStore, DueCheckWalksTheShownYearThenTodaysAndLastYears) {
  // The twins of jan5 and shown land 14 and 21 days before their events, in the previous year's
  // file.
  const std::string jan5 = event("200701051200", "Jan 5", 20160);  // twin 22 Dec 2006 12:00
  const std::string left = event("200512311200", "Left behind", 15);
  const std::string shown = event("200801010000", "Shown", 30240);  // twin 11 Dec 2007
  write_year(2005, {twin_of(left), left});
  write_year(2006, {twin_of(jan5)});
  write_year(2007, {jan5, twin_of(shown)});
  write_year(2008, {shown});
  struct Case {
    const char* name;
    int shown_year;
    DateTime now;
    std::vector<std::string> opened;
  };
  // Take 2005 shown on 2 January 2007. The shown year 2005 yields left. Today's year 2007 holds
  // shown's twin, due 11 December 2007, which is not yet due. Last year 2006 yields jan5. When the
  // shown year equals today's, as with 2006 or 2008, that year is walked once only.
  const Case cases[] = {
      {"2007 shown on 22 December 2006", 2007, {2006, 12, 22, 12, 0}, {jan5, left}},
      {"2006 shown on 22 December 2006", 2006, {2006, 12, 22, 12, 0}, {jan5, left}},
      {"2008 shown on 1 January 2008", 2008, {2008, 1, 1, 0, 0}, {shown}},
      {"2005 shown on 2 January 2007", 2005, {2007, 1, 2, 0, 0}, {left, jan5}},
      {"2006 shown on 21 December 2006", 2006, {2006, 12, 21, 12, 0}, {left}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now_ = c.now;
    auto store = open_store();
    // The shown year is loaded before the check, which then walks it first.
    store->load_year(c.shown_year);
    PopUps popups;
    run_due_check(*store, popups, now_);
    EXPECT_EQ(popups.opened, c.opened);
  }
}

}  // namespace
}  // namespace twcal
