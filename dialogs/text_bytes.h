// The bytes of the programs' texts and the characters the user sees.
//
// Files hold text in the locale's character set, except what the original
// product wrote: single-byte Windows-1252 text (a client's name "Caf\xe9").
// Bytes that are not valid in the locale's set are shown as the Windows-1252
// characters they stand for and written back as the same bytes, never as a
// replacement character. What the user left as it was keeps its bytes: a
// field is written back byte for byte when it was not changed, and an edit
// keeps the bytes of the text before and after the part that changed.
#pragma once

#include <string>
#include <string_view>

namespace dialogs {

// The character set texts are in: the name the C library gives the locale's
// (for example "UTF-8", "ISO-8859-15"); the program sets up its locale first.
std::string locale_charset();

// The characters `bytes` stand for in `charset`, each byte that is not valid
// there as its Windows-1252 character.
std::u32string decode_text(std::string_view bytes, std::string_view charset);

// The bytes for `text` when it was shown from `before` (decode_text of the
// same charset) and then edited: the unchanged start and end keep the bytes
// of `before`, and what is new is written in `charset`. A character the set
// cannot hold is written as its Windows-1252 byte, else as '?'.
std::string encode_edited_text(std::u32string_view text, std::string_view before,
                               std::string_view charset);

// Appends `c` to `out` in UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace dialogs
