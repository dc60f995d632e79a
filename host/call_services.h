// The services of the communication and window add-ons (call_services.cpp)
// and how they reach the host and the call a record belongs to.
#pragma once

#include <cstdlib>

#include "host/host.h"

namespace host {

// What the services of call_services.cpp need of the host and its calls.
struct CallServiceAccess {
  static Host* owner;

  static ActiveCall& call_of(addon::CallRecord* record) {
    for (auto it = owner->active_.rbegin(); it != owner->active_.rend(); ++it)
      if (&(*it)->record_ == record) return **it;
    // A record the host did not issue: nothing sensible can be served.
    std::abort();
  }
  static FaultPlan& faults() { return owner->faults_; }

  // Counts one use of an allocation slot; true when the plan fails this one.
  static bool allocation_refused() {
    const int use = ++owner->allocations_served_;
    return owner->faults_.fail_allocation_at && use == *owner->faults_.fail_allocation_at;
  }

  // The call's text result.
  static addon::TextResult& text(ActiveCall& call) { return call.text_; }
  static std::vector<char>& text_storage(ActiveCall& call) { return call.text_storage_; }
  static std::uint32_t text_capacity(ActiveCall& call) { return call.text_capacity_; }
  static void mark_text_made(ActiveCall& call) { call.text_made_ = true; }
  static std::uint32_t next_handle() { return owner->next_handle_++; }
};

// The services of slots 1, 3, 28, 42, 60, 61, 81, 83, 84, 90, 96 and 98.
void install_call_services(addon::ServiceVector& services, Host* owner);
void uninstall_call_services(Host* owner);

}  // namespace host
