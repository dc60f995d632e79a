// A working array taken from a memory resource and left uninitialised: for
// arrays that are written in full before they are read, where zeroing
// megabytes first would be wasted work.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <span>
#include <type_traits>

namespace codec {

template <class T>
class Scratch {
  static_assert(std::is_trivially_default_constructible_v<T> &&
                std::is_trivially_destructible_v<T>);

 public:
  Scratch(std::size_t count, std::pmr::memory_resource* memory)
      : memory_(memory),
        count_(count),
        data_(static_cast<T*>(memory->allocate(count * sizeof(T), alignof(T)))) {}
  ~Scratch() { memory_->deallocate(data_, count_ * sizeof(T), alignof(T)); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  T* data() const { return data_; }
  std::size_t size() const { return count_; }
  T& operator[](std::size_t i) const { return data_[i]; }
  std::span<T> span() const { return {data_, count_}; }

 private:
  std::pmr::memory_resource* memory_;
  std::size_t count_;
  T* data_;
};

}  // namespace codec
