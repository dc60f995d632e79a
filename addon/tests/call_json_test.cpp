// The call lines tarnhost prints must stay JSON whatever bytes a text holds.
#include <gtest/gtest.h>

#include <array>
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

// The window keys come after stream, each only when it carries something.
TEST(CallJson, WindowKeysOnlyWhenTheyCarrySomething) {
  host::CallOutcome quiet;
  quiet.selectors = {0, 0};
  quiet.value = {'x'};  // in place: not a new value
  EXPECT_EQ(host::json_extras(quiet), "");

  host::CallOutcome busy;
  busy.stream = std::array<std::int32_t, 4>{1, 2, 3, 4};
  busy.value = {'1', 0xE9};
  busy.value_replaced = true;
  busy.selectors = {0, 8};
  busy.stored = {{5, -1}};
  busy.file_errors = {"a.bin", ""};
  busy.file_error_null = {false, true};
  busy.events = {{"main", "WM_COMMAND", 7, 65590},
                 {"main", "WM_NOTIFY", 3, 1234, 0xFFFFFFF4u, 65591}};
  EXPECT_EQ(host::json_extras(busy),
            R"(,"stream":[1,2,3,4],"value":"1\u00e9","selectors":[0,8],"stored":[[5,-1]],)"
            R"("file_errors":["a.bin",null],"events":[{"window":"main","message":"WM_COMMAND",)"
            R"("wparam":7,"lparam":65590},{"window":"main","message":"WM_NOTIFY","wparam":3,)"
            R"("lparam":1234,"code":4294967284,"from":65591}])");
}
