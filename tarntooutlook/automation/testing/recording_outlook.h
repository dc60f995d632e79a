// A stand-in for Outlook that writes down everything done to it.
//
// Installed in a registry under "Outlook.Application", it models the four
// objects the reminder program uses (Application, NameSpace, AppointmentItem,
// ContactItem) from Outlook's published object model, independently of the
// client's own tables. It records every creation, call (member, dispatch id,
// kind, argument types and values) and release, refuses members it does not
// know and arguments Outlook would not take, and can be told to refuse the
// creation or to raise an error at a chosen call. Used by the tests and by
// the demo.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tarntooutlook/automation/registry.h"

namespace t2o::automation {

class RecordingOutlook {
 public:
  RecordingOutlook();

  // Registers "Outlook.Application" in `registry`. The registry may outlive
  // this object: what it creates keeps recording into the same log.
  void install(Registry& registry);

  // Every creation from now on fails with `status`.
  void refuse_creation(HResult status);
  // The first call of `member` on an object of kind `object` fails with
  // `status` (after it is recorded), Outlook's `description` attached.
  void raise_at(std::string object, std::string member, HResult status,
                std::u16string description = {});

  // The log, one line per event, for example
  //   create Application
  //   Application.GetNamespace [0x110 method] (VT_BSTR "MAPI")
  //   AppointmentItem.ReminderSet [0x8503 put] (VT_BOOL -1)
  //   release NameSpace
  // Strings are shown in UTF-8 with LF as \n; dates as the moment they name;
  // a refused call ends in " -> 0x%08X".
  const std::vector<std::string>& log() const;
  // Objects created and not released yet.
  int live_objects() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace t2o::automation
