// twres: lists, reads and writes the resources of PE files.
//
// Exit status: 0 done, 1 usage error, 2 failure (the message names the file).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/peres/peres.h"
#include "platform/unique_fd.h"

namespace {

// usage() and failure() return these values, so each command can end with a single `return
// usage(...)` or `return failure(...)`.
constexpr int kDone = 0;
constexpr int kUsage = 1;
constexpr int kFailure = 2;

constexpr const char* kUsageText =
    "usage: twres list FILE                          type, name, language and size of each "
    "resource\n"
    "       twres strings FILE                       id, a tab and the text of each string\n"
    "       twres block ID=TEXT ...                  a string-table block of these strings, to "
    "standard output\n"
    "       twres set FILE TYPE NAME DATAFILE [LANG] put DATAFILE's bytes (- standard input) in "
    "FILE;\n"
    "                                                an empty DATAFILE deletes the resource\n"
    "       twres new FILE                           a new module with no resources\n"
    "TYPE and NAME are numbers (\"6\" or \"#6\") or names; LANG is a number, 0 when left out\n"
    "(decimal, or hexadecimal after 0x). Texts are Windows-1252 bytes.\n";

// With no problem given, only the usage text is printed, as for a bare `twres` with no arguments.
int usage(std::string_view problem = {}) {
  if (!problem.empty()) std::cerr << "twres: " << problem << "\n";
  std::cerr << kUsageText;
  return kUsage;
}

int failure(std::string_view file, std::string_view what) {
  std::cerr << "twres: " << file << ": " << what << "\n";
  return kFailure;
}

// A number that fits 16 bits: decimal digits, or hexadecimal ones after 0x
// when `hex_allowed`.
std::optional<std::uint16_t> parse_u16(std::string_view text, bool hex_allowed) {
  int base = 10;
  // The prefix counts only when at least one digit follows it: "0x" alone has size 2, stays base
  // 10, and then fails on the 'x'.
  if (hex_allowed && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // The value is held in 32 bits and checked after every digit, so it cannot wrap before the
  // check; "65536" reaches 65536 on its last digit and is rejected.
  std::uint32_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// "6" and "#6" are the number 6; anything else is a name.
std::optional<peres::ResourceId> parse_id(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Hexadecimal is not taken here. Anything parse_u16 rejects, including text with a leading '#',
  // is left to ResourceId::parse.
  if (const auto n = parse_u16(text, false)) return peres::ResourceId::number(*n);
  return peres::ResourceId::parse(text);
}

// status is written only on failure, through failure(), which gives kFailure; callers return
// status when no module comes back.
std::optional<peres::Module> load(const std::string& file, int& status) {
  std::vector<std::uint8_t> bytes;
  if (const auto read = peres::read_whole_file(file, bytes); !read.ok()) {
    status = failure(file, read.text());
    return std::nullopt;
  }
  auto module = peres::Module::load(std::move(bytes));
  if (!module) {
    status = failure(file, peres::error_text(module.error()));
    return std::nullopt;
  }
  return std::move(*module);
}

int list(const std::string& file) {
  int status = kDone;
  const auto module = load(file, status);
  if (!module) return status;
  // Each entry prints as one tab-separated line: type, name, language and its data size in bytes.
  for (const peres::Entry& e : module->resources().entries()) {
    std::cout << e.type.to_string() << '\t' << e.name.to_string() << '\t' << e.language << '\t'
              << e.data.size() << '\n';
  }
  return kDone;
}

int strings(const std::string& file) {
  int status = kDone;
  const auto module = load(file, status);
  if (!module) return status;
  // Each block once, in id order, in the language a lookup picks.
  std::map<std::uint16_t, const peres::Entry*> blocks;
  const auto type = peres::ResourceId::number(peres::kTypeString);
  for (const peres::Entry& e : module->resources().entries()) {
    // Block 0 is left out because the id formula below subtracts one from the block number.
    if (e.type.matches(type) && e.name.is_number() && e.name.value() != 0)
      blocks.emplace(e.name.value(), module->resources().find(type, e.name));
  }
  for (const auto& [block, entry] : blocks) {
    const auto texts = peres::read_string_block(entry->data);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].empty()) continue;
      // The id is (block − 1) × 16 + slot; for example, block 7, slot 3 gives 99. Empty slots are
      // skipped, so only strings that are set are printed.
      std::cout << (std::uint32_t{block} - 1) * 16 + i << '\t' << peres::to_windows1252(texts[i])
                << '\n';
    }
  }
  return kDone;
}

int block(const std::vector<std::string>& args) {
  if (args.empty()) return usage("block needs at least one ID=TEXT");
  // One slot for each of a block's sixteen strings. Slots that no argument names stay empty.
  std::array<std::u16string, 16> texts;
  std::optional<std::uint16_t> block_id;
  std::array<bool, 16> given{};
  for (const std::string& arg : args) {
    const auto equals = arg.find('=');
    // substr with npos takes the whole argument; the npos check on the next line then rejects it.
    // Ids are decimal only.
    const auto id = parse_u16(std::string_view(arg).substr(0, equals), false);
    if (equals == std::string::npos || !id) return usage("not ID=TEXT: " + arg);
    // The first id fixes the block, and every later id must fall in the same one.
    if (block_id && *block_id != peres::string_block_of(*id))
      return usage("ids of one block only (16 in a row from a multiple of 16): " + arg);
    block_id = peres::string_block_of(*id);
    const std::size_t index = peres::string_index_of(*id);
    // A repeated id is rejected, not overwritten.
    if (given[index]) return usage("id given twice: " + arg);
    given[index] = true;
    texts[index] = peres::from_windows1252(std::string_view(arg).substr(equals + 1));
  }
  const auto bytes = peres::encode_string_block(texts);
  if (!bytes) return usage("a text longer than 65535 characters");
  // The raw block bytes go to standard output with no newline. The flush comes before the stream
  // check so that a write error shows up in the check.
  std::cout.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
  std::cout.flush();
  return std::cout ? kDone : failure("standard output", std::strerror(errno));
}

int set(const std::vector<std::string>& args) {
  if (args.size() != 4 && args.size() != 5)
    return usage("set needs FILE TYPE NAME DATAFILE [LANG]");
  const std::string& file = args[0];
  const auto type = parse_id(args[1]);
  const auto name = parse_id(args[2]);
  if (!type || !name) return usage("TYPE and NAME must not be empty");
  // LANG, unlike TYPE and NAME, also accepts hexadecimal.
  std::uint16_t language = peres::kLanguageNeutral;
  if (args.size() == 5) {
    const auto parsed = parse_u16(args[4], true);
    if (!parsed) return usage("LANG must be a number from 0 to 65535: " + args[4]);
    language = *parsed;
  }

  // The data is read in full before FILE is touched, so a failed read leaves FILE unchanged.
  std::string data;
  const std::string& data_file = args[3];
  if (data_file == "-") {
    if (!platform::read_all(STDIN_FILENO, data))
      return failure("standard input", std::strerror(errno));
  } else {
    auto content = platform::read_file(data_file);
    if (!content.read()) return failure(data_file, std::strerror(content.error));
    data = std::move(content.bytes);
  }

  std::vector<std::uint8_t> bytes;
  if (const auto read = peres::read_whole_file(file, bytes); !read.ok())
    return failure(file, read.text());
  // true keeps the existing resources, so only the one named here changes.
  auto updater = peres::ResourceUpdater::begin(std::move(bytes), true);
  if (!updater) return failure(file, peres::error_text(updater.error()));
  // The data may be empty, which removes the resource.
  updater->update(*type, *name, language,
                  {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
  // commit_to_file builds the new bytes and replaces FILE through write_file_atomically. It fails
  // if FILE no longer exists.
  if (const auto written = peres::commit_to_file(*updater, file); !written.ok())
    return failure(file, written.text());
  return kDone;
}

int make_new(const std::string& file) {
  // Never over an existing file: that is what set is for.
  platform::UniqueFd out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out.valid()) return failure(file, std::strerror(errno));
  const auto image = peres::empty_pe32_image();
  const std::string_view view(reinterpret_cast<const char*>(image.data()), image.size());
  if (!platform::write_all(out.get(), view) || !out.close()) {
    // errno is saved before unlink because unlink could change it. The partly written file is then
    // removed.
    const int error = errno;
    ::unlink(file.c_str());
    return failure(file, std::strerror(error));
  }
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped.
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) return usage();
  const std::string& command = all[0];
  const std::vector<std::string> args(all.begin() + 1, all.end());
  // block and set check their own argument counts; the other three commands take exactly one FILE.
  if (command == "block") return block(args);
  if (command == "set") return set(args);
  if (command != "list" && command != "strings" && command != "new")
    return usage("unknown command: " + command);
  if (args.size() != 1) return usage(command + " needs exactly one FILE");
  if (command == "list") return list(args[0]);
  if (command == "strings") return strings(args[0]);
  return make_new(args[0]);
}
