// The automation layer itself: values, references and the registry.
#include <gtest/gtest.h>
#include <locale.h>

#include <vector>

#include "tarntooutlook/automation/registry.h"
#include "tarntooutlook/automation/variant.h"

namespace {

using namespace t2o::automation;

// An object that notes its releases and echoes the call it receives.
class Probe : public DispatchObject {
 public:
  explicit Probe(std::vector<std::string>& events) : events_(events) {}
  // The echoed id comes back as an i4, so a call's result shows which member was asked for.
  Invoked invoke(DispId id, InvokeKind, std::span<const Variant> args) override {
    events_.push_back("call " + std::to_string(id) + " with " + std::to_string(args.size()));
    return Invoked::success(Variant::i4(id));
  }
  void released() override { events_.push_back("released"); }

 private:
  std::vector<std::string>& events_;
};

TEST(AutomationHandles, ReleaseIsExplicitAndHappensOnce) {
  std::vector<std::string> events;
  ObjectHandle handle(std::make_shared<Probe>(events));
  Variant arg = Variant::i4(5);
  EXPECT_EQ(handle.invoke(7, InvokeKind::kMethod, {&arg, 1}).value.i4_value(), 7);
  ObjectHandle moved = std::move(handle);
  // Moving a handle leaves the source empty.
  EXPECT_FALSE(handle);
  moved.release();
  // The second release does nothing: only one "released" is logged.
  moved.release();
  EXPECT_EQ(events, (std::vector<std::string>{"call 7 with 1", "released"}));
  // A released or empty handle cannot be called.
  EXPECT_EQ(moved.invoke(7, InvokeKind::kMethod, {}).status, kPointer);
  {
    ObjectHandle forgotten(std::make_shared<Probe>(events));
    // The variant takes over the handle, and its destruction releases the object. That makes three
    // events in all.
    Variant holder = Variant::object(std::move(forgotten));
    EXPECT_EQ(holder.type(), VarType::kDispatch);
  }  // a reference nobody released is let go with its holder
  EXPECT_EQ(events.back(), "released");
  EXPECT_EQ(events.size(), 3u);
}

TEST(AutomationValues, TypesAndMissingArguments) {
  EXPECT_EQ(Variant().type(), VarType::kEmpty);
  // The true boolean is -1, all bits set, as automation booleans are.
  EXPECT_EQ(Variant::boolean(true).bool_value(), -1);
  EXPECT_EQ(Variant::boolean(false).bool_value(), 0);
  // An omitted optional argument is passed as an error-typed variant carrying this status code.
  const Variant missing = Variant::missing();
  EXPECT_EQ(missing.type(), VarType::kError);
  EXPECT_EQ(static_cast<std::uint32_t>(missing.error_value()), 0x80020004u);
  EXPECT_EQ(static_cast<int>(VarType::kBstr), 8);
  EXPECT_EQ(static_cast<int>(VarType::kBoolean), 11);
}

class Utf8Locale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only LC_CTYPE is switched, and only for this thread via uselocale. The conversions follow
    // the current locale's multibyte encoding, and TearDown restores the previous locale.
    locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!locale_) GTEST_SKIP() << "no C.UTF-8 locale";
    saved_ = uselocale(locale_);
  }
  void TearDown() override {
    if (!locale_) return;
    uselocale(saved_);
    freelocale(locale_);
  }

 private:
  locale_t locale_ = nullptr;
  locale_t saved_ = nullptr;
};

TEST_F(Utf8Locale, StringsConvertFromAndToTheLocale) {
  EXPECT_EQ(to_automation_string("K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x93\x85"),
            u"K\u00f6ln \u20ac \U0001F4C5");
  EXPECT_EQ(from_automation_string(u"K\u00f6ln \u20ac \U0001F4C5"),
            "K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x93\x85");
  // Damaged input loses only the bad bytes; a lone surrogate cannot be encoded.
  EXPECT_EQ(to_automation_string("a\xff"
                                 "b\xc3"),
            u"a\uFFFDb\uFFFD");
  // Length comes from the string_view, so an embedded NUL survives the conversion.
  EXPECT_EQ(to_automation_string(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
  // A lone high surrogate has no multibyte form and comes out as '?'.
  EXPECT_EQ(from_automation_string(std::u16string(1, char16_t(0xD800)) + u"x"), "?x");
}

TEST(AutomationRegistry, UnregisteredIdsAreNotFound) {
  Registry registry;
  Created none = registry.create("Outlook.Application");
  EXPECT_EQ(static_cast<std::uint32_t>(none.status), 0x80040154u);
  EXPECT_FALSE(none.object);

  std::vector<std::string> events;
  registry.register_class("Outlook.Application", [&] {
    return Created{kOk, ObjectHandle(std::make_shared<Probe>(events))};
  });
  // Lookup by id ignores case.
  EXPECT_TRUE(registry.create("outlook.application").object);
  // An id with a version suffix is a different id and is not found.
  EXPECT_EQ(registry.create("Outlook.Application.9").status, kClassNotRegistered);
  // A factory that claims success without an object has not created anything.
  registry.register_class("Broken.Application", [] { return Created{}; });
  EXPECT_EQ(registry.create("Broken.Application").status, kPointer);
}

}  // namespace
