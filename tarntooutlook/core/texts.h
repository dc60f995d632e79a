// The reminder program's own texts, each written once.
#pragma once

#include <string_view>

namespace t2o {

// The application's name, also the caption of every message box.
inline constexpr std::string_view kAppName = "Tarnwell Reminder v1.1";
// The tax product's main window; the program lives as long as it does.
inline constexpr std::string_view kProductWindowTitle = "Tarnwell 2006";

inline constexpr std::string_view kEnterSubject = "Please enter a subject";
inline constexpr std::string_view kTarnCalendarDone =
    "New Calendar entries have been created in your Tarn Calendar.";
inline constexpr std::string_view kDropWriteFailed =
    "The Calendar entry could not be written to tmp/twreminder.";
inline constexpr std::string_view kOutlookCalendarDone =
    "New Calendar entries have been created in your Outlook Calendar.";
inline constexpr std::string_view kOutlookContactsDone =
    "New contacts have been created in your Outlook Contacts.";

inline constexpr std::string_view kInstallOutlook =
    "Please install Microsoft Outlook or change your reminder program in Tarnwell Settings "
    "Default if you would like to use this feature.";
inline constexpr std::string_view kOutlookNotSetUp =
    "Outlook is not setup, Please set it up to use this utility";
// Followed by Outlook's description of the error, or its code as 0x%08X.
inline constexpr std::string_view kOutlookErrorPrefix = "Outlook reported an error: ";

// String resources 1 and 100.
inline constexpr std::string_view kAboutMenuItem = "&About Tarnwell Reminder...";
inline constexpr std::string_view kAutomationInitFailed =
    "OLE initialization failed.  Make sure that the OLE libraries are the correct version.";

// The one line on standard error when the request file cannot be read.
inline constexpr std::string_view kNoRequestLine = "TarnToOutlook: cannot read tmp/reminder\n";

}  // namespace t2o
