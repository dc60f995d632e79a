// The About box (resource 100): the program icon, its name and version, OK.
#pragma once

#include <QDialog>

namespace t2o::gui {

inline constexpr char kAboutTitle[] = "About Tarnwell Reminder";
inline constexpr char kAboutText[] = "TarnToOutlook Version 1.0";

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace t2o::gui
