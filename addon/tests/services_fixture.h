// A host with the test add-on loaded, and a way to run code inside a call
// the way a handler does: with the call's record, from inside its block.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/host.h"

namespace servicetest {

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override { host.load(TW_LIB_DIR "/testaddon.so"); }
  // Runs `body` inside RunBlock's block, with the record of that call.
  host::CallOutcome inside(host::CallBuilder call, std::function<void(addon::CallRecord&)> body) {
    return call
        .on_result([&](host::ActiveCall& c) {
          body(c.record());
          return 0;
        })
        .run();
  }
  host::Host host{{.poison = true}};
  const addon::ServiceVector& s = host.services();
};

}  // namespace servicetest
