/*
 * Ends the dialog at most once. While a proxy is linked, a close only hides the dialog and keeps
 * the first result, which unlink_proxy then applies.
 */
#include "tarntooutlook/core/dialog_closer.h"

namespace t2o {

DialogCloser::~DialogCloser() {
  if (proxy_) proxy_->dialog_gone();
}

void DialogCloser::close(DialogResult result) {
  if (ended_) return;
  if (proxy_) {
    if (!deferred_) deferred_ = result;
    window_.hide();
    return;
  }
  ended_ = true;
  window_.end(result);
}

void DialogCloser::unlink_proxy() {
  proxy_ = nullptr;
  if (!deferred_ || ended_) return;
  const DialogResult result = *deferred_;
  deferred_.reset();
  ended_ = true;
  window_.end(result);
}

}  // namespace t2o
