/*
 * Composes one message into a single string and writes it with one console call, then acts on its
 * kind: information returns, fatal throws RunStopped with kExitFatal, and a prompt waits for a
 * key.
 */
#include "pkgextract/messages.h"

#include "pkgextract/texts.h"

namespace pkgx {
namespace {

constexpr std::size_t kFirstTextLimit = 80;
constexpr unsigned char kEscape = 0x1B;

}  // namespace

KeyAnswer Messenger::message(std::string_view first, std::string_view second, MessageKind kind) {
  std::string out;
  if (!first.empty()) {
    // Only the first text is cut, to 80 characters; the second is written whole.
    out.append(first.substr(0, kFirstTextLimit));
    out.append(text::kFirstTextSeparator);
  }
  out.append(second);
  if (kind == MessageKind::kPrompt) out.append(text::kPressReturn);
  console_.write(out);

  switch (kind) {
    case MessageKind::kInformation:
      return KeyAnswer::kOther;
    case MessageKind::kFatal:
      throw RunStopped{kExitFatal};
    case MessageKind::kPrompt:
      break;
  }
  // The end of the input answers "ignore", so an unattended run never waits.
  const auto key = console_.read_key();
  if (!key || *key == kEscape) return KeyAnswer::kIgnore;
  if (*key == '\r' || *key == '\n') return KeyAnswer::kRetry;
  return KeyAnswer::kOther;
}

void Messenger::fatal(std::string_view first, std::string_view second) {
  message(first, second, MessageKind::kFatal);
  throw RunStopped{kExitFatal};  // not reached; keeps [[noreturn]] honest
}

std::string format_number(std::string_view format, long value) {
  std::string out(format);
  const auto at = out.find("%d");
  // Only the first %d is replaced: "x%dy" with 12 gives "x12y"; a format without %d comes back
  // unchanged.
  if (at != std::string::npos) out.replace(at, 2, std::to_string(value));
  return out;
}

}  // namespace pkgx
