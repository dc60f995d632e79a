// Tests whose servers listen on port 443. Root serves here; anyone else runs
// the test again in a network namespace of its own and takes that run's
// result, and the test body returns at once when `ran_inside_` says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/own_network.h"

namespace comwire_test {

class Port443Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    testsupport::ProcessResult inside;
    std::string reason;
    switch (testsupport::own_network(std::string(test->test_suite_name()) + "." + test->name(),
                                     inside, reason)) {
      case testsupport::OwnNetwork::kHere:
        break;
      case testsupport::OwnNetwork::kRanInside:
        ran_inside_ = true;
        EXPECT_EQ(inside.exit_code, 0) << inside.out << inside.err;
        break;
      case testsupport::OwnNetwork::kUnavailable:
        GTEST_SKIP() << reason;
    }
  }
  // Whether this process serves the test itself.
  bool serving() const { return !ran_inside_ && !IsSkipped(); }

  bool ran_inside_ = false;
};

}  // namespace comwire_test
