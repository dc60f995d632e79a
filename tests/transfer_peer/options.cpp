/*
 * Turns the transfer peer's command line into Options. Flags without a value and options with one
 * are looked up in two tables of lambdas that all write into the same Options. A value a lambda
 * cannot parse makes it throw, which becomes an error message and an empty result. After the last
 * argument the five required options are checked, and the account gets a fixed salt.
 */
#include "tests/transfer_peer/options.h"

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

namespace transfer_peer {

// Printed after any parse error, under the error line.
const char* const kUsage =
    "usage: transfer_peer --listen ADDRESS:PORT --identity ABCDEF --password PW\n"
    "                     --send-dir DIR --receive-dir DIR [--report FILE.json]\n"
    "                     [--status LETTER[VALUE]] [--status-once] [--sessions N]\n"
    "                     [--idle-seconds N] [--receive-buffer BYTES]\n"
    "                     [--hold-answer N:DIR] [faults]\n"
    "faults: --drop-after N --cut-frame N --corrupt-every N --garbage-every N\n"
    "        --hold-every N --foreign-every N --drop-data-every N --wrong-sequence\n"
    "        --repeat-header --no-login-answer --stall FRAMES:SECONDS|FRAMES:forever\n"
    "        --handshake bad-salt|bad-b|bad-proof|zero-b|split-b|wrong-proof|silent\n"
    "PORT 0 listens on any free port; the port is printed as \"port N\".\n";

namespace {

// Whole-string, non-negative numbers only: '12x' uses 2 of its 3 characters and '-1' is negative,
// so both throw, and stol itself throws on no digits or overflow.
long number(const std::string& text) {
  std::size_t used = 0;
  const long n = std::stol(text, &used);
  if (used != text.size() || n < 0) throw std::invalid_argument(text);
  return n;
}

// Maps each --handshake name to an injection and the message it targets; unknown names throw, and
// every other Behaviour field keeps its default.
Behaviour handshake_fault(const std::string& name) {
  static const std::map<std::string, std::pair<Injection, int>> kinds = {
      {"bad-salt", {Injection::kBadCheck, 0}},  {"bad-b", {Injection::kBadCheck, 1}},
      {"bad-proof", {Injection::kBadCheck, 2}}, {"zero-b", {Injection::kZeroB, 0}},
      {"split-b", {Injection::kSplitB, 1}},     {"wrong-proof", {Injection::kWrongProof, 2}},
      {"silent", {Injection::kSilent, 0}},
  };
  const auto k = kinds.find(name);
  if (k == kinds.end()) throw std::invalid_argument(name);
  Behaviour b;
  b.injection = k->second.first;
  b.message = k->second.second;
  return b;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  Faults& f = o.link.faults;
  bool have_identity = false, have_password = false, have_listen = false;
  const std::map<std::string, std::function<void()>> flags = {
      {"--status-once", [&] { o.link.status_once = true; }},
      {"--wrong-sequence", [&] { f.wrong_sequence = true; }},
      {"--repeat-header", [&] { f.repeat_header = true; }},
      {"--no-login-answer", [&] { f.no_login_answer = true; }},
  };
  const std::map<std::string, std::function<void(const std::string&)>> valued = {
      {"--listen",
       [&](const std::string& v) {
         const auto colon = v.rfind(':');
         if (colon == std::string::npos) throw std::invalid_argument(v);
         o.address = v.substr(0, colon);
         o.port = static_cast<int>(number(v.substr(colon + 1)));
         have_listen = true;
       }},
      {"--identity",
       [&](const std::string& v) {
         // Exactly 6 bytes, copied as they are, with no terminator.
         if (v.size() != 6) throw std::invalid_argument(v);
         std::memcpy(o.account.identity.data(), v.data(), 6);
         have_identity = true;
       }},
      {"--password",
       [&](const std::string& v) {
         // As the client keeps it: the first 16 bytes, padded with spaces.
         o.account.password.fill(' ');
         std::memcpy(o.account.password.data(), v.data(), std::min<std::size_t>(v.size(), 16));
         have_password = true;
       }},
      {"--send-dir", [&](const std::string& v) { o.link.send_dir = v; }},
      {"--receive-dir", [&](const std::string& v) { o.link.receive_dir = v; }},
      {"--report", [&](const std::string& v) { o.report = v; }},
      {"--sessions", [&](const std::string& v) { o.sessions = static_cast<int>(number(v)); }},
      {"--idle-seconds",
       [&](const std::string& v) { o.link.idle_seconds = static_cast<int>(number(v)); }},
      {"--status",
       [&](const std::string& v) {
         // Example: 'L10' gives letter L and value 10, and 'P' alone gives value 0.
         if (v.empty()) throw std::invalid_argument(v);
         o.link.status_letter = v[0];
         o.link.status_value = v.size() > 1 ? static_cast<std::uint32_t>(number(v.substr(1))) : 0;
       }},
      {"--drop-after", [&](const std::string& v) { f.drop_after = number(v); }},
      {"--cut-frame", [&](const std::string& v) { f.cut_frame = number(v); }},
      {"--corrupt-every",
       [&](const std::string& v) { f.corrupt_every = static_cast<int>(number(v)); }},
      {"--garbage-every",
       [&](const std::string& v) { f.garbage_every = static_cast<int>(number(v)); }},
      {"--hold-every", [&](const std::string& v) { f.hold_every = static_cast<int>(number(v)); }},
      {"--foreign-every",
       [&](const std::string& v) { f.foreign_every = static_cast<int>(number(v)); }},
      {"--drop-data-every",
       [&](const std::string& v) { f.drop_data_every = static_cast<int>(number(v)); }},
      {"--stall",
       [&](const std::string& v) {
         // Example: '5:3' stalls after 5 good frames for 3 s, and '5:forever' stores 0 seconds,
         // which stalled() reads as no end. Zero frames, or a numeric 0 seconds, are refused,
         // since 0 already means forever.
         const auto colon = v.find(':');
         if (colon == std::string::npos) throw std::invalid_argument(v);
         f.stall_after = number(v.substr(0, colon));
         const std::string t = v.substr(colon + 1);
         f.stall_seconds = t == "forever" ? 0 : static_cast<int>(number(t));
         if (f.stall_after == 0 || (t != "forever" && f.stall_seconds == 0))
           throw std::invalid_argument(v);
       }},
      {"--hold-answer",
       [&](const std::string& v) {
         // Example: '3:DIR' holds before the third chunk received and waits in DIR; a missing or
         // empty folder after the colon is refused.
         const auto colon = v.find(':');
         if (colon == std::string::npos || colon + 1 == v.size()) throw std::invalid_argument(v);
         o.link.hold_answer = number(v.substr(0, colon));
         o.link.hold_dir = v.substr(colon + 1);
       }},
      {"--handshake",
       [&](const std::string& v) {
         // handshake_fault builds a fresh Behaviour, so the receive buffer from an earlier
         // --receive-buffer is carried over, whichever of the two options comes first.
         const int keep = o.handshake.receive_buffer;
         o.handshake = handshake_fault(v);
         o.handshake.receive_buffer = keep;
       }},
      // Small, so that a client keeps finding the connection full once the
      // server stops reading.
      {"--receive-buffer",
       [&](const std::string& v) { o.handshake.receive_buffer = static_cast<int>(number(v)); }},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Flags without a value are tried first; anything else must be a known valued option followed
    // by its value.
    if (const auto flag = flags.find(a); flag != flags.end()) {
      flag->second();
      continue;
    }
    const auto option = valued.find(a);
    if (option == valued.end()) {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    try {
      // ++i consumes the value, so it is never read as an option itself.
      option->second(args[++i]);
    } catch (const std::exception&) {
      error = "bad value for " + a + ": " + args[i];
      return std::nullopt;
    }
  }
  // Status, sessions, timing and faults keep their defaults; only these five must be given.
  if (!have_listen || !have_identity || !have_password || o.link.send_dir.empty() ||
      o.link.receive_dir.empty()) {
    error = "--listen, --identity, --password, --send-dir and --receive-dir are needed";
    return std::nullopt;
  }
  // One fixed salt for the account the tool serves.
  o.account.salt = {0x5A, 0x17, 0x00, 0xC3};
  return o;
}

}  // namespace transfer_peer
