// Reading resources out of PE files (PE32 and PE32+), as a data file: no code
// is mapped or run. Everything here works on bytes the caller holds and never
// reads outside them: every offset and size in the file is checked before it
// is used, sums are done without overflow, and every walk is bounded, so a
// malformed file is refused with an error value rather than read past.
//
// Layers, lowest first:
//   Image          the headers and the section table; RVA -> file bytes
//   ResourceTable  every (type, name, language) leaf of the resource tree
//   decoders       string-table blocks, device-independent bitmaps, menus
//   Module         a file's bytes with its image and table, for the layer
//                  that stands in for the platform's module functions
//   ResourceUpdater  changes to a file's resources, committed as new file
//                  bytes (a rebuilt resource section); a thin file layer
//                  writes them over the file
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peres {

enum class Error {
  kNone = 0,
  kTruncated,     // a structure runs past the end of the data
  kNotPe,         // no "MZ" / "PE\0\0" signature
  kBadHeader,     // header fields that contradict each other or the file
  kUnsupported,   // well formed, but a kind this reader does not handle
  kNoResources,   // the image has no resource directory
  kBadDirectory,  // the resource tree is malformed
  kNotFound,      // no such resource
  kBadBitmap,     // a bitmap resource that cannot be decoded
  kBadMenu,       // a menu template that cannot be read
  kTooLong,       // more than a 16-bit count can say
  kNoRoom,        // no room in the headers for another section header
  kIo,            // reading or writing the file failed (see FileStatus)
};

// A short English text for messages ("truncated", "not a PE file", ...).
const char* error_text(Error error);

// A value or the reason there is none.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : error_(error) {}         // NOLINT: implicit by design

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  Error error() const { return error_; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Error error_ = Error::kNone;
};

// ---------------------------------------------------------------------------
// Image: headers and sections.

inline constexpr std::uint16_t kMagicPe32 = 0x10B;
inline constexpr std::uint16_t kMagicPe32Plus = 0x20B;
inline constexpr std::size_t kResourceDirectoryIndex = 2;

struct Section {
  std::array<char, 8> name{};  // as stored, NUL-padded
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_offset = 0;  // PointerToRawData
  std::uint32_t raw_size = 0;    // SizeOfRawData
  std::uint32_t characteristics = 0;
};

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

// Where the headers sit in the file and what they say; the update side needs
// the offsets to rewrite them in place.
struct Headers {
  std::uint32_t pe_offset = 0;  // of "PE\0\0" (e_lfanew)
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;  // of the file header
  std::uint16_t magic = 0;            // kMagicPe32 or kMagicPe32Plus
  std::uint32_t optional_header_offset = 0;
  std::uint16_t optional_header_size = 0;
  std::uint32_t section_alignment = 0;
  std::uint32_t file_alignment = 0;
  std::uint32_t size_of_image = 0;
  std::uint32_t size_of_headers = 0;
  std::uint32_t checksum_offset = 0;        // of CheckSum in the optional header
  std::uint32_t data_directory_offset = 0;  // of the first data directory entry
  std::uint32_t section_table_offset = 0;
};

class Image {
 public:
  // Checks the DOS header, the PE signature, the file header, the optional
  // header (either magic), the data directories and the section table. The
  // bytes are not copied: they must outlive the image.
  static Result<Image> parse(std::span<const std::uint8_t> file);

  std::span<const std::uint8_t> bytes() const { return file_; }
  const Headers& headers() const { return headers_; }
  bool is_pe32_plus() const { return headers_.magic == kMagicPe32Plus; }
  std::span<const Section> sections() const { return sections_; }
  // Data directory `index`; empty (0, 0) when the file has fewer.
  DataDirectory directory(std::size_t index) const;

  // The file bytes behind [rva, rva + size), all inside one section's raw
  // data; nullopt when the range is not wholly backed by the file.
  std::optional<std::span<const std::uint8_t>> at_rva(std::uint32_t rva, std::uint32_t size) const;
  // Everything the file holds from `rva` to the end of its section's raw data.
  std::optional<std::span<const std::uint8_t>> from_rva(std::uint32_t rva) const;

 private:
  std::span<const std::uint8_t> file_;
  Headers headers_;
  std::vector<DataDirectory> directories_;
  std::vector<Section> sections_;
};

// ---------------------------------------------------------------------------
// Resource ids and the resource tree.

// Resource types the window layer asks for.
inline constexpr std::uint16_t kTypeCursor = 1;
inline constexpr std::uint16_t kTypeBitmap = 2;
inline constexpr std::uint16_t kTypeIcon = 3;
inline constexpr std::uint16_t kTypeMenu = 4;
inline constexpr std::uint16_t kTypeDialog = 5;
inline constexpr std::uint16_t kTypeString = 6;
inline constexpr std::uint16_t kTypeRcData = 10;
inline constexpr std::uint16_t kTypeGroupIcon = 14;
inline constexpr std::uint16_t kTypeVersion = 16;

inline constexpr std::uint16_t kLanguageNeutral = 0;
inline constexpr std::uint16_t kLanguageEnglishUs = 0x409;

// A type or a name: a 16-bit integer or a UTF-16 string.
class ResourceId {
 public:
  ResourceId() = default;
  static ResourceId number(std::uint16_t value) { return ResourceId(value); }
  static ResourceId text(std::u16string value) { return ResourceId(std::move(value)); }
  // An "A" string as a program passes it: "#123" is the integer 123, anything
  // else a name (bytes read as Windows-1252).
  static ResourceId parse(std::string_view name);

  bool is_number() const { return is_number_; }
  std::uint16_t value() const { return number_; }       // when is_number()
  const std::u16string& name() const { return name_; }  // when !is_number()

  // Integers by value; names with ASCII letters matched in either case.
  bool matches(const ResourceId& other) const;
  // "123" for integers, the name as Windows-1252 otherwise.
  std::string to_string() const;

 private:
  explicit ResourceId(std::uint16_t value) : is_number_(true), number_(value) {}
  explicit ResourceId(std::u16string value) : is_number_(false), name_(std::move(value)) {}

  bool is_number_ = true;
  std::uint16_t number_ = 0;
  std::u16string name_;
};

// One leaf of the tree.
struct Entry {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::uint32_t data_rva = 0;
  std::uint32_t code_page = 0;
  std::span<const std::uint8_t> data;  // inside the image's bytes; size() is the size
};

class ResourceTable {
 public:
  // Walks the whole resource directory of `image` (type, name, language);
  // refuses the file when any part of the tree or any leaf's data lies
  // outside it, or when a directory is reached twice.
  static Result<ResourceTable> read(const Image& image);

  // Every leaf, in the order of the file's tree.
  const std::vector<Entry>& entries() const { return entries_; }

  // Exactly this language.
  const Entry* find(const ResourceId& type, const ResourceId& name, std::uint16_t language) const;
  // Any language: neutral first, then US English, then the first in the file.
  const Entry* find(const ResourceId& type, const ResourceId& name) const;

 private:
  std::vector<Entry> entries_;
};

// ---------------------------------------------------------------------------
// Strings.

// String-table resources hold 16 strings each: id lives in block
// (id >> 4) + 1 at position id & 15.
constexpr std::uint16_t string_block_of(std::uint32_t id) {
  return static_cast<std::uint16_t>(((id >> 4) + 1) & 0xFFFF);
}
constexpr std::size_t string_index_of(std::uint32_t id) { return id & 15; }

// The 16 strings of a block, each stored as a 16-bit count and that many
// UTF-16 units. When the counts run past the block, what the block holds is
// read: the string that crosses its end is cut there, the later ones are empty.
std::array<std::u16string, 16> read_string_block(std::span<const std::uint8_t> block);

// The string `id` from the table (block chosen by the language rule of
// find()), or nullopt when its block is absent. An empty string is a string
// that the block leaves empty.
std::optional<std::u16string> load_string(const ResourceTable& table, std::uint32_t id);
std::optional<std::u16string> load_string(const ResourceTable& table, std::uint32_t id,
                                          std::uint16_t language);

// The bytes of a block holding these strings, every count written (an empty
// string is a count of 0): what read_string_block reads back. kTooLong for a
// string of more than 65535 units.
Result<std::vector<std::uint8_t>> encode_string_block(
    const std::array<std::u16string, 16>& strings);

// UTF-16 to Windows-1252; every character the code page lacks becomes '?'
// (a surrogate pair is one character).
std::string to_windows1252(std::u16string_view text);
// Windows-1252 to UTF-16 (the five unassigned bytes map to U+0081 and so on).
std::u16string from_windows1252(std::string_view text);

// ---------------------------------------------------------------------------
// Device-independent bitmaps (a bitmap resource: the info header, masks,
// palette and pixels, no file header).

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitfields = 3;

struct Bitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bit_count = 0;  // as stored: 1, 4, 8, 16, 24 or 32
  // width * height pixels, top row first, each 0x00RRGGBB.
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

// Decodes 1/4/8/16/24/32-bit BI_RGB and 16/32-bit BI_BITFIELDS, bottom-up
// or top-down. Anything else (another compression, another depth, a zero or
// absurd size, pixels missing) is refused with kBadBitmap, kUnsupported or
// kTruncated.
Result<Bitmap> decode_dib(std::span<const std::uint8_t> dib);

// ---------------------------------------------------------------------------
// Menu templates (the standard form; the extended one is refused).

inline constexpr std::uint16_t kMfGrayed = 0x0001;
inline constexpr std::uint16_t kMfDisabled = 0x0002;
inline constexpr std::uint16_t kMfChecked = 0x0008;
inline constexpr std::uint16_t kMfPopup = 0x0010;
inline constexpr std::uint16_t kMfMenuBarBreak = 0x0020;
inline constexpr std::uint16_t kMfMenuBreak = 0x0040;
inline constexpr std::uint16_t kMfEnd = 0x0080;  // last item of its level
inline constexpr std::uint16_t kMfOwnerDraw = 0x0100;
inline constexpr std::uint16_t kMfHelp = 0x4000;
inline constexpr std::uint16_t kMfSeparator = 0x0800;

// Most levels a template may have, the top level counting as one.
inline constexpr int kMaxMenuDepth = 32;

struct MenuItem {
  std::uint16_t flags = 0;  // as stored, without kMfEnd (the structure says that)
  std::uint16_t id = 0;     // 0 for pop-ups, which carry none
  std::u16string text;
  std::vector<MenuItem> children;  // the pop-up's items

  bool is_popup() const { return (flags & kMfPopup) != 0; }
  // A separator has no text and id 0 (or says so in its flags).
  bool is_separator() const {
    return !is_popup() && ((flags & kMfSeparator) != 0 || (id == 0 && text.empty()));
  }
};

struct Menu {
  std::vector<MenuItem> items;
};

// Reads a standard template: version 0, the header's offset, then items
// until the one flagged as the last. Refused with kTruncated when a text is
// not terminated or a level never ends, kBadMenu when the nesting is deeper
// than kMaxMenuDepth, kUnsupported when the version is not 0.
Result<Menu> read_menu(std::span<const std::uint8_t> menu_template);

// ---------------------------------------------------------------------------
// A loaded module: owns the file's bytes, their image and resource table.
// Cheap to copy (the bytes are shared and never change).

class Module {
 public:
  // A file without resources loads too (every lookup then fails).
  static Result<Module> load(std::vector<std::uint8_t> file);

  const Image& image() const { return state_->image; }
  const ResourceTable& resources() const { return state_->table; }

  const Entry* find(const ResourceId& type, const ResourceId& name) const {
    return resources().find(type, name);
  }
  std::optional<std::u16string> string(std::uint32_t id) const {
    return load_string(resources(), id);
  }
  Result<Bitmap> bitmap(const ResourceId& name) const;
  Result<Menu> menu(const ResourceId& name) const;

 private:
  Module() = default;
  struct State {
    std::vector<std::uint8_t> file;
    Image image;
    ResourceTable table;
  };
  std::shared_ptr<const State> state_;
};

// ---------------------------------------------------------------------------
// Updating resources: a session over a file's bytes. Nothing changes until
// commit(), which returns the whole new file; the old bytes are never touched.

class ResourceUpdater {
 public:
  // Checks that `file` is a PE file this code can rewrite (every section's
  // data inside the file, sane alignments, room for the resource directory
  // entry) and, with `keep_existing`, reads its resources as the starting
  // set; without, the set starts empty.
  static Result<ResourceUpdater> begin(std::vector<std::uint8_t> file, bool keep_existing);

  // Adds or replaces the resource (type, name, language); empty data deletes
  // it (deleting one that is not there changes nothing). Names match as the
  // reader matches them; a replaced resource keeps its stored name.
  void update(const ResourceId& type, const ResourceId& name, std::uint16_t language,
              std::span<const std::uint8_t> data);

  // The new file: every resource byte for byte in a rebuilt resource
  // section, either over the old one when it is the file's last section, or
  // as a new last section. Data directory 2, the section sizes, SizeOfImage
  // and the checksum are set; a certificate table is dropped (the signature
  // would no longer hold). kNoRoom when a section must be added and the
  // headers have no free room for its header.
  Result<std::vector<std::uint8_t>> commit() const;

  struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::uint32_t code_page = 0;
    std::vector<std::uint8_t> data;
  };
  const std::vector<Resource>& resources() const { return resources_; }

 private:
  std::vector<std::uint8_t> file_;
  std::vector<Resource> resources_;
};

// The resource section for these resources when it is placed at `rva`:
// directories sorted (named entries first, by name with ASCII letters
// upper-cased, then ids ascending; languages ascending), then the data
// entries, the names, and the data, each item 8-byte aligned.
// kTooLong when a directory would have more than 65535 entries or the
// section would not fit the 32-bit address space.
Result<std::vector<std::uint8_t>> build_resource_section(
    std::span<const ResourceUpdater::Resource> resources, std::uint32_t rva);

// A copy of `file` with one more section holding `data` after every other
// one (aligned as the headers say), SizeOfImage and the checksum made right.
Result<std::vector<std::uint8_t>> append_section(std::span<const std::uint8_t> file,
                                                 std::string_view name,
                                                 std::span<const std::uint8_t> data,
                                                 std::uint32_t characteristics);

// The checksum the optional header holds for these bytes: 16-bit words
// summed with end-around carry, the CheckSum field itself left out, plus
// the file's length.
std::uint32_t pe_checksum(std::span<const std::uint8_t> file, std::uint32_t checksum_offset);

// A PE32 DLL with no sections, no code and no resources, with room in its
// headers for a few section headers: a module to put resources into.
std::vector<std::uint8_t> empty_pe32_image();

// ---------------------------------------------------------------------------
// The file layer over the updater.

struct FileStatus {
  Error error = Error::kNone;
  int system_error = 0;  // the errno when error is kIo
  bool ok() const { return error == Error::kNone; }
  // "not a PE file", or the system's text for the errno.
  std::string text() const;
};

// The whole file, or kIo with the errno.
FileStatus read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out);

// Replaces the file at `path`, which must be there, with `bytes` through
// platform::write_file_atomically(): written beside it, flushed, given the
// old file's mode (and owner where allowed) and renamed over it, so the file
// is always either the old one or the new one. `before_rename` (when
// set) runs just before the rename; returning false stops there, the new
// file is removed and kIo (ECANCELED) is returned. A symbolic link is
// followed: the file it names is replaced.
FileStatus replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        const std::function<bool()>& before_rename = {});

// commit() written over `path` with replace_file().
FileStatus commit_to_file(const ResourceUpdater& updater, const std::filesystem::path& path,
                          const std::function<bool()>& before_rename = {});

}  // namespace peres
