// The ready script's round over a link core, for tests that drive cores as
// the script drives the library.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "link_harness.h"

namespace linktest {

// What the ready script does with one core each round: poll, step every
// slot, and take each complete received chunk into a file named by the
// slot's status text.
struct Script {
  explicit Script(std::function<Link()> make) : link(std::move(make)) {}

  std::function<Link()> link;
  std::map<int, Bytes> parts;
  std::map<std::string, Bytes> inbox;
  int state = 0;

  std::string status(int k) {
    char text[kStatusTextBytes] = {};
    link().step_slot(k, text);
    return std::string(text, sizeof text);
  }

  void round() {
    state = link().poll();
    for (int k = 0; k < 10; ++k) status(k);
    for (int k = 10; k < 20; ++k) {
      const std::string text = status(k);
      if (text[0] != '3') continue;
      const auto chunk = link().chunk_of(k);
      if (text[2] == '0' || text[2] == '@') parts[k].clear();
      parts[k].insert(parts[k].end(), chunk.begin(), chunk.end());
      ASSERT_TRUE(link().accept(k));
      if (text[2] == '@' || text[2] == 'A') {
        const std::string name(text.c_str() + 13);
        ASSERT_EQ(inbox.count(name), 0u) << name;
        inbox[name] = std::move(parts[k]);
        parts.erase(k);
      }
    }
  }
};

}  // namespace linktest
