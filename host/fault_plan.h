// Service faults a test can ask the host for (Host::faults()): a plain run
// never sets any.
#pragma once

#include <optional>

namespace host {

struct FaultPlan {
  std::optional<int> fail_read_after;     // slot 13 fails once this many reads succeeded
  std::optional<int> fail_allocation_at;  // the n-th use (from 1) of slots 25/27/34/147 fails
  bool text_refused = false;              // slots 90 and 96 give null
  bool numeric_refused = false;           // slot 95 takes nothing and gives 0
};

}  // namespace host
