// The call lines tarnhost prints must stay JSON whatever bytes a text holds.
#include <gtest/gtest.h>

#include <string>

#include "host/call_io.h"

TEST(CallJson, TextBytesAreEscapedIntoValidJson) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("\x00\n\x1f", 3), "\"\\u0000\\u000a\\u001f\""},
      {"\x7f", "\"\x7f\""},
      {"caf\xe9 \xff", "\"caf\\u00e9 \\u00ff\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::json_string(c.text), c.json) << c.text;
}
