#include "tarntooutlook/automation/dispatch_object.h"

#include "tarntooutlook/automation/variant.h"

namespace t2o::automation {

ObjectHandle& ObjectHandle::operator=(ObjectHandle&& other) noexcept {
  if (this != &other) {
    release();
    object_ = std::move(other.object_);
  }
  return *this;
}

void ObjectHandle::release() {
  if (!object_) return;
  // Empty the handle first: the object may drop its last owner in released().
  const std::shared_ptr<DispatchObject> object = std::move(object_);
  object_.reset();
  object->released();
}

Invoked ObjectHandle::invoke(DispId member, InvokeKind kind, std::span<const Variant> args) const {
  if (!object_) return Invoked::failure(kPointer);
  return object_->invoke(member, kind, args);
}

}  // namespace t2o::automation
