// A modal dialog with a short and a full form. The short form ends at the
// bottom-right corner of a boundary control; the controls wholly outside the
// boundary are disabled while it shows. A switch button toggles the forms.
//
// Derived dialogs place their controls as direct children with absolute
// geometry (no layouts: the forms are cut by rectangle), name each control by
// its id (`objectName` = the id in decimal), fix the full size in their
// constructor, and put their own start-up work in an override of
// `OnInitDialog` that calls this class's first. The dialog opens in its short
// form.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <optional>

class QShowEvent;

namespace dialogs {

class CExpandingDialog : public QDialog {
  Q_OBJECT

 public:
  // `template_id` names the dialog's layout, which the derived class builds.
  // With `change_text` false the button is disabled in the full form instead
  // of changing its caption.
  CExpandingDialog(int template_id, QWidget* parent, int boundary_id, int button_id,
                   QString collapsed_text, QString expanded_text, bool change_text);

  // Switches to the full form (true) or the short one. Returns whether the
  // dialog now shows the requested form: false when OnExpanding refused.
  bool Expand(bool expanded);

  bool expanded() const { return expanded_; }
  int template_id() const { return template_id_; }
  // The full form's size, known from the first collapse on.
  std::optional<QSize> full_size() const { return full_size_; }
  // The child named by `id`, or null.
  QWidget* control(int id) const;

 protected:
  // Asked before a switch away from `expanded`; false keeps the current form.
  virtual bool OnExpanding(bool expanded);
  // Told the new form after a switch made through Expand.
  virtual void OnExpanded(bool expanded);
  // Runs once, before the dialog is first shown: collapses to the short form
  // without asking the two hooks, and wires the switch button.
  virtual void OnInitDialog();

  void showEvent(QShowEvent* event) override;

 private:
  void switch_form(bool expanded);
  void move_onto_screen();
  void focus_after(QWidget* button);

  int template_id_;
  int boundary_id_;
  int button_id_;
  QString collapsed_text_;
  QString expanded_text_;
  bool change_text_;
  std::optional<QSize> full_size_;
  bool expanded_ = true;
  bool initialised_ = false;
};

}  // namespace dialogs
