// How the services, plain functions, reach the host that serves them and
// the call a record belongs to.
#pragma once

#include <cstdlib>

#include "host/host.h"

namespace host {

struct ServiceAccess {
  static Host* owner;

  static ActiveCall& call_of(addon::CallRecord* record) {
    for (auto it = owner->active_.rbegin(); it != owner->active_.rend(); ++it)
      if (&(*it)->record_ == record) return **it;
    // A record the host did not issue: nothing sensible can be served.
    std::abort();
  }

  static std::int32_t run_block(ActiveCall& call, const Block& block) {
    const Bytes handed = call.current_buffer();
    call.outcome_.handoffs.push_back(handed);
    call.outcome_.out.insert(call.outcome_.out.end(), handed.begin(), handed.end());
    return block ? block(call) : 0;
  }

  static int& reads_served() { return owner->reads_served_; }
  static FaultPlan& faults() { return owner->faults_; }

  // Counts one use of an allocation slot; true when the plan fails this one.
  static bool allocation_refused() {
    const int use = ++owner->allocations_served_;
    return owner->faults_.fail_allocation_at && use == *owner->faults_.fail_allocation_at;
  }

  // The call's text result, stream block and owner.
  static addon::TextResult& text(ActiveCall& call) { return call.text_; }
  static std::vector<char>& text_storage(ActiveCall& call) { return call.text_storage_; }
  static std::uint32_t text_capacity(ActiveCall& call) { return call.text_capacity_; }
  static void mark_text_made(ActiveCall& call) { call.text_made_ = true; }
  static std::uint32_t next_handle() { return owner->next_handle_++; }
};

// The services of slots 1, 3, 28, 42, 60, 61, 81, 83, 84, 90, 96 and 98.
void install_call_services(addon::ServiceVector& services);

}  // namespace host
