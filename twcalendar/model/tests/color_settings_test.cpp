/*
 * Checks colour settings against an in-memory store: how each colour is read from three
 * components, the order and count of writes, what a store that refuses writes leaves behind, the
 * six built-in schemes, matching a scheme by name, and the colours of the sample buttons.
 */
#include "twcalendar/model/color_settings.h"

#include <gtest/gtest.h>

#include "twcalendar/model/color_schemes.h"

namespace twcal {
namespace {

void store_rgb(MemorySettingsStore& store, std::string_view stem, std::uint32_t r, std::uint32_t g,
               std::uint32_t b) {
  // Each colour is stored as three values, its stem followed by Red, Green and Blue.
  const auto names = component_names(stem);
  store.write_u32(names[0], r);
  store.write_u32(names[1], g);
  store.write_u32(names[2], b);
}

TEST(ColorSettings, ReadingOneColour) {
  const CalendarColors defaults;
  {
    MemorySettingsStore empty;
    EXPECT_EQ(read_colors(empty), defaults);
  }
  MemorySettingsStore store;
  store_rgb(store, "colorTitleBG", 1, 2, 3);
  store_rgb(store, "colorReminderActiveBG", 300, 0xFFFFFFFF, 0x1234'5680);  // low bytes
  store_rgb(store, "colorCurDayActiveBG", 9, 9, 9);
  store.values.erase("colorCurDayActiveBGGreen");  // one part missing
  store_rgb(store, "colorDefaultActiveFG", 255, 0, 0);
  store.values["colorDefaultActiveFGBlue"] = std::string("0");  // wrong type: unreadable
  const CalendarColors read = read_colors(store);
  EXPECT_EQ(read.title_background, (Rgb{1, 2, 3}));
  // Only the low byte counts: 300 gives 44, 0xFFFFFFFF gives 255 and 0x12345680 gives 0x80.
  EXPECT_EQ(read.event_day_active, (Rgb{44, 255, 0x80}));
  // A colour with one component missing or of the wrong type falls back to its default as a whole,
  // not just in that component.
  EXPECT_EQ(read.selected_day_active, defaults.selected_day_active);
  EXPECT_EQ(read.day_text_active, defaults.day_text_active);
  // Colours that were never written keep their defaults.
  EXPECT_EQ(read.title_foreground, defaults.title_foreground);
}

TEST(ColorSettings, WritesThirtyComponentsInOrderThenTheName) {
  struct Recording : MemorySettingsStore {
    bool write_u32(std::string_view name, std::uint32_t value) override {
      order.emplace_back(name);
      return MemorySettingsStore::write_u32(name, value);
    }
    bool write_string(std::string_view name, std::string_view value) override {
      order.emplace_back(name);
      return MemorySettingsStore::write_string(name, value);
    }
    std::vector<std::string> order;
  } store;
  const CalendarColors colors = kColorSchemes[3].colors;
  write_colors(store, colors, "My colours");
  // Ten colours of three components each make 30 writes, and the scheme name comes last.
  ASSERT_EQ(store.order.size(), 31u);
  EXPECT_EQ(store.order[0], "colorTitleBGRed");
  EXPECT_EQ(store.order[5], "colorTitleFGBlue");
  EXPECT_EQ(store.order[29], "colorDefaultInactiveFGBlue");
  EXPECT_EQ(store.order[30], "colorScheme");
  EXPECT_EQ(store.values.size(), 31u);
  // Reading back gives the same colours, so the names written match the ones read_colors looks up.
  EXPECT_EQ(read_colors(store), colors);
  EXPECT_EQ(store.read_string("colorScheme"), "My colours");

  // A store that takes nothing: no crash, and the reader sees defaults.
  MemorySettingsStore locked;
  locked.writable = false;
  write_colors(locked, colors, "Color Scheme 4");
  EXPECT_TRUE(locked.values.empty());
  EXPECT_EQ(read_colors(locked), CalendarColors{});
}

TEST(ColorSchemes, SixSchemesExactly) {
  // Event-day, selected-day and default-day backgrounds, active then inactive.
  const std::array<Rgb, 6> backgrounds[] = {
      {{{244, 244, 0},
        {255, 255, 121},
        {6, 125, 255},
        {6, 125, 193},
        {192, 192, 192},
        {255, 255, 255}}},
      {{{4, 125, 255},
        {4, 128, 198},
        {7, 123, 0},
        {61, 122, 125},
        {192, 192, 192},
        {255, 255, 255}}},
      {{{244, 251, 47},
        {255, 255, 129},
        {0, 228, 0},
        {6, 165, 83},
        {139, 139, 139},
        {255, 255, 255}}},
      {{{250, 146, 33},
        {240, 131, 66},
        {6, 125, 255},
        {6, 15, 193},
        {140, 140, 140},
        {255, 255, 255}}},
      {{{247, 105, 253},
        {230, 146, 205},
        {2, 123, 255},
        {6, 125, 193},
        {140, 140, 140},
        {254, 254, 254}}},
      {{{247, 4, 254},
        {250, 130, 254},
        {193, 193, 193},
        {128, 128, 128},
        {194, 194, 194},
        {255, 255, 255}}},
  };
  // Apart from the six backgrounds, every scheme has the same white and black in its other four
  // fields.
  for (int i = 0; i < 6; ++i) {
    const auto& s = kColorSchemes[i];
    const auto& b = backgrounds[i];
    EXPECT_EQ(s.name, "Color Scheme " + std::to_string(i + 1));
    const CalendarColors expected{{255, 255, 255}, {0, 0, 0}, b[0], b[1], b[2], b[3], b[4], b[5],
                                  {0, 0, 0},       {0, 0, 0}};
    EXPECT_EQ(s.colors, expected) << s.name;
  }
  // The first scheme is also the default colour set.
  EXPECT_EQ(kColorSchemes[0].colors, CalendarColors{});
}

TEST(ColorSchemes, NameMatchesTheFirstEntryItBegins) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},      {"color scheme 3", 2},          {"COLOR SCHEME 6", 5},
      {"Color", 0}, {"Color Scheme 4 and more", 0}, {"My colours", 0},
  };
  // Case is ignored, while extra text after a scheme's name, or a name that belongs to no scheme,
  // gives index 0.
  for (const auto& [name, index] : cases) EXPECT_EQ(match_scheme(name), index) << name;
}

TEST(ColorSchemes, SamplesTakeTheirRoles) {
  CalendarColors c;
  c.day_text_active = {1, 1, 1};
  c.day_text_inactive = {2, 2, 2};
  c.title_foreground = {3, 3, 3};
  const auto day = [&](const Rgb& active, const Rgb& inactive) {
    return ButtonColors{inactive, c.day_text_inactive, active, c.day_text_active};
  };
  const ButtonColors selected = day(c.selected_day_active, c.selected_day_inactive);
  const ButtonColors event = day(c.event_day_active, c.event_day_inactive);
  const ButtonColors plain = day(c.default_day_active, c.default_day_inactive);
  // One entry per sample day, in order: the first shows as selected, the third and eighth as event
  // days, the rest as plain days.
  const ButtonColors expected[] = {selected, plain, event, plain, plain, plain, plain, event};
  for (int i = 0; i < kSampleDays; ++i)
    EXPECT_EQ(sample_colors(kFirstSampleDay + i, c), expected[i]) << i;
  const ButtonColors header{c.title_background, c.title_foreground, c.title_background,
                            c.title_foreground};
  // The four sample headers use the title colours in both states.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sample_colors(kFirstSampleHeader + i, c), header) << i;
}

}  // namespace
}  // namespace twcal
