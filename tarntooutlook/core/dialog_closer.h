// How the reminder dialog goes away. Normally it ends with a result; while an
// automation client holds the program's automation object it only hides, and
// the close is completed when that client lets go, so no invisible program
// lingers.
#pragma once

#include <optional>

namespace t2o {

enum class DialogResult { kOk, kCancel };

// The window side: the toolkit's dialog implements it.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  virtual void end(DialogResult result) = 0;
  virtual void hide() = 0;
};

// The automation proxy's side of the link: told when the dialog goes first.
class LinkedProxy {
 public:
  virtual void dialog_gone() = 0;

 protected:
  ~LinkedProxy() = default;
};

class DialogCloser {
 public:
  explicit DialogCloser(DialogWindow& window) : window_(window) {}
  // The dialog is going away: a proxy still linked must not reach it.
  ~DialogCloser();
  DialogCloser(const DialogCloser&) = delete;
  DialogCloser& operator=(const DialogCloser&) = delete;

  // Ends the dialog, or hides it while a proxy is linked. Only the first
  // close counts: later ones find the dialog already on its way out.
  void close(DialogResult result);

  void link_proxy(LinkedProxy& proxy) { proxy_ = &proxy; }
  // The proxy's last reference went: a close turned into a hide ends now.
  void unlink_proxy();

  bool proxy_linked() const { return proxy_ != nullptr; }

 private:
  DialogWindow& window_;
  LinkedProxy* proxy_ = nullptr;
  bool ended_ = false;
  std::optional<DialogResult> deferred_;
};

}  // namespace t2o
