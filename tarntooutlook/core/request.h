// The request file the tax product writes before it starts the reminder
// program: nine lines, each ended by LF, with the reminder target and the
// client's contact data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace t2o {

// Relative to the product directory, which is the working directory.
inline constexpr std::string_view kRequestFilePath = "tmp/reminder";

inline constexpr int kRequestFieldCount = 9;

// Who the reminder is about, as the request gives it and the dialog shows it.
struct ClientContact {
  std::string name;
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  std::string email;
  std::string home_phone;
  std::string business_phone;
};

struct Request {
  std::string selector;  // line 1: where the reminder goes (see selector_value)
  ClientContact client;  // lines 2 to 9, in this order
};

// Splits the file's bytes into the nine fields, in file order. Each field
// runs up to its LF; the field that finds no LF, and every one after it, is
// empty. Trailing white space (so the CR of a CR LF file too) is trimmed;
// every other byte is kept as it is.
Request split_request(std::string_view bytes);

// The request read from `path`; empty when the file cannot be opened or read.
std::optional<Request> read_request(const std::filesystem::path& path);

// The selector's value as the C library's atoi reads it: leading white space,
// an optional sign, then digits up to the first other character; no digits
// read as 0. Values beyond int stop at INT_MAX or INT_MIN, which are neither
// 0 nor 1 either.
int selector_value(std::string_view text);

// 0 sends the reminder to the product's calendar, anything else to Outlook;
// Outlook is probed at start only for exactly 1.
inline bool goes_to_calendar(int selector) { return selector == 0; }
inline bool probes_outlook(int selector) { return selector == 1; }

}  // namespace t2o
