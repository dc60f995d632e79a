// The classes a program can create by their program id ("Outlook.Application").
//
// Nothing is registered on Linux, where there is no Outlook to drive; tests
// and the demo register their recording stand-in. A build for a platform with
// a system-wide registry resolves ids there, behind this same interface.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarntooutlook/automation/dispatch_object.h"
#include "tarntooutlook/automation/hresult.h"
#include "tarntooutlook/automation/variant.h"

namespace t2o::automation {

struct Created {
  HResult status = kOk;
  ObjectHandle object;  // empty when status is a failure
};

class Registry {
 public:
  using Factory = std::function<Created()>;

  // A later registration of the same id replaces the earlier one.
  void register_class(std::string prog_id, Factory factory);
  // REGDB_E_CLASSNOTREG when nothing is registered under `prog_id` (ids
  // compare without regard to case); otherwise what the factory gives.
  Created create(std::string_view prog_id) const;

 private:
  struct Entry {
    std::string prog_id;
    Factory factory;
  };
  std::vector<Entry> entries_;
};

}  // namespace t2o::automation
