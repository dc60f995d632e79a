#include "tarntooutlook/core/dialog_closer.h"

namespace t2o {

void DialogCloser::close(DialogResult result) {
  if (ended_) return;
  if (proxy_linked_) {
    if (!deferred_) deferred_ = result;
    window_.hide();
    return;
  }
  ended_ = true;
  window_.end(result);
}

void DialogCloser::unlink_proxy() {
  proxy_linked_ = false;
  if (!deferred_ || ended_) return;
  const DialogResult result = *deferred_;
  deferred_.reset();
  ended_ = true;
  window_.end(result);
}

}  // namespace t2o
