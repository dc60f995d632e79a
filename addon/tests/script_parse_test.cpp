// The script parser's work stays linear in the lines, however deep the
// blocks around them, and its nesting bound holds to the line.
#include "host/script_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using host::script::kMaxNesting;
using host::script::parse;

std::string repeated(const std::string& line, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += line;
  return out;
}

TEST(ScriptParse, WorkIsLinearInTheLinesAtAnyDepth) {
  constexpr std::size_t kStatements = 100000;
  const struct {
    const char* name;
    std::size_t depth;
  } cases[] = {{"flat", 0}, {"inside the deepest block", kMaxNesting}};
  for (const auto& c : cases) {
    // Loops around the statements, so that each `break` is checked against
    // every block around it.
    const std::string text = repeated("loop 1 {\n", c.depth) + repeated("set x 1\n", kStatements) +
                             (c.depth > 0 ? repeated("break\n", kStatements) : "") +
                             repeated("}\n", c.depth);
    const std::size_t lines = c.depth * 2 + kStatements * (c.depth > 0 ? 2 : 1) + 1;
    std::size_t steps = 0;
    const auto parsed = parse("s.tws", text, &steps);
    ASSERT_TRUE(std::holds_alternative<host::script::Script>(parsed)) << c.name;
    // One step a line read and one a statement placed.
    EXPECT_LE(steps, 2 * lines) << c.name;
  }
}

TEST(ScriptParse, NestingIsRefusedOneBlockPastTheBound) {
  const std::string deepest = repeated("if 1 == 1 {\n", kMaxNesting);
  EXPECT_TRUE(std::holds_alternative<host::script::Script>(
      parse("s.tws", deepest + "print x\n" + repeated("}\n", kMaxNesting))));
  const auto refused = parse("s.tws", deepest + "loop 1 {\n");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused),
            "s.tws:" + std::to_string(kMaxNesting + 1) + ": blocks nested too deeply");
}

}  // namespace
