// Output that leaves a handler through slot 68, one byte per call: the
// codec's stream and the file delta both go out this way.
#pragma once

#include <cstdint>
#include <span>

#include "addon/abi.h"
#include "addon/services.h"
#include "codec/byte_io.h"

namespace blockio {

class EmittedBytes final : public codec::ByteSink {
 public:
  explicit EmittedBytes(addon::CallRecord& record) : record_(record) {}
  void write(std::span<const std::uint8_t> bytes) override {
    for (const std::uint8_t b : bytes) record_.services->call<addon::slot::EmitByte>(&record_, b);
  }

 private:
  addon::CallRecord& record_;
};

}  // namespace blockio
