// Late-bound objects: every call names a member by its dispatch id and says
// whether it is a method call, a property get or a property put.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tarntooutlook/automation/hresult.h"

namespace t2o::automation {

class Variant;
struct Invoked;

using DispId = std::int32_t;
enum class InvokeKind { kMethod, kPropertyGet, kPropertyPut };

// What an object offers to its callers. Providers implement it.
class DispatchObject {
 public:
  virtual ~DispatchObject() = default;
  // `args` in call order, first argument first.
  virtual Invoked invoke(DispId member, InvokeKind kind, std::span<const Variant> args) = 0;
  // One reference to the object was let go.
  virtual void released() = 0;
};

// One reference to an object. It cannot be copied; release() lets it go at
// the moment the holder chooses, and a handle still held when it is
// destroyed lets go then.
class ObjectHandle {
 public:
  ObjectHandle() = default;
  explicit ObjectHandle(std::shared_ptr<DispatchObject> object) : object_(std::move(object)) {}
  ObjectHandle(ObjectHandle&& other) noexcept : object_(std::move(other.object_)) {}
  ObjectHandle& operator=(ObjectHandle&& other) noexcept;
  ObjectHandle(const ObjectHandle&) = delete;
  ObjectHandle& operator=(const ObjectHandle&) = delete;
  ~ObjectHandle() { release(); }

  explicit operator bool() const { return object_ != nullptr; }
  void release();
  // Calls the member; E_POINTER on an empty handle.
  Invoked invoke(DispId member, InvokeKind kind, std::span<const Variant> args) const;

 private:
  std::shared_ptr<DispatchObject> object_;
};

}  // namespace t2o::automation
