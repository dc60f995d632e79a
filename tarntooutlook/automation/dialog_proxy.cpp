/*
 * The proxy locks the application when it is made and links itself to the dialog. let_go undoes
 * both, whether it runs on release or on destruction.
 */
#include "tarntooutlook/automation/dialog_proxy.h"

#include <memory>

namespace t2o::automation {

DialogProxy::DialogProxy(ApplicationLock& lock, DialogCloser* dialog)
    : lock_(lock), dialog_(dialog) {
  lock_.lock();
  if (dialog_) dialog_->link_proxy(*this);
}

DialogProxy::~DialogProxy() { let_go(); }

Invoked DialogProxy::invoke(DispId, InvokeKind, std::span<const Variant>) {
  return Invoked::failure(kMemberNotFound);
}

void DialogProxy::released() { let_go(); }

void DialogProxy::let_go() {
  // dialog_ is cleared before unlink_proxy, so a call back into this proxy finds it already
  // unlinked. locked_ keeps a release followed by destruction from unlocking twice.
  if (DialogCloser* dialog = dialog_) {
    dialog_ = nullptr;
    dialog->unlink_proxy();
  }
  if (locked_) {
    locked_ = false;
    lock_.unlock();
  }
}

ObjectHandle create_dialog_proxy(ApplicationLock& lock, DialogCloser* dialog) {
  return ObjectHandle(std::make_shared<DialogProxy>(lock, dialog));
}

}  // namespace t2o::automation
