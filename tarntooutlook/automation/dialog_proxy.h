// The reminder program's own automation object, "TarnToOutlook.Application".
//
// It offers no members. Its only effect is on the program's life: while a
// client holds it the program keeps running, and closing the reminder dialog
// only hides it; when the client lets go, a close that was turned into a hide
// is completed. The program registers it nowhere (on Linux nobody could ask
// for it), so only tests create it.
#pragma once

#include <string_view>

#include "tarntooutlook/automation/variant.h"
#include "tarntooutlook/core/dialog_closer.h"

namespace t2o::automation {

inline constexpr std::string_view kProxyProgId = "TarnToOutlook.Application";
inline constexpr std::string_view kProxyClassId = "{3C19E4B2-70AD-4F5E-A826-5D0B9E73C1F4}";
inline constexpr std::string_view kProxyInterfaceId = "{9A47D0C3-2E8B-4B61-B5F9-1C6E3A80D27E}";
// Each creation request is served by a new instance of the program.
inline constexpr bool kProxyMultipleInstance = true;

// Keeps the program running while it is held.
class ApplicationLock {
 public:
  virtual ~ApplicationLock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class DialogProxy final : public DispatchObject, public LinkedProxy {
 public:
  // `dialog`: the reminder dialog when it is the program's main window, else
  // none; the two are linked both ways.
  DialogProxy(ApplicationLock& lock, DialogCloser* dialog);
  ~DialogProxy() override;
  DialogProxy(const DialogProxy&) = delete;
  DialogProxy& operator=(const DialogProxy&) = delete;

  // Every member: DISP_E_MEMBERNOTFOUND.
  Invoked invoke(DispId member, InvokeKind kind, std::span<const Variant> args) override;
  // The client's reference, the only one, went: unlink and unlock.
  void released() override;
  void dialog_gone() override { dialog_ = nullptr; }

  bool linked() const { return dialog_ != nullptr; }

 private:
  void let_go();

  ApplicationLock& lock_;
  DialogCloser* dialog_;
  bool locked_ = true;
};

// A handle to a new proxy, as a class factory hands it out.
ObjectHandle create_dialog_proxy(ApplicationLock& lock, DialogCloser* dialog);

}  // namespace t2o::automation
