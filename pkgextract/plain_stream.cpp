/*
 * Supplies plain archive bytes on demand: peek refills an emptied buffer through refill, which
 * repeats one conversion step (a plain read, a raw read deciphered in whole units, or a text read
 * decoded and then deciphered) until it yields bytes or the input ends or stops. Raw bytes that do
 * not yet make a whole unit or line stay at the front of raw_ for the next read.
 */
#include "pkgextract/plain_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pkgextract/texts.h"

namespace pkgx {

PlainStream::PlainStream(ArchiveInput& input, const Layers& layers)
    : input_(input), text_(layers.text) {
  if (layers.key) cipher_.emplace(*layers.key);
  plain_.reserve(kPlainBufferSize);
  if (text_) {
    raw_.resize(kRawTextBufferSize);
    // The first line's header is not in the text: the reader supplies it.
    std::memcpy(raw_.data(), kFirstLineHeader, kLineHeaderSize);
    // carried_ counts these header bytes as unconverted, so the first read appends after them.
    carried_ = kLineHeaderSize;
  } else if (cipher_) {
    raw_.resize(kRawKeyBufferSize);
  }
}

std::span<const std::uint8_t> PlainStream::peek() noexcept {
  if (position_ >= plain_.size() && !ended_) {
    try {
      refill();
    } catch (const std::bad_alloc&) {
      // The texts of a disk-change prompt are all that allocate on the way.
      plain_.clear();
      ended_ = true;
      stop_ = InputStop{text::kOutOfMemory, input_.name()};
    }
  }
  return std::span<const std::uint8_t>(plain_).subspan(std::min(position_, plain_.size()));
}

void PlainStream::skip(std::size_t count) {
  while (count > 0) {
    const auto bytes = peek();
    if (bytes.empty()) return;
    const std::size_t n = std::min(count, bytes.size());
    consume(n);
    count -= n;
  }
}

void PlainStream::refill() {
  // Counts the whole buffer being dropped before it is cleared, so progress moves in buffer-sized
  // steps.
  progress_ += static_cast<std::uint32_t>(plain_.size());
  plain_.clear();
  position_ = 0;
  // A read may bring less than one unit, which converts to nothing; the loop reads again rather
  // than report an empty buffer as the end.
  while (plain_.empty()) {
    bool more;
    if (text_) {
      more = read_and_convert_text();
    } else if (cipher_) {
      more = read_and_convert_key();
    } else {
      plain_.resize(kPlainBufferSize);
      plain_.resize(input_.read(plain_));
      more = !plain_.empty();
    }
    // Keeps the first stop reason; a later one from the input does not replace it.
    if (!stop_ && input_.stop()) stop_ = input_.stop();
    if (!more || stop_) {
      ended_ = true;
      return;
    }
  }
}

bool PlainStream::read_and_convert_key() {
  const std::size_t got = input_.read(std::span(raw_).subspan(carried_));
  const std::size_t have = carried_ + got;
  std::size_t used = 0;
  // Converts whole units only, at most kUnitsPerRefill of them; with 64-byte units, 10 carried and
  // 200 read make 210, three units use 192 and 18 stay carried.
  while (have - used >= kCipherUnit && plain_.size() < kUnitsPerRefill * kCipherUnit) {
    const std::size_t at = plain_.size();
    plain_.insert(plain_.end(), raw_.begin() + static_cast<std::ptrdiff_t>(used),
                  raw_.begin() + static_cast<std::ptrdiff_t>(used + kCipherUnit));
    cipher_->decipher(std::span(plain_).subspan(at).first<kCipherUnit>());
    used += kCipherUnit;
  }
  std::memmove(raw_.data(), raw_.data() + used, have - used);
  carried_ = have - used;
  return got > 0 || used > 0;
}

bool PlainStream::read_and_convert_text() {
  const std::size_t got = input_.read(std::span(raw_).subspan(carried_));
  const std::size_t have = carried_ + got;
  const std::size_t first_unit = plain_.size();
  const TextConversion conversion = text_decoder_.convert(
      {reinterpret_cast<const char*>(raw_.data()), have}, kUnitsPerRefill, plain_);
  note(conversion);
  // The check characters of a line vouch for the line before: nothing of a
  // damaged text is passed on.
  if (stop_) plain_.clear();
  if (cipher_) {
    // Deciphering starts at first_unit, so only the units appended by this conversion are touched.
    for (std::size_t at = first_unit; at < plain_.size(); at += kCipherUnit)
      cipher_->decipher(std::span(plain_).subspan(at).first<kCipherUnit>());
  }
  std::memmove(raw_.data(), raw_.data() + conversion.consumed, have - conversion.consumed);
  carried_ = have - conversion.consumed;
  return got > 0 || conversion.consumed > 0;
}

void PlainStream::note(const TextConversion& conversion) {
  switch (conversion.error) {
    case TextError::kNone:
      return;
    case TextError::kLineMissing:
      stop_ = InputStop{format_number(text::kLineMissing, conversion.line), input_.name()};
      return;
    case TextError::kCheckFailed:
      stop_ = InputStop{format_number(text::kDidivError, conversion.line), input_.name()};
      return;
  }
}

}  // namespace pkgx
