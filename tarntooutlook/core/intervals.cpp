/*
 * Finds a list entry by its typed label. Spaces and tabs around the text are trimmed, then the
 * text is compared byte by byte with each label, ignoring ASCII case, so "  2 days\t" gives index
 * 5.
 */
#include "tarntooutlook/core/intervals.h"

namespace t2o {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::size_t> interval_named(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  for (std::size_t i = 0; i < kIntervals.size(); ++i) {
    const std::string_view label = kIntervals[i].label;
    // A label of a different length cannot match, so the inner loop never indexes past either
    // view.
    if (label.size() != text.size()) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < label.size(); ++k) same = lower(label[k]) == lower(text[k]);
    if (same) return i;
  }
  return std::nullopt;
}

}  // namespace t2o
