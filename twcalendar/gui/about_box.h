// The About box: the program icon, its name and version, OK.
#pragma once

#include <QDialog>

namespace twcal {

inline constexpr char kAboutTitle[] = "About TWCalendar";
inline constexpr char kAboutText[] = "TWCalendar Version 1.0";
// The entry that opens it, and its command number in the window menu.
inline constexpr char kAboutEntry[] = "&About TWCalendar...";
inline constexpr int kAboutCommand = 16;

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace twcal
