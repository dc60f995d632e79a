// PE headers and the section table.
#include <algorithm>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"

namespace peres {

using detail::Bytes;
using detail::fits;
using detail::kSectionHeaderSize;
using detail::u16_at;
using detail::u32_at;

namespace {

// A file of at least 64 bytes holds the whole e_lfanew field at 0x3C (0x3C + 4 = 64), so the
// unchecked read in parse() stays in bounds.
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kLfanewOffset = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
// The loader reads no more data directories than this.
constexpr std::uint32_t kMaxDirectories = 16;

// Field offsets inside the optional header that differ between the forms.
struct OptionalLayout {
  // PE32+ puts these two fields 16 bytes later than PE32. In both forms the directories start just
  // after the 4-byte count.
  std::uint32_t directory_count;  // NumberOfRvaAndSizes
  std::uint32_t directories;      // first data directory
};
constexpr OptionalLayout kLayoutPe32{92, 96};
constexpr OptionalLayout kLayoutPe32Plus{108, 112};

}  // namespace

// Each enumerator has its text; the final return only covers a value cast into Error from outside
// the enum.
const char* error_text(Error error) {
  switch (error) {
    case Error::kNone:
      return "no error";
    case Error::kTruncated:
      return "truncated";
    case Error::kNotPe:
      return "not a PE file";
    case Error::kBadHeader:
      return "malformed PE header";
    case Error::kUnsupported:
      return "unsupported format";
    case Error::kNoResources:
      return "no resources";
    case Error::kBadDirectory:
      return "malformed resource directory";
    case Error::kNotFound:
      return "resource not found";
    case Error::kBadBitmap:
      return "malformed bitmap";
    case Error::kBadMenu:
      return "malformed menu";
    case Error::kTooLong:
      return "too long";
    case Error::kNoRoom:
      return "no room in the headers for another section";
    case Error::kIo:
      return "input/output error";
  }
  return "unknown error";
}

Result<Image> Image::parse(std::span<const std::uint8_t> file) {
  // The signature is tested before the length, so a short file that is not MZ at all reports
  // kNotPe rather than kTruncated.
  if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z') return Error::kNotPe;
  if (file.size() < kDosHeaderSize) return Error::kTruncated;

  Image image;
  image.file_ = file;
  Headers& h = image.headers_;
  h.pe_offset = u32_at(file, kLfanewOffset);
  if (!fits(file, h.pe_offset, 4)) return Error::kNotPe;
  if (file[h.pe_offset] != 'P' || file[h.pe_offset + 1] != 'E' || file[h.pe_offset + 2] != 0 ||
      file[h.pe_offset + 3] != 0)
    return Error::kNotPe;

  // This is done in 64 bits so that an e_lfanew near 4 GiB cannot wrap when 4 is added.
  const std::uint64_t file_header = std::uint64_t{h.pe_offset} + 4;
  if (!fits(file, file_header, kFileHeaderSize)) return Error::kTruncated;
  const auto fh = static_cast<std::size_t>(file_header);
  h.machine = u16_at(file, fh);
  const std::uint16_t section_count = u16_at(file, fh + 2);
  h.optional_header_size = u16_at(file, fh + 16);
  h.characteristics = u16_at(file, fh + 18);

  const std::uint64_t optional = file_header + kFileHeaderSize;
  // At least 2 bytes are needed to read the magic below.
  if (h.optional_header_size < 2) return Error::kBadHeader;
  if (!fits(file, optional, h.optional_header_size)) return Error::kTruncated;
  h.optional_header_offset = static_cast<std::uint32_t>(optional);
  const Bytes opt = file.subspan(h.optional_header_offset, h.optional_header_size);
  h.magic = u16_at(opt, 0);
  OptionalLayout layout{};
  if (h.magic == kMagicPe32) {
    layout = kLayoutPe32;
  } else if (h.magic == kMagicPe32Plus) {
    layout = kLayoutPe32Plus;
  } else {
    return Error::kUnsupported;
  }
  // Requiring every byte before the directories covers the fixed reads at 32 through 63 and the
  // checksum field at 64. For example, a PE32 header of size 96 passes here but then allows only a
  // directory count of 0 at the next check.
  if (!fits(opt, 0, layout.directories)) return Error::kBadHeader;
  h.section_alignment = u32_at(opt, 32);
  h.file_alignment = u32_at(opt, 36);
  h.size_of_image = u32_at(opt, 56);
  h.size_of_headers = u32_at(opt, 60);
  h.checksum_offset = h.optional_header_offset + 64;
  h.data_directory_offset = h.optional_header_offset + layout.directories;

  // The cap keeps a huge stored count from being walked; with at most 16 entries, count * 8 is at
  // most 128.
  const std::uint32_t count = std::min(u32_at(opt, layout.directory_count), kMaxDirectories);
  if (!fits(opt, layout.directories, std::uint64_t{count} * 8)) return Error::kBadHeader;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = layout.directories + i * 8;
    image.directories_.push_back({u32_at(opt, at), u32_at(opt, at + 4)});
  }

  // The section table follows the optional header at its stated size, not at the layout's size, so
  // extra optional-header bytes are skipped.
  const std::uint64_t table = optional + h.optional_header_size;
  if (!fits(file, table, std::uint64_t{section_count} * kSectionHeaderSize))
    return Error::kTruncated;
  h.section_table_offset = static_cast<std::uint32_t>(table);
  image.sections_.reserve(section_count);
  for (std::uint32_t i = 0; i < section_count; ++i) {
    const auto at = static_cast<std::size_t>(table + std::uint64_t{i} * kSectionHeaderSize);
    Section s;
    // The 8 name bytes are copied as stored and may have no terminating NUL.
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), 8, s.name.begin());
    s.virtual_size = u32_at(file, at + 8);
    s.virtual_address = u32_at(file, at + 12);
    s.raw_size = u32_at(file, at + 16);
    s.raw_offset = u32_at(file, at + 20);
    s.characteristics = u32_at(file, at + 36);
    image.sections_.push_back(s);
  }
  return image;
}

DataDirectory Image::directory(std::size_t index) const {
  return index < directories_.size() ? directories_[index] : DataDirectory{};
}

// Sections are tried in table order, and the first whose file-backed extent contains the RVA wins.
std::optional<std::span<const std::uint8_t>> Image::from_rva(std::uint32_t rva) const {
  for (const Section& s : sections_) {
    // What of the section the file really holds: its raw data, no more than
    // its virtual size (the rest is alignment padding), cut at the file's end.
    std::uint64_t extent = s.raw_size;
    // A virtual size of 0 leaves the raw size as the only limit.
    if (s.virtual_size != 0) extent = std::min<std::uint64_t>(extent, s.virtual_size);
    extent = s.raw_offset >= file_.size()
                 ? 0
                 : std::min<std::uint64_t>(extent, file_.size() - s.raw_offset);
    // Worked example: with va 0x1000, raw_size 0x200, virtual_size 0x180, raw_offset 0x400 and a
    // file of 0x500 bytes, the extent is 0x100. RVA 0x1080 then skips 0x80 and yields the 0x80
    // bytes from 0x480. The subtraction runs only after rva >= va, so it cannot wrap.
    if (rva < s.virtual_address || rva - s.virtual_address >= extent) continue;
    const std::uint64_t skip = rva - s.virtual_address;
    return file_.subspan(static_cast<std::size_t>(s.raw_offset + skip),
                         static_cast<std::size_t>(extent - skip));
  }
  return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> Image::at_rva(std::uint32_t rva,
                                                           std::uint32_t size) const {
  const auto rest = from_rva(rva);
  // The range must lie within the one section that holds `rva`; it never continues into the next
  // section's bytes.
  if (!rest || rest->size() < size) return std::nullopt;
  return rest->first(size);
}

}  // namespace peres
