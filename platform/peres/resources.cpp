// The resource tree: three levels of directories (type, name, language)
// whose leaves point at the data by RVA.
#include <set>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"

namespace peres {

using detail::ascii_upper;
using detail::Bytes;
using detail::fits;
using detail::kDataEntrySize;
using detail::kDirectoryEntrySize;
using detail::kDirectoryHeaderSize;
using detail::kHighBit;
using detail::u16_at;
using detail::u32_at;

namespace {

// TreeReader walks the resource tree depth first from the root directory at offset 0. It appends
// one Entry per leaf to the caller's vector, in the order the directories list their entries.
// path_ carries the type, name and language ids down from the enclosing levels, and seen_ records
// every directory offset visited, so a second visit fails the whole walk.
class TreeReader {
 public:
  TreeReader(const Image& image, Bytes tree) : image_(image), tree_(tree) {}

  // The walk stops at the first error and returns it. ResourceTable::read then returns that error
  // and drops the partly filled vector.
  Error walk(std::vector<Entry>& out) { return directory(0, 0, out); }

 private:
  // Level 0 holds types, 1 names, 2 languages; the tree has no other depth.
  Error directory(std::uint32_t offset, int level, std::vector<Entry>& out) {
    // Every directory is read once: a tree that points back into itself (or
    // shares a directory) would otherwise multiply without end.
    if (!seen_.insert(offset).second) return Error::kBadDirectory;
    // The header must lie inside the tree before its counts are read. The two 16-bit counts at
    // offsets 12 and 14 (named entries, then numbered ones) together give how many 8-byte entries
    // follow.
    if (!fits(tree_, offset, kDirectoryHeaderSize)) return Error::kBadDirectory;
    // The sum is taken in 32 bits, so two counts of 0xFFFF give 131070 rather than wrapping. The
    // product below is taken in 64 bits, so the size check cannot wrap either.
    const std::uint32_t count =
        std::uint32_t{u16_at(tree_, offset + 12)} + u16_at(tree_, offset + 14);
    // This is computed in 64 bits, so an offset near 0xFFFFFFFF plus the header size cannot wrap
    // back to a small value that would pass fits.
    const std::uint64_t first = std::uint64_t{offset} + kDirectoryHeaderSize;
    if (!fits(tree_, first, std::uint64_t{count} * kDirectoryEntrySize))
      return Error::kBadDirectory;
    for (std::uint32_t i = 0; i < count; ++i) {
      // Every entry lies inside the range fits accepted above, so narrowing to size_t keeps the
      // value.
      const auto at = static_cast<std::size_t>(first + std::uint64_t{i} * kDirectoryEntrySize);
      // One unreadable name rejects the whole tree; the entry is not skipped.
      auto id = entry_id(u32_at(tree_, at));
      if (!id) return Error::kBadDirectory;
      const std::uint32_t target = u32_at(tree_, at + 4);
      // The high bit of the target marks a subdirectory. Levels 0 and 1 must point at directories
      // and level 2 only at data entries, which also keeps the recursion at most three deep. For
      // example, a data entry in the type level, or a directory under a language, is
      // kBadDirectory.
      const bool is_directory = (target & kHighBit) != 0;
      if (is_directory != (level < 2)) return Error::kBadDirectory;
      // Overwriting only this slot is enough, because deeper slots are rewritten before any leaf
      // below them reads path_.
      path_[level] = std::move(*id);
      if (is_directory) {
        if (const Error e = directory(target & ~kHighBit, level + 1, out); e != Error::kNone)
          return e;
      } else if (const Error e = leaf(target, out); e != Error::kNone) {
        return e;
      }
    }
    return Error::kNone;
  }

  // With the high bit clear, the low 16 bits are the id and the upper bits are dropped by the
  // cast. With it set, the rest is a tree offset to a 16-bit length followed by that many UTF-16
  // units, with no terminator. For example, 0x80000040 reads the length at tree offset 0x40 and
  // the text from 0x42.
  std::optional<ResourceId> entry_id(std::uint32_t name) const {
    if ((name & kHighBit) == 0) return ResourceId::number(static_cast<std::uint16_t>(name));
    const std::uint32_t offset = name & ~kHighBit;
    const auto length = detail::u16(tree_, offset);
    // An unreadable length, or text that would run past the tree, makes the id unreadable. A
    // length of zero gives an empty name.
    if (!length || !fits(tree_, std::uint64_t{offset} + 2, std::uint64_t{*length} * 2))
      return std::nullopt;
    std::u16string text(*length, u'\0');
    for (std::size_t i = 0; i < *length; ++i) text[i] = u16_at(tree_, offset + 2 + 2 * i);
    return ResourceId::text(std::move(text));
  }

  // A data entry holds 32-bit words: the data RVA at 0, the size at 4 and the code page at 8.
  Error leaf(std::uint32_t offset, std::vector<Entry>& out) {
    if (!fits(tree_, offset, kDataEntrySize)) return Error::kBadDirectory;
    // A language is a number; a named one means the tree is not what it seems.
    if (!path_[2].is_number()) return Error::kBadDirectory;
    Entry entry;
    entry.type = path_[0];
    entry.name = path_[1];
    entry.language = path_[2].value();
    entry.data_rva = u32_at(tree_, offset);
    const std::uint32_t size = u32_at(tree_, offset + 4);
    entry.code_page = u32_at(tree_, offset + 8);
    // A zero size leaves data empty without asking the image, so such a leaf is accepted whatever
    // its RVA.
    if (size != 0) {
      const auto data = image_.at_rva(entry.data_rva, size);
      // A range the image cannot supply from its sections rejects the tree rather than the single
      // entry.
      if (!data) return Error::kBadDirectory;
      entry.data = *data;
    }
    out.push_back(std::move(entry));
    return Error::kNone;
  }

  const Image& image_;
  Bytes tree_;
  // Offsets of directories already entered, relative to the tree's start.
  std::set<std::uint32_t> seen_;
  // The ids of the type, name and language levels on the current path.
  ResourceId path_[3];
};

}  // namespace

// For example, "#4" becomes the number 4. "#70000" passes 0xFFFF at its fifth digit and stays a
// name, and so do "#" and "#4a". Checking after each digit keeps value at most 655359, so long
// runs of digits cannot overflow. Names are widened one byte per unit by from_windows1252.
ResourceId ResourceId::parse(std::string_view name) {
  // "#" and decimal digits of a value that fits 16 bits; anything else is a name.
  if (name.size() >= 2 && name[0] == '#') {
    std::uint32_t value = 0;
    bool numeric = true;
    for (const char c : name.substr(1)) {
      if (c < '0' || c > '9') {
        numeric = false;
        break;
      }
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      if (value > 0xFFFF) {
        numeric = false;
        break;
      }
    }
    if (numeric) return number(static_cast<std::uint16_t>(value));
  }
  return text(from_windows1252(name));
}

// A number never matches a name. Names of different lengths never match; otherwise they are
// compared unit by unit after ascii_upper, so "toolbar" matches "TOOLBAR".
bool ResourceId::matches(const ResourceId& other) const {
  if (is_number_ != other.is_number_) return false;
  if (is_number_) return number_ == other.number_;
  if (name_.size() != other.name_.size()) return false;
  for (std::size_t i = 0; i < name_.size(); ++i) {
    if (ascii_upper(name_[i]) != ascii_upper(other.name_[i])) return false;
  }
  return true;
}

std::string ResourceId::to_string() const {
  // Numbers print as bare decimal without "#", so for numbers parse(to_string()) gives a name, not
  // the same id.
  return is_number_ ? std::to_string(number_) : to_windows1252(name_);
}

Result<ResourceTable> ResourceTable::read(const Image& image) {
  const DataDirectory dir = image.directory(kResourceDirectoryIndex);
  // A zero RVA or size reports kNoResources, kept apart from kBadDirectory for a damaged tree.
  if (dir.rva == 0 || dir.size == 0) return Error::kNoResources;
  // The tree's offsets count from its start; it may reach anywhere in the
  // rest of its section.
  const auto tree = image.from_rva(dir.rva);
  if (!tree) return Error::kBadDirectory;
  ResourceTable table;
  // The walk begins at offset 0 of the bytes from_rva returned. All tree offsets index those
  // bytes, so dir.size bounds nothing beyond the zero check.
  TreeReader reader(image, *tree);
  if (const Error e = reader.walk(table.entries_); e != Error::kNone) return e;
  return table;
}

// Returns the first entry in table order that matches type, name and exact language, with no
// fallback.
const Entry* ResourceTable::find(const ResourceId& type, const ResourceId& name,
                                 std::uint16_t language) const {
  for (const Entry& e : entries_) {
    if (e.language == language && e.type.matches(type) && e.name.matches(name)) return &e;
  }
  return nullptr;
}

// A neutral entry wins at once. Otherwise the first US English entry wins, else the first match in
// table order. For example, German then US English gives US English, while German then French
// gives German.
const Entry* ResourceTable::find(const ResourceId& type, const ResourceId& name) const {
  const Entry* first = nullptr;
  const Entry* english = nullptr;
  for (const Entry& e : entries_) {
    if (!e.type.matches(type) || !e.name.matches(name)) continue;
    if (e.language == kLanguageNeutral) return &e;
    if (e.language == kLanguageEnglishUs && !english) english = &e;
    if (!first) first = &e;
  }
  return english ? english : first;
}

}  // namespace peres
