// The reminder watcher's walk over the twins that have fallen due.
#pragma once

#include "twcalendar/model/event_editor.h"
#include "twcalendar/store/event_store.h"

namespace twcal {

// Opens the event of every due twin as a reminder pop-up: those of the shown
// year, then of today's year and of the year before (where twins stay behind
// after the new year, and whose reminders must not wait for the user to show
// that year), each year once, in store order. Each pop-up runs modally, so
// the walk goes on when it closes. A pop-up (or a nested walk from inside
// one) may have updated or deleted a later twin meanwhile: a twin the store
// no longer holds is skipped rather than opened from the stale copy.
void run_due_check(CEventStore& store, EventEditor& editor, const DateTime& now);

}  // namespace twcal
