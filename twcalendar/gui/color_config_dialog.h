// The colour dialog: previews the six preset schemes on a
// small sample grid and saves the chosen one to the settings store. It stays
// in its short form: the lower panel of single-colour controls is never
// reachable, because its switch button is hidden.
#pragma once

#include <array>
#include <string>

#include "dialogs/widgets/expanding_dialog.h"
#include "twcalendar/model/colors.h"
#include "twcalendar/model/settings_store.h"

class QComboBox;
class QPushButton;

namespace twcal {

class CFlatColorButton;

// The dialog's control ids; the widgets carry them as object names. The
// samples have theirs beside the colour schemes (kFirstSampleDay, ...).
namespace colors_id {
inline constexpr int kSave = 1;
inline constexpr int kCancel = 2;
inline constexpr int kTemplate = 135;
inline constexpr int kPresets = 1075;
inline constexpr int kBoundary = 1110;
inline constexpr int kSwitch = 1111;
}  // namespace colors_id

class CColorConfigDlg : public dialogs::CExpandingDialog {
  Q_OBJECT

 public:
  explicit CColorConfigDlg(SettingsStore& store);

  const CalendarColors& colors() const { return colors_; }
  const std::string& scheme_name() const { return scheme_; }

 protected:
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_controls();
  void build_lower_panel();
  void choose_preset(int index);
  void paint_samples();
  void save();

  SettingsStore& store_;
  CalendarColors colors_;
  // The name as read or chosen; it may match no entry and is written back as is.
  std::string scheme_;
  QComboBox* presets_ = nullptr;
  QPushButton* save_button_ = nullptr;
  std::array<CFlatColorButton*, 12> samples_{};
};

}  // namespace twcal
