// The common-control models on their own: layout numbers and state rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls/rebar_model.h"
#include "platform/win/controls/simple_models.h"
#include "platform/win/controls/status_bar_model.h"
#include "platform/win/controls/toolbar_model.h"
#include "platform/win/controls/tooltip_model.h"

namespace twwin::models {

// Readable rectangles and sizes in failure messages.
static void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
// Shows a Size as cx x cy, for example 28x27, when an expectation on a Size fails.
static void PrintTo(const Size& s, std::ostream* os) { *os << s.cx << "x" << s.cy; }

namespace {

// --- status bar -----------------------------------------------------------

TEST(StatusBarModel, PartRectanglesFollowTheRightEdges) {
  // Edges are the right edges handed to set_parts, index is the part asked for, ok is what
  // part_rect must return, and rect is checked only when ok is true.
  struct Case {
    std::vector<int> edges;
    int index;
    bool ok;
    Rect rect;
  };
  // Traced for width 400 and edges {100, 200, -1}: part 0 runs 0..100, part 1 starts 2 past the
  // previous edge at 102 and ends at 200, and part 2 starts at 202 and runs to the width, 400.
  // Every part spans 2..22 vertically. Part 3 does not exist. With edges {100, 50}, part 1 starts
  // at 102 and its right edge is held at its left, so it is empty.
  const Case cases[] = {
      {{100, 200, -1}, 0, true, {0, 2, 100, 22}},
      {{100, 200, -1}, 1, true, {102, 2, 200, 22}},
      {{100, 200, -1}, 2, true, {202, 2, 400, 22}},  // -1 runs to the edge
      {{100, 200, -1}, 3, false, {}},
      {{100, 50}, 1, true, {102, 2, 102, 22}},  // an edge left of its part: empty
      {{-1}, 0, true, {0, 2, 400, 22}},
  };
  // Each case builds a fresh bar, so no edges or texts carry over from the case before.
  for (const Case& c : cases) {
    StatusBarModel bar;
    bar.set_width(400);
    ASSERT_TRUE(bar.set_parts(c.edges));
    Rect r;
    EXPECT_EQ(bar.part_rect(c.index, r), c.ok) << c.index;
    if (c.ok) {
      EXPECT_EQ(r, c.rect) << c.index;
    }
  }
}

// Only the count checks are bounded here: an empty edge list is refused, 256 edges are accepted
// and 257 are refused.
TEST(StatusBarModel, PartCountsAndTexts) {
  StatusBarModel bar;
  EXPECT_EQ(bar.part_count(), 1);  // one part to the edge until told otherwise
  EXPECT_FALSE(bar.set_parts({}));
  EXPECT_FALSE(bar.set_parts(std::vector<int>(257, -1)));
  EXPECT_TRUE(bar.set_parts(std::vector<int>(256, -1)));

  ASSERT_TRUE(bar.set_parts({100, 200, -1}));
  // The third argument is a type stored beside the text and read back through text_of, as 0x02 is
  // for part 2.
  EXPECT_TRUE(bar.set_text(0, "Ready", 0));
  EXPECT_TRUE(bar.set_text(2, "two", 0x02));
  EXPECT_FALSE(bar.set_text(3, "none", 0));
  // kStatusSimplePart is accepted while three parts exist, so simple mode keeps a text of its own
  // apart from the parts.
  EXPECT_TRUE(bar.set_text(kStatusSimplePart, "simple", 0x01));
  EXPECT_EQ(bar.text_of(2)->type, 0x02u);
  EXPECT_EQ(bar.text_of(kStatusSimplePart)->text, "simple");
  EXPECT_EQ(bar.text_of(3), nullptr);

  // Fewer parts: the texts of the parts that stay are kept.
  ASSERT_TRUE(bar.set_parts({150}));
  // Shrinking to one part keeps part 0's "Ready", and part 2 no longer exists, so text_of gives
  // nullptr.
  EXPECT_EQ(bar.text_of(0)->text, "Ready");
  EXPECT_EQ(bar.text_of(2), nullptr);
  // Growing back to three parts brings part 2 back with an empty text, not the "two" it held
  // before.
  ASSERT_TRUE(bar.set_parts({150, -1, -1}));
  EXPECT_EQ(bar.text_of(2)->text, "");
}

TEST(StatusBarModel, SimpleModeAndGrip) {
  StatusBarModel bar;
  bar.set_width(300);
  ASSERT_TRUE(bar.set_parts({100, -1}));
  // In simple mode every part index, here 1, and kStatusSimplePart give one rectangle over the
  // whole width of 300.
  bar.set_simple(true);
  Rect r;
  ASSERT_TRUE(bar.part_rect(1, r));
  EXPECT_EQ(r, (Rect{0, 2, 300, 22}));
  ASSERT_TRUE(bar.part_rect(kStatusSimplePart, r));
  EXPECT_EQ(r, (Rect{0, 2, 300, 22}));
  // grip_rect is empty until the size grip is switched on. With a width of 300 the grip is the 16
  // x 16 square at the bottom right: 284..300 across and 6..22 down.
  EXPECT_EQ(bar.grip_rect(), Rect{});
  bar.set_size_grip(true);
  EXPECT_EQ(bar.grip_rect(), (Rect{284, 6, 300, 22}));
}

// --- rebar ----------------------------------------------------------------

RebarModel::Band band(uint32_t id, int min_cx, int min_cy, int cx, uint32_t style = 0) {
  // Fills only the fields the layout cases vary: id, the child's minimum width and height, the
  // asked-for width cx and the style bits. Everything else keeps its default.
  RebarModel::Band b;
  b.id = id;
  b.min_child_cx = min_cx;
  b.min_child_cy = min_cy;
  b.cx = cx;
  b.style = style;
  return b;
}

TEST(RebarModel, BandsLaidOutInRows) {
  // Expected results for each case: row count, bar height, and one band rectangle and one child
  // rectangle per band, in insertion order.
  struct Case {
    const char* what;
    int width;
    std::vector<RebarModel::Band> bands;
    int rows;
    int bar_height;
    std::vector<Rect> band_rects;
    std::vector<Rect> child_rects;
  };
  // Traced from the cases: a lone band has a 4-pixel header, so its child starts at x 4. Once two
  // bands show, each gets a gripper and a 12-pixel header. Band 1 is then 12 + 100 = 112 wide,
  // band 2 starts 2 pixels later at 114 and takes the rest up to 500. The row is as high as its
  // tallest child minimum, 26, while band 1's child keeps its own 22.
  const Case cases[] = {
      {"one band has no gripper and fills the row",
       500,
       {band(1, 100, 22, 104)},
       1,
       22,
       {{0, 0, 500, 22}},
       {{4, 0, 500, 22}}},
      {"two bands: grippers, the last takes the rest",
       500,
       {band(1, 100, 22, 104), band(2, 150, 26, 154)},
       1,
       26,
       {{0, 0, 112, 26}, {114, 0, 500, 26}},
       {{12, 0, 112, 22}, {126, 0, 500, 26}}},
      {"a break starts a row",
       500,
       {band(1, 100, 22, 104), band(2, 150, 26, 154, kBandBreak)},
       2,
       50,
       {{0, 0, 500, 22}, {0, 24, 500, 50}},
       {{12, 0, 500, 22}, {12, 24, 500, 50}}},
      {"a band whose minimum does not fit wraps",
       200,
       {band(1, 100, 22, 0), band(2, 100, 22, 0)},
       2,
       46,
       {{0, 0, 200, 22}, {0, 24, 200, 46}},
       {{12, 0, 200, 22}, {12, 24, 200, 46}}},
      {"too wide: bands give way from the right",
       300,
       {band(1, 50, 20, 200), band(2, 50, 20, 200)},
       1,
       20,
       {{0, 0, 200, 20}, {202, 0, 300, 20}},
       {{12, 0, 200, 20}, {214, 0, 300, 20}}},
      {"child edge adds a margin above and below",
       300,
       {band(1, 50, 20, 0, kBandChildEdge)},
       1,
       24,
       {{0, 0, 300, 24}},
       {{4, 2, 300, 22}}},
      {"hidden band takes no place; the other loses its gripper",
       300,
       {band(1, 50, 20, 0, kBandHidden), band(2, 50, 20, 0)},
       1,
       20,
       {{}, {0, 0, 300, 20}},
       {{}, {4, 0, 300, 20}}},
      {"no gripper / gripper always",
       300,
       {band(1, 50, 20, 100, kBandNoGripper), band(2, 50, 20, 0, kBandFixedSize)},
       1,
       20,
       {{0, 0, 100, 20}, {102, 0, 300, 20}},
       {{4, 0, 100, 20}, {106, 0, 300, 20}}},
      {"gripper always on a lone band",
       300,
       {band(1, 50, 20, 0, kBandGripperAlways)},
       1,
       20,
       {{0, 0, 300, 20}},
       {{12, 0, 300, 20}}},
      {"a band without a child height keeps the least row height",
       300,
       {band(1, 0, 0, 0)},
       1,
       4,
       {{0, 0, 300, 4}},
       {{4, 0, 300, 0}}},
      {"no bands", 300, {}, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RebarModel rebar;
    rebar.set_width(c.width);
    for (const auto& b : c.bands) ASSERT_TRUE(rebar.insert(-1, b));
    // In the too-wide case two bands ask for 200 each in 300. The left band keeps 0..200, and the
    // right one starts at 202 and is cut to end at 300.
    rebar.layout();
    EXPECT_EQ(rebar.row_count(), c.rows);
    // Rows are stacked with 2 pixels between them: 22 + 2 + 26 = 50 for the break case.
    // kBandChildEdge adds 2 above and below the child: 20 + 4 = 24, with the child at 2..22. A
    // band with no child height still gets the least row height of 4, while its child rectangle
    // stays at height 0.
    EXPECT_EQ(rebar.bar_height(), c.bar_height);
    // Rectangles are checked for every band, including a hidden one, which must have empty
    // rectangles.
    for (size_t i = 0; i < c.bands.size(); ++i) {
      EXPECT_EQ(rebar.band(static_cast<int>(i)).rect, c.band_rects[i]) << i;
      EXPECT_EQ(rebar.band(static_cast<int>(i)).child_rect, c.child_rects[i]) << i;
    }
  }
}

TEST(RebarModel, MaximizeShowAndIndexes) {
  RebarModel rebar;
  rebar.set_width(300);
  // Two bands that ask for 200 each in a width of 300 cannot both have their width, which is what
  // maximize has to settle.
  ASSERT_TRUE(rebar.insert(-1, band(7, 50, 20, 200)));
  ASSERT_TRUE(rebar.insert(-1, band(9, 50, 20, 200)));
  // band() returns a reference that can be written to. The ideal width is given by setting
  // ideal_cx together with has_ideal.
  rebar.band(1).ideal_cx = 50;
  rebar.band(1).has_ideal = true;

  // Band 1 falls back to its 12-pixel header plus its 50 minimum, which is 62, so it starts at 300
  // - 62 = 238. Band 0 ends at 236, leaving the 2-pixel gap.
  ASSERT_TRUE(rebar.maximize(0, false));  // the other band shrinks to its minimum
  EXPECT_EQ(rebar.band(0).rect, (Rect{0, 0, 236, 20}));
  EXPECT_EQ(rebar.band(1).rect, (Rect{238, 0, 300, 20}));
  // With the ideal flag, band 1's cx becomes its header plus its ideal width: 12 + 50 = 62.
  ASSERT_TRUE(rebar.maximize(1, true));  // ideal width: header + ideal
  EXPECT_EQ(rebar.band(1).cx, 62);
  EXPECT_FALSE(rebar.maximize(2, false));

  EXPECT_EQ(rebar.id_to_index(9), 1);
  EXPECT_EQ(rebar.id_to_index(8), -1);
  // Index 3 lies past the end of the two bands, so insert refuses it. Inserting at 0 moves the
  // others along, so id 9 goes from index 1 to index 2.
  EXPECT_FALSE(rebar.insert(3, band(1, 0, 0, 0)));
  ASSERT_TRUE(rebar.insert(0, band(5, 10, 10, 0)));
  EXPECT_EQ(rebar.id_to_index(9), 2);
  ASSERT_TRUE(rebar.show(2, false));
  rebar.layout();
  // After show(…, false) and a new layout, the hidden band belongs to no row: row is -1.
  EXPECT_EQ(rebar.band(2).row, -1);
  EXPECT_TRUE(rebar.remove(0));
  // Index 5 is out of range, so remove refuses it. Of the three bands, one was removed and two are
  // left.
  EXPECT_FALSE(rebar.remove(5));
  EXPECT_EQ(rebar.count(), 2);
}

// --- toolbar --------------------------------------------------------------

ToolbarModel::Measure six_per_char() {
  // A width function and a text height of 13: each character is 6 pixels wide, so "Open" measures
  // 24 and "Print it" measures 48.
  return {[](std::string_view t) { return static_cast<int>(t.size()) * 6; }, 13};
}

ToolbarModel::Button button(int command, int image, uint8_t style = 0, std::string text = {}) {
  ToolbarModel::Button b;
  b.command = command;
  b.image = image;
  b.style = style;
  b.text = std::move(text);
  return b;
}

TEST(ToolbarModel, BitmapSizeOnlyBeforeTheFirstImage) {
  ToolbarModel tb;
  // Defaults are a 16 x 15 bitmap in a 24 x 22 button. The button is 8 wider and 7 higher than the
  // bitmap, which is why 20 x 20 gives 28 x 27.
  EXPECT_EQ(tb.bitmap_size(), (Size{16, 15}));
  EXPECT_EQ(tb.button_size(), (Size{24, 22}));
  EXPECT_FALSE(tb.set_bitmap_size({0, 20}));
  EXPECT_TRUE(tb.set_bitmap_size({20, 20}));
  EXPECT_EQ(tb.button_size(), (Size{28, 27}));
  // add_images returns the global index of its first new image: 0 for the first two, 2 for the
  // next three. A count of 0 gives -1. Once images exist, the bitmap size can no longer change.
  EXPECT_EQ(tb.add_images(50, 2), 0);
  EXPECT_EQ(tb.add_images(51, 3), 2);
  EXPECT_EQ(tb.add_images(52, 0), -1);
  EXPECT_FALSE(tb.set_bitmap_size({32, 32}));
  EXPECT_EQ(tb.bitmap_size(), (Size{20, 20}));
  EXPECT_EQ(tb.image_count(), 5);
  // Global image 3 is bitmap 51's image 1, because bitmap 50 holds global images 0 and 1.
  EXPECT_EQ(tb.image(3)->bitmap, 51u);
  EXPECT_EQ(tb.image(3)->index, 1);
  for (int outside : {-1, -2, 5}) EXPECT_EQ(tb.image(outside), nullptr) << outside;
  // A zero height leaves the current height of 27 alone, and only the width becomes 40.
  tb.set_button_size({40, 0});
  EXPECT_EQ(tb.button_size(), (Size{40, 27}));
}

TEST(ToolbarModel, ButtonLayout) {
  // list puts the text beside the image and wrap lets rows end at width. Width is 0 where nothing
  // wraps. rects are the item rectangles in button order, and max is what max_size must report.
  struct Case {
    const char* what;
    bool list;
    bool wrap;
    int width;
    std::vector<ToolbarModel::Button> buttons;
    std::vector<Rect> rects;
    Size max;
  };
  // Traced: a separator is 8 wide by default (24..32), or iBitmap wide when that is set, as with
  // 12. Text below raises every button from 22 to 37. The autosize "Open" becomes 24 + 8 = 32
  // wide, and the others take the widest text, "Print it": 48 + 8 = 56. With a width of 50 only
  // two 24-pixel buttons fit (48), so the third starts a row at y 22.
  const Case cases[] = {
      {"images only, a separator",
       false,
       false,
       0,
       {button(1, 0), button(0, 0, kBtnSep), button(2, 1)},
       {{0, 0, 24, 22}, {24, 0, 32, 22}, {32, 0, 56, 22}},
       {56, 22}},
      {"a separator's width from iBitmap",
       false,
       false,
       0,
       {button(0, 12, kBtnSep), button(2, 1)},
       {{0, 0, 12, 22}, {12, 0, 36, 22}},
       {36, 22}},
      {"text below: autosize fits its text, others the widest text",
       false,
       false,
       0,
       {button(1, 0, kBtnAutosize, "Open"), button(2, 1), button(3, 2, 0, "Print it")},
       {{0, 0, 32, 37}, {32, 0, 88, 37}, {88, 0, 144, 37}},
       {144, 37}},
      {"list: text beside the image",
       true,
       false,
       0,
       {button(1, 0, kBtnAutosize, "Open"), button(2, 1)},
       {{0, 0, 52, 22}, {52, 0, 76, 22}},
       {76, 22}},
      {"wrapable: a row ends at the width",
       false,
       true,
       50,
       {button(1, 0), button(2, 1), button(3, 2)},
       {{0, 0, 24, 22}, {24, 0, 48, 22}, {0, 22, 24, 44}},
       {48, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolbarModel tb(six_per_char());
    tb.set_list(c.list);
    tb.set_wrapable(c.wrap);
    tb.set_width(c.width);
    for (const auto& b : c.buttons) tb.add_button(b);
    // Rectangles and max_size are read after layout() has run over all the buttons.
    tb.layout();
    for (size_t i = 0; i < c.rects.size(); ++i) {
      Rect r;
      ASSERT_TRUE(tb.item_rect(static_cast<int>(i), r));
      EXPECT_EQ(r, c.rects[i]) << i;
    }
    EXPECT_EQ(tb.max_size(), c.max);
  }
}

TEST(ToolbarModel, StatesAndClicks) {
  ToolbarModel tb;
  // Six buttons: a plain one, a lone check, a group of two checks, a separator and another plain
  // one. Indexes 0 to 5 match that order.
  tb.add_button(button(10, 0));
  tb.add_button(button(11, 1, kBtnCheck));
  tb.add_button(button(12, 2, kBtnCheck | kBtnGroup));
  tb.add_button(button(13, 3, kBtnCheck | kBtnGroup));
  tb.add_button(button(0, 0, kBtnSep));
  tb.add_button(button(14, 4));
  tb.layout();

  // set_hidden takes the command (14), not the index. The hidden button at index 5 has no
  // rectangle, and the width becomes 4 × 24 + 8 = 104.
  ASSERT_TRUE(tb.set_hidden(14, true));
  Rect r;
  EXPECT_FALSE(tb.item_rect(5, r));
  EXPECT_EQ(tb.max_size(), (Size{104, 22}));
  EXPECT_FALSE(tb.set_hidden(99, true));
  ASSERT_TRUE(tb.set_enabled(10, false));

  // In state_after, 4 is enabled alone and 5 adds the checked bit 1. Button 0 reads 0 because it
  // was disabled.
  struct Case {
    int index;
    bool acts;
    uint8_t state_after[4];  // buttons 0-3
  };
  const Case clicks[] = {
      {0, false, {0, 4, 4, 4}},  // disabled
      {1, true, {0, 5, 4, 4}},   // check toggles on
      {1, true, {0, 4, 4, 4}},   // and off
      {2, true, {0, 4, 5, 4}},   // group: checks this one
      {3, true, {0, 4, 4, 5}},   // and unchecks its neighbour
      {3, true, {0, 4, 4, 5}},   // stays checked
      {4, false, {0, 4, 4, 5}},  // separator
      {5, false, {0, 4, 4, 5}},  // hidden
  };
  for (const Case& c : clicks) {
    int command = -1;
    // When click acts it writes the button's command. When it does not act, command is left
    // untouched and is not checked.
    EXPECT_EQ(tb.click(c.index, command), c.acts) << c.index;
    if (c.acts) {
      EXPECT_EQ(command, tb.button(c.index).command);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tb.button(i).state, c.state_after[i]) << c.index << i;
  }
  ASSERT_TRUE(tb.set_checked(12, true));
  // Checking command 12 through set_checked clears its group neighbour at index 3 as well.
  EXPECT_EQ(tb.button(3).state, kStateEnabled);
  // The buttons span 0..24, 24..48, 48..72 and 72..96, with the separator at 96..104. x 30
  // therefore hits index 1, and x 98 falls on the separator.
  EXPECT_EQ(tb.hit(30, 5), 1);
  EXPECT_EQ(tb.hit(98, 5), -1);  // on the separator
  EXPECT_EQ(tb.command_to_index(13), 3);
  EXPECT_EQ(tb.command_to_index(99), -1);
}

// --- tooltip --------------------------------------------------------------

TEST(TooltipModel, HoverShowsTheToolUnderThePoint) {
  TooltipModel tips;
  // Tools are keyed by window and id, so adding window 5, id 1 again replaces its text, and the
  // count stays 3.
  tips.add({.window = 5, .id = 1, .rect = {0, 0, 24, 22}, .text = "Open"});
  tips.add({.window = 5, .id = 2, .rect = {24, 0, 48, 22}, .text = ""});
  // With kToolIdIsWindow and an empty rectangle, the tool covers the client rectangle given to
  // mouse_move, so (90, 29) in {0, 0, 100, 30} finds it.
  tips.add({.window = 6, .id = 6, .flags = kToolIdIsWindow, .rect = {}, .text = "whole"});
  tips.add({.window = 5, .id = 1, .rect = {0, 0, 24, 22}, .text = "Open file"});  // replaces
  EXPECT_EQ(tips.count(), 3);
  EXPECT_EQ(tips.tool(0).text, "Open file");

  const Rect client{0, 0, 100, 30};
  struct Case {
    uint32_t window;
    int x, y;
    std::optional<int> shown;
  };
  // shown is the index of the tool whose tip appears. (24, 3) lies in tool 1's rectangle 24..48,
  // not tool 0's 0..24, but that tool's text is empty. (60, 3) lies in no tool, and window 7 has
  // none at all.
  const Case moves[] = {
      {5, 3, 3, 0},
      {5, 24, 3, std::nullopt},  // empty text shows nothing
      {5, 60, 3, std::nullopt},
      {6, 90, 29, 2},
      {7, 3, 3, std::nullopt},
  };
  for (const Case& c : moves) {
    EXPECT_EQ(tips.mouse_move(c.window, client, c.x, c.y), c.shown) << c.window << "," << c.x;
    EXPECT_EQ(tips.shown(), c.shown);
  }
  tips.mouse_move(5, client, 3, 3);
  // Deactivating hides the current tip at once and blocks new ones until the tips are active
  // again.
  tips.set_active(false);
  EXPECT_EQ(tips.shown(), std::nullopt);
  EXPECT_EQ(tips.mouse_move(5, client, 3, 3), std::nullopt);
  tips.set_active(true);
  // Removal goes by window and id. A second remove finds nothing, and hovering over the old
  // rectangle then shows nothing.
  EXPECT_TRUE(tips.remove(5, 1));
  EXPECT_FALSE(tips.remove(5, 1));
  EXPECT_EQ(tips.mouse_move(5, client, 3, 3), std::nullopt);
}

// --- simple controls ------------------------------------------------------

TEST(SimpleModels, ButtonClicks) {
  // notifies is what the first click returns. check_after_two_clicks is check() after a second
  // click.
  struct Case {
    uint32_t style;
    int check_after_two_clicks;
    bool notifies;
  };
  const Case cases[] = {
      {0x0, 0, true}, {0x2, 0, true}, {0x3, 0, true}, {0x9, 1, true}, {0x7, 0, false},
  };
  for (const Case& c : cases) {
    ButtonModel b(c.style);
    EXPECT_EQ(b.click(), c.notifies) << c.style;
    // Of these styles, only 0x3 is checked after one click; after the second click it is unchecked
    // again.
    if (c.style == 0x3) {
      EXPECT_EQ(b.check(), 1);
    }
    b.click();
    EXPECT_EQ(b.check(), c.check_after_two_clicks) << c.style;
  }
}

TEST(SimpleModels, EditTyping) {
  EditModel edit;
  // With a limit of 3, 'd' is refused once "abc" is full. Carriage return and tab change nothing,
  // and backspace drops the last character. type edits the caller's string and reports whether it
  // changed.
  edit.set_limit(3);
  std::string text;
  struct Step {
    char c;
    bool changed;
    const char* after;
  };
  const Step steps[] = {{'a', true, "a"},   {'\r', false, "a"},  {'b', true, "ab"},
                        {'c', true, "abc"}, {'d', false, "abc"}, {'\b', true, "ab"},
                        {'\t', false, "ab"}};
  for (const Step& s : steps) {
    EXPECT_EQ(edit.type(s.c, text), s.changed) << int(s.c);
    EXPECT_EQ(text, s.after);
  }
  edit.set_read_only(true);
  EXPECT_FALSE(edit.type('x', text));
  // A backspace on empty text reports no change.
  EXPECT_FALSE(EditModel().type('\b', text = ""));
}

TEST(SimpleModels, ComboItemsAndSelection) {
  ComboModel sorted(true);
  // add returns the position where the item landed in sorted order, so later items can push
  // earlier ones along.
  EXPECT_EQ(sorted.add("pear"), 0);
  EXPECT_EQ(sorted.add("Apple"), 0);
  EXPECT_EQ(sorted.add("banana"), 1);
  EXPECT_EQ(sorted.items(), (std::vector<std::string>{"Apple", "banana", "pear"}));

  ComboModel combo;
  for (const char* t : {"one", "two", "three"}) combo.add(t);
  EXPECT_EQ(combo.selection(), -1);
  EXPECT_TRUE(combo.select(1));
  EXPECT_FALSE(combo.select(3));
  // An out-of-range select fails and leaves no selection, even though index 1 was selected before
  // it.
  EXPECT_EQ(combo.selection(), -1);
  // step(1) from no selection goes to the first item. step(-1) at the first item fails.
  EXPECT_TRUE(combo.step(1));  // from nothing to the first
  EXPECT_EQ(combo.selection(), 0);
  EXPECT_FALSE(combo.step(-1));
  // The match ignores case ('T' finds "two") and searches after the current item, so a second 't'
  // moves on to "three".
  EXPECT_TRUE(combo.select_by_char('T'));
  EXPECT_EQ(combo.selection(), 1);
  EXPECT_TRUE(combo.select_by_char('t'));  // next item with that letter
  EXPECT_EQ(combo.selection(), 2);
  EXPECT_FALSE(combo.select_by_char('x'));
  EXPECT_TRUE(combo.remove(0));
  // Removing an item before the selection moves it down by one, from 2 to 1. Removing the selected
  // item clears it to -1.
  EXPECT_EQ(combo.selection(), 1);
  EXPECT_TRUE(combo.remove(1));
  EXPECT_EQ(combo.selection(), -1);
  combo.reset();
  EXPECT_EQ(combo.count(), 0);
}

}  // namespace
}  // namespace twwin::models
