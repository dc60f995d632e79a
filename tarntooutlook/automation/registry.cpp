/*
 * Keeps creation factories in a list keyed by program id, matched without regard to ASCII case.
 * Registering replaces a matching entry in place, so each id appears at most once. Creation runs
 * the matching factory and tidies its result, so an object comes back only with a success status.
 */
#include "tarntooutlook/automation/registry.h"

#include <algorithm>

namespace t2o::automation {
namespace {

bool same_id(std::string_view a, std::string_view b) {
  // Only ASCII letters fold: 'Q' (0x51) plus 32 is 'q' (0x71), and any other byte must match
  // exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

void Registry::register_class(std::string prog_id, Factory factory) {
  for (Entry& entry : entries_) {
    if (same_id(entry.prog_id, prog_id)) {
      entry.factory = std::move(factory);
      return;
    }
  }
  entries_.push_back({std::move(prog_id), std::move(factory)});
}

Created Registry::create(std::string_view prog_id) const {
  for (const Entry& entry : entries_) {
    if (!same_id(entry.prog_id, prog_id)) continue;
    Created created = entry.factory();
    // A factory that reports success must hand over an object.
    if (!failed(created.status) && !created.object) created.status = kPointer;
    if (failed(created.status)) created.object = {};
    return created;
  }
  return {kClassNotRegistered, {}};
}

}  // namespace t2o::automation
