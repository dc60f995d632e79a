// The members of Outlook's object model the reminder program calls, with the
// dispatch ids Outlook publishes for them.
#pragma once

#include <string_view>

#include "tarntooutlook/automation/dispatch_object.h"

namespace t2o::automation {

// The recording model looks up a call by id and kind together and never by name, so the name here
// only labels the member.
struct Member {
  std::string_view name;
  DispId id;
  InvokeKind kind;
};

// The registry compares this id without regard to ASCII case.
inline constexpr std::string_view kOutlookProgId = "Outlook.Application";
inline constexpr std::string_view kMapiNamespace = "MAPI";
inline constexpr std::string_view kContactCategory = "Tax Client";
// These are CreateItem's argument values: the recording model answers 1 with an AppointmentItem
// and 2 with a ContactItem, and fails any other value.
inline constexpr int kAppointmentItem = 1;
inline constexpr int kContactItem = 2;

// Application
inline constexpr Member kGetNamespace{"GetNamespace", 0x110, InvokeKind::kMethod};
inline constexpr Member kCreateItem{"CreateItem", 0x10A, InvokeKind::kMethod};
// NameSpace
inline constexpr Member kLogon{"Logon", 0x2105, InvokeKind::kMethod};
inline constexpr Member kLogoff{"Logoff", 0x2106, InvokeKind::kMethod};
// AppointmentItem
inline constexpr Member kStart{"Start", 0x820D, InvokeKind::kPropertyPut};
// Each put passes one value. The recording model wants VT_DATE for Start, VT_BSTR for Subject and
// Body, VT_I4 for the minutes and VT_BOOL for ReminderSet.
inline constexpr Member kSubject{"Subject", 0x37, InvokeKind::kPropertyPut};
inline constexpr Member kBody{"Body", 0x9100, InvokeKind::kPropertyPut};
inline constexpr Member kReminderMinutes{"ReminderMinutesBeforeStart", 0x8501,
                                         InvokeKind::kPropertyPut};
inline constexpr Member kReminderSet{"ReminderSet", 0x8503, InvokeKind::kPropertyPut};
// AppointmentItem and ContactItem
inline constexpr Member kSave{"Save", 0xF048, InvokeKind::kMethod};
// ContactItem
inline constexpr Member kFullName{"FullName", 0x3001, InvokeKind::kPropertyPut};
// In the recording model, every contact property takes a single VT_BSTR.
inline constexpr Member kHomePhone{"HomeTelephoneNumber", 0x3A09, InvokeKind::kPropertyPut};
inline constexpr Member kBusinessPhone{"BusinessTelephoneNumber", 0x3A08, InvokeKind::kPropertyPut};
inline constexpr Member kEmail1Address{"Email1Address", 0x8083, InvokeKind::kPropertyPut};
inline constexpr Member kHomeAddress{"HomeAddress", 0x801A, InvokeKind::kPropertyPut};
inline constexpr Member kCategories{"Categories", 0x9001, InvokeKind::kPropertyPut};

}  // namespace t2o::automation
