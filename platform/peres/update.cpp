// Rewriting a file's resources: the resource section is built anew from the
// kept and changed resources and placed over the old one or after every
// other section; the headers that describe the image are then made right.
#include <algorithm>
#include <cstring>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"

namespace peres {

using detail::ascii_upper;
using detail::kDataEntrySize;
using detail::kDirectoryEntrySize;
using detail::kDirectoryHeaderSize;
using detail::kHighBit;
using detail::kSectionHeaderSize;
using detail::put_u16;
using detail::put_u32;
using detail::u32_at;

namespace {

// By the PE format, this entry's address is a file offset, not an RVA. That is why place_section
// compares it with file positions.
constexpr std::size_t kCertificateDirectoryIndex = 4;
// Initialised data, readable.
constexpr std::uint32_t kResourceSectionCharacteristics = 0x40000040u;

// alignment must be nonzero. Aligned values stay the same; for example, align_up(0x234, 0x200) is
// 0x400.
std::uint64_t align_up(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Zero fails, so an alignment field of 0 is rejected before align_up could divide by it.
bool is_power_of_two(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Directory order: names before ids; names by their upper-cased units (then
// as stored, so that names differing only in case stay apart), ids ascending.
bool id_less(const ResourceId& a, const ResourceId& b) {
  // When only one side is a name, the name sorts first. The exact tie-break keeps "abc" and "ABC"
  // apart: their upper-cased forms are equal, then 'A' (0x41) < 'a' puts "ABC" first.
  if (a.is_number() != b.is_number()) return !a.is_number();
  if (a.is_number()) return a.value() < b.value();
  const auto upper_less = [](char16_t x, char16_t y) { return ascii_upper(x) < ascii_upper(y); };
  const std::u16string& x = a.name();
  const std::u16string& y = b.name();
  if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), upper_less)) return true;
  if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), upper_less))
    return false;
  return x < y;
}

// Because of the tie-break in id_less, two names are the same only when every unit matches
// exactly.
bool same_id(const ResourceId& a, const ResourceId& b) { return !id_less(a, b) && !id_less(b, a); }

using Resource = ResourceUpdater::Resource;

// The groups hold pointers into the span passed to group(), so they are valid only while that span
// lives.
struct NameGroup {
  const ResourceId* name;
  std::vector<const Resource*> languages;
};
struct TypeGroup {
  const ResourceId* type;
  std::vector<NameGroup> names;
};

std::vector<TypeGroup> group(std::span<const Resource> resources) {
  std::vector<const Resource*> sorted;
  for (const Resource& r : resources) sorted.push_back(&r);
  // A stable sort keeps input order among resources with equal type, name and language.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
    if (id_less(a->type, b->type)) return true;
    if (id_less(b->type, a->type)) return false;
    if (id_less(a->name, b->name)) return true;
    if (id_less(b->name, a->name)) return false;
    return a->language < b->language;
  });
  std::vector<TypeGroup> types;
  for (const Resource* r : sorted) {
    // A new group starts whenever the id changes from the previous sorted resource. This works
    // because equal ids are adjacent after sorting.
    if (types.empty() || !same_id(*types.back().type, r->type)) types.push_back({&r->type, {}});
    auto& names = types.back().names;
    if (names.empty() || !same_id(*names.back().name, r->name)) names.push_back({&r->name, {}});
    names.back().languages.push_back(r);
  }
  return types;
}

std::uint32_t directory_count(const Headers& h, std::span<const std::uint8_t> file) {
  // NumberOfRvaAndSizes is the 32-bit field just before the data directories.
  return u32_at(file, h.data_directory_offset - 4);
}

// Sections whose data the file really holds, and the end of the last of them.
std::uint64_t end_of_sections(const Image& image) {
  // The count starts at the header end, so with no raw data in any section the result is
  // size_of_headers. Sections with raw_size 0 are ignored.
  std::uint64_t end = image.headers().size_of_headers;
  for (const Section& s : image.sections()) {
    if (s.raw_size != 0)
      end = std::max<std::uint64_t>(end, std::uint64_t{s.raw_offset} + s.raw_size);
  }
  return end;
}

// The memory extent of a section is the larger of its virtual and raw sizes, since either one may
// be the bigger.
std::uint64_t section_span(const Section& s) { return std::max(s.virtual_size, s.raw_size); }

Error check_rewritable(const Image& image) {
  const Headers& h = image.headers();
  const auto file = image.bytes();
  // The format allows file alignments up to 64 KiB; a larger one would only
  // pad the file out.
  if (!is_power_of_two(h.file_alignment) || h.file_alignment > 0x10000 ||
      !is_power_of_two(h.section_alignment))
    return Error::kBadHeader;
  if (h.size_of_headers > file.size()) return Error::kTruncated;
  // The headers are rewritten where they are: they must lie before any data
  // that may move.
  const std::uint64_t table_end =
      h.section_table_offset + std::uint64_t{image.sections().size()} * kSectionHeaderSize;
  // The whole section table must end within size_of_headers.
  if (table_end > h.size_of_headers) return Error::kBadHeader;
  for (const Section& s : image.sections()) {
    if (s.raw_size != 0 && !detail::fits(file, s.raw_offset, s.raw_size)) return Error::kTruncated;
  }
  // The resource directory entry must be there to be set.
  if (directory_count(h, file) <= kResourceDirectoryIndex) return Error::kUnsupported;
  return Error::kNone;
}

// The index of the section that can be rewritten in place for the resources:
// the resource section proper (".rsrc", the tree at its start) and the last
// section both in the table and in the file.
std::optional<std::size_t> replaceable_resource_section(const Image& image) {
  const std::uint32_t rva = image.directory(kResourceDirectoryIndex).rva;
  const auto sections = image.sections();
  if (rva == 0 || sections.empty()) return std::nullopt;
  const std::size_t last = sections.size() - 1;
  const Section& s = sections[last];
  static constexpr std::array<char, 8> kName{'.', 'r', 's', 'r', 'c', 0, 0, 0};
  // The section must be the last one, start at the resource directory's RVA, be named ".rsrc"
  // padded with zeros, hold raw data, and lie past the headers.
  if (s.virtual_address != rva || s.name != kName || s.raw_size == 0 ||
      s.raw_offset < image.headers().size_of_headers)
    return std::nullopt;
  // Every other section must end, in memory and in the file, before this one starts. Then growing
  // or shrinking it overwrites nothing.
  for (std::size_t i = 0; i < last; ++i) {
    const Section& o = sections[i];
    if (o.virtual_address + section_span(o) > s.virtual_address) return std::nullopt;
    if (o.raw_size != 0 && std::uint64_t{o.raw_offset} + o.raw_size > s.raw_offset)
      return std::nullopt;
  }
  return last;
}

// file is the whole new image. rva and size are the new section's, for the caller's data directory
// entry.
struct Placed {
  std::vector<std::uint8_t> file;
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

// Puts a section built by `content` (given its RVA) over section `replace`,
// or after every other section when there is none to replace. Bytes after
// the sections' data are kept after the new data, less the certificate
// table, whose directory entry is cleared. The checksum is left to the caller.
template <typename Content>
Result<Placed> place_section(const Image& image, std::optional<std::size_t> replace,
                             std::string_view name, std::uint32_t characteristics,
                             Content content) {
  const Headers& h = image.headers();
  const auto file = image.bytes();
  const auto sections = image.sections();
  const std::uint64_t sections_end = end_of_sections(image);

  std::uint64_t rva = 0;
  std::uint64_t raw_offset = 0;
  std::size_t index = 0;
  if (replace) {
    index = *replace;
    rva = sections[index].virtual_address;
    raw_offset = sections[index].raw_offset;
  } else {
    index = sections.size();
    // The file offset of the section header that would be added after the table.
    const std::uint64_t header = h.section_table_offset + std::uint64_t{index} * kSectionHeaderSize;
    std::uint64_t first_data = h.size_of_headers;
    for (const Section& s : sections) {
      if (s.raw_size != 0) first_data = std::min<std::uint64_t>(first_data, s.raw_offset);
    }
    // Room means free (all zero) bytes before any section's data; nothing is
    // moved to make it.
    if (index >= 0xFFFF || header + kSectionHeaderSize > first_data) return Error::kNoRoom;
    const auto slot = file.subspan(static_cast<std::size_t>(header), kSectionHeaderSize);
    if (std::any_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b != 0; }))
      return Error::kNoRoom;
    // The new section starts past the headers and past every section's span, aligned. For example,
    // with alignment 0x1000 and a last section at 0x3000 spanning 0x1234, it starts at 0x5000.
    rva = align_up(h.size_of_headers, h.section_alignment);
    for (const Section& s : sections)
      rva = std::max(rva, align_up(s.virtual_address + section_span(s), h.section_alignment));
    raw_offset = align_up(sections_end, h.file_alignment);
  }
  if (rva > 0xFFFFFFFFu || raw_offset > 0xFFFFFFFFu) return Error::kTooLong;
  // The builder is given the RVA because resource data entries hold RVAs.
  Result<std::vector<std::uint8_t>> data = content(static_cast<std::uint32_t>(rva));
  if (!data) return data.error();
  // Raw size is padded to file alignment. The virtual size written below is the unpadded data
  // size.
  const std::uint64_t raw_size = align_up(data->size(), h.file_alignment);
  const std::uint64_t image_end = align_up(rva + data->size(), h.section_alignment);
  if (raw_offset + raw_size > 0xFFFFFFFFu || image_end > 0xFFFFFFFFu) return Error::kTooLong;

  // What follows the sections' data, without the certificate table when it
  // lies there (it is not mapped and would no longer match).
  std::vector<std::uint8_t> tail(file.begin() + static_cast<std::ptrdiff_t>(sections_end),
                                 file.end());
  // A COFF symbol table there moves with it.
  const std::size_t symbols_field = h.pe_offset + 4 + 8;
  std::uint64_t symbols = u32_at(file, symbols_field);
  // The symbol table pointer is adjusted only when it points into the tail.
  const bool moves_symbols = symbols >= sections_end && symbols < file.size();
  const bool has_certificate = directory_count(h, file) > kCertificateDirectoryIndex;
  if (has_certificate) {
    const DataDirectory cert = image.directory(kCertificateDirectoryIndex);
    // The certificate is cut out only when it lies wholly in the tail. If it came before the
    // symbol table, the symbol pointer moves down by its size.
    if (cert.size != 0 && cert.rva >= sections_end &&
        std::uint64_t{cert.rva} + cert.size <= file.size()) {
      const auto from = static_cast<std::ptrdiff_t>(cert.rva - sections_end);
      tail.erase(tail.begin() + from, tail.begin() + from + cert.size);
      if (cert.rva < symbols) symbols -= cert.size;
    }
  }

  Placed placed;
  std::vector<std::uint8_t>& out = placed.file;
  // When replacing, the old section's bytes from raw_offset to sections_end are dropped; the
  // checks made it the last data in the file. When appending, everything up to sections_end is
  // kept.
  const std::uint64_t kept = replace ? raw_offset : sections_end;
  out.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(kept));
  // This pads with zeros up to the aligned offset. When replacing, kept already equals raw_offset,
  // so nothing changes.
  out.resize(static_cast<std::size_t>(raw_offset), 0);
  out.insert(out.end(), data->begin(), data->end());
  out.resize(static_cast<std::size_t>(raw_offset + raw_size), 0);
  out.insert(out.end(), tail.begin(), tail.end());

  const std::size_t header = h.section_table_offset + index * kSectionHeaderSize;
  if (!replace) {
    std::array<char, 8> stored{};
    // The name is cut to 8 bytes and zero-padded.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 8), stored.begin());
    std::memcpy(&out[header], stored.data(), 8);
    // Section header fields used: +8 VirtualSize, +12 VirtualAddress, +16 SizeOfRawData, +20
    // PointerToRawData, +36 Characteristics. NumberOfSections is at pe_offset + 6.
    put_u32(out, header + 36, characteristics);
    put_u16(out, h.pe_offset + 6, static_cast<std::uint16_t>(index + 1));
  }
  put_u32(out, header + 8, static_cast<std::uint32_t>(data->size()));
  put_u32(out, header + 12, static_cast<std::uint32_t>(rva));
  put_u32(out, header + 16, static_cast<std::uint32_t>(raw_size));
  put_u32(out, header + 20, static_cast<std::uint32_t>(raw_offset));

  // SizeOfImage is recomputed from the new section and every other section. The replaced one is
  // skipped so its old extent does not count.
  std::uint64_t size_of_image =
      std::max(image_end, align_up(h.size_of_headers, h.section_alignment));
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (i == index) continue;
    const Section& s = sections[i];
    size_of_image =
        std::max(size_of_image, align_up(s.virtual_address + section_span(s), h.section_alignment));
  }
  if (size_of_image > 0xFFFFFFFFu) return Error::kTooLong;
  if (moves_symbols) {
    // The symbol table keeps its distance past the data end. For example, sections_end 0x800,
    // symbols 0x900 and a new data end of 0xA00 give 0xB00.
    const std::uint64_t moved = symbols - sections_end + raw_offset + raw_size;
    if (moved > 0xFFFFFFFFu) return Error::kTooLong;
    put_u32(out, symbols_field, static_cast<std::uint32_t>(moved));
  }
  put_u32(out, h.optional_header_offset + 56, static_cast<std::uint32_t>(size_of_image));
  // The certificate entry is zeroed whenever it exists, whether or not a certificate was found in
  // the tail.
  if (has_certificate) {
    const std::size_t cert = h.data_directory_offset + 8 * kCertificateDirectoryIndex;
    put_u32(out, cert, 0);
    put_u32(out, cert + 4, 0);
  }
  placed.rva = static_cast<std::uint32_t>(rva);
  placed.size = static_cast<std::uint32_t>(data->size());
  return placed;
}

void set_checksum(std::vector<std::uint8_t>& file, std::uint32_t checksum_offset) {
  // The sum is computed with the field's current bytes skipped, so their old value does not
  // matter.
  put_u32(file, checksum_offset, pe_checksum(file, checksum_offset));
}

}  // namespace

// The file is summed as little-endian 16-bit words, folding the carry after each one, and the two
// words of the checksum field are skipped. An odd last byte counts as a low byte. The file length
// is then added; for example, bytes 01 00 02 00 with the field elsewhere give 3 + 4 = 7.
std::uint32_t pe_checksum(std::span<const std::uint8_t> file, std::uint32_t checksum_offset) {
  std::uint64_t sum = 0;
  for (std::size_t at = 0; at < file.size(); at += 2) {
    if (at == checksum_offset || at == std::size_t{checksum_offset} + 2) continue;
    std::uint32_t word = file[at];
    if (at + 1 < file.size()) word |= std::uint32_t{file[at + 1]} << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + file.size());
}

Result<std::vector<std::uint8_t>> build_resource_section(std::span<const Resource> resources,
                                                         std::uint32_t rva) {
  const std::vector<TypeGroup> types = group(resources);
  const auto too_many = [](std::size_t n) { return n > 0xFFFF; };
  if (too_many(types.size())) return Error::kTooLong;

  // Where everything goes: the directories (root, types, names), the data
  // entries, the name strings, then the data.
  std::uint64_t size = kDirectoryHeaderSize + kDirectoryEntrySize * types.size();
  std::size_t name_directories = 0;
  std::size_t leaves = 0;
  std::uint64_t strings = 0;
  // A name string is a 16-bit length followed by UTF-16 units; numeric ids need no string.
  const auto string_size = [](const ResourceId& id) -> std::uint64_t {
    return id.is_number() ? 0 : 2 + 2 * std::uint64_t{id.name().size()};
  };
  for (const TypeGroup& t : types) {
    if (too_many(t.names.size())) return Error::kTooLong;
    size += kDirectoryHeaderSize + kDirectoryEntrySize * t.names.size();
    strings += string_size(*t.type);
    for (const NameGroup& n : t.names) {
      // Name lengths must fit the 16-bit length prefix.
      if (too_many(n.languages.size()) || n.name->name().size() > 0xFFFF) return Error::kTooLong;
      size += kDirectoryHeaderSize + kDirectoryEntrySize * n.languages.size();
      strings += string_size(*n.name);
      ++name_directories;
      leaves += n.languages.size();
    }
    if (t.type->name().size() > 0xFFFF) return Error::kTooLong;
  }
  // The data entries begin where the last directory ends.
  const std::uint64_t data_entries = size;
  const std::uint64_t string_area = data_entries + kDataEntrySize * leaves;
  // The data area starts 8-aligned. Each resource's data is padded to 8, so the total is the same
  // whatever order the data is written in.
  std::uint64_t data_area = align_up(string_area + strings, 8);
  std::uint64_t total = data_area;
  for (const Resource& r : resources) total = align_up(total + r.data.size(), 8);
  if (std::uint64_t{rva} + total > 0xFFFFFFFFu) return Error::kTooLong;

  // The buffer is zero-filled, so padding and the entry fields not written below are zero.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(total), 0);
  std::size_t next_directory = kDirectoryHeaderSize + kDirectoryEntrySize * types.size();
  std::size_t next_leaf = static_cast<std::size_t>(data_entries);
  std::size_t next_string = static_cast<std::size_t>(string_area);
  std::size_t next_data = static_cast<std::size_t>(data_area);

  // The id field of an entry: the number, or the offset of the name string.
  const auto id_field = [&](const ResourceId& id) -> std::uint32_t {
    if (id.is_number()) return id.value();
    const std::size_t at = next_string;
    put_u16(out, at, static_cast<std::uint16_t>(id.name().size()));
    for (std::size_t i = 0; i < id.name().size(); ++i) put_u16(out, at + 2 + 2 * i, id.name()[i]);
    next_string += 2 + 2 * id.name().size();
    // The high bit marks an offset to a name string, counted from the section start.
    return kHighBit | static_cast<std::uint32_t>(at);
  };
  // Named-entry and id-entry counts go at +12 and +14. The names come first, matching id_less
  // order.
  const auto header = [&](std::size_t at, auto items, auto id_of) {
    std::uint16_t named = 0;
    for (const auto& item : items) named += id_of(item).is_number() ? 0 : 1;
    put_u16(out, at + 12, named);
    put_u16(out, at + 14, static_cast<std::uint16_t>(items.size() - named));
  };

  header(0, std::span(types), [](const TypeGroup& t) -> const ResourceId& { return *t.type; });
  for (std::size_t ti = 0; ti < types.size(); ++ti) {
    const TypeGroup& t = types[ti];
    const std::size_t type_entry = kDirectoryHeaderSize + kDirectoryEntrySize * ti;
    const std::size_t type_dir = next_directory;
    next_directory += kDirectoryHeaderSize + kDirectoryEntrySize * t.names.size();
    put_u32(out, type_entry, id_field(*t.type));
    // The high bit in the second field marks a subdirectory.
    put_u32(out, type_entry + 4, kHighBit | static_cast<std::uint32_t>(type_dir));
    header(type_dir, std::span(t.names),
           [](const NameGroup& n) -> const ResourceId& { return *n.name; });
    for (std::size_t ni = 0; ni < t.names.size(); ++ni) {
      const NameGroup& n = t.names[ni];
      const std::size_t name_entry = type_dir + kDirectoryHeaderSize + kDirectoryEntrySize * ni;
      const std::size_t name_dir = next_directory;
      next_directory += kDirectoryHeaderSize + kDirectoryEntrySize * n.languages.size();
      put_u32(out, name_entry, id_field(*n.name));
      put_u32(out, name_entry + 4, kHighBit | static_cast<std::uint32_t>(name_dir));
      // Languages are always numbers, so language directories hold only id entries.
      put_u16(out, name_dir + 14, static_cast<std::uint16_t>(n.languages.size()));
      for (std::size_t li = 0; li < n.languages.size(); ++li) {
        const Resource& r = *n.languages[li];
        const std::size_t language_entry =
            name_dir + kDirectoryHeaderSize + kDirectoryEntrySize * li;
        put_u32(out, language_entry, r.language);
        // Without the high bit, the entry points to a data entry. That entry's first field is an
        // RVA (rva + next_data), unlike the section-relative offsets elsewhere.
        put_u32(out, language_entry + 4, static_cast<std::uint32_t>(next_leaf));
        put_u32(out, next_leaf, rva + static_cast<std::uint32_t>(next_data));
        put_u32(out, next_leaf + 4, static_cast<std::uint32_t>(r.data.size()));
        put_u32(out, next_leaf + 8, r.code_page);
        next_leaf += kDataEntrySize;
        std::copy(r.data.begin(), r.data.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(next_data));
        next_data = static_cast<std::size_t>(align_up(next_data + r.data.size(), 8));
      }
    }
  }
  return out;
}

Result<ResourceUpdater> ResourceUpdater::begin(std::vector<std::uint8_t> file, bool keep_existing) {
  // The parsed image is confined to the block below, which ends before `file` is moved into the
  // updater.
  ResourceUpdater updater;
  {
    const auto image = Image::parse(file);
    if (!image) return image.error();
    if (const Error e = check_rewritable(*image); e != Error::kNone) return e;
    if (keep_existing) {
      const auto table = ResourceTable::read(*image);
      // A file with no resources starts with an empty list; any other read error ends begin.
      if (!table && table.error() != Error::kNoResources) return table.error();
      if (table) {
        for (const Entry& e : table->entries()) {
          // A tree that names one resource twice keeps the one a lookup finds.
          const bool seen = std::any_of(updater.resources_.begin(), updater.resources_.end(),
                                        [&](const Resource& r) {
                                          return r.language == e.language &&
                                                 same_id(r.type, e.type) && same_id(r.name, e.name);
                                        });
          if (seen) continue;
          updater.resources_.push_back(
              {e.type, e.name, e.language, e.code_page, {e.data.begin(), e.data.end()}});
        }
      }
    }
  }
  updater.file_ = std::move(file);
  return updater;
}

void ResourceUpdater::update(const ResourceId& type, const ResourceId& name, std::uint16_t language,
                             std::span<const std::uint8_t> data) {
  // The lookup uses matches(), not same_id. Empty data removes the match; a changed resource keeps
  // its code page, and a new one gets code page 0.
  const auto found = std::find_if(resources_.begin(), resources_.end(), [&](const Resource& r) {
    return r.language == language && r.type.matches(type) && r.name.matches(name);
  });
  if (data.empty()) {
    if (found != resources_.end()) resources_.erase(found);
  } else if (found != resources_.end()) {
    found->data.assign(data.begin(), data.end());
  } else {
    resources_.push_back({type, name, language, 0, {data.begin(), data.end()}});
  }
}

// commit re-parses file_ each time and changes nothing in the updater, so it can be called more
// than once.
Result<std::vector<std::uint8_t>> ResourceUpdater::commit() const {
  const auto image = Image::parse(file_);
  if (!image) return image.error();
  auto placed = place_section(
      *image, replaceable_resource_section(*image), ".rsrc", kResourceSectionCharacteristics,
      [this](std::uint32_t rva) { return build_resource_section(resources_, rva); });
  if (!placed) return placed.error();
  // The resource directory entry gets the new section's RVA and size. The checksum comes last
  // because it covers every other byte.
  const std::size_t directory =
      image->headers().data_directory_offset + 8 * kResourceDirectoryIndex;
  put_u32(placed->file, directory, placed->rva);
  put_u32(placed->file, directory + 4, placed->size);
  set_checksum(placed->file, image->headers().checksum_offset);
  return std::move(placed->file);
}

// The data is placed as a new section after all others, and the checksum is refreshed. No data
// directory entry is set.
Result<std::vector<std::uint8_t>> append_section(std::span<const std::uint8_t> file,
                                                 std::string_view name,
                                                 std::span<const std::uint8_t> data,
                                                 std::uint32_t characteristics) {
  const auto image = Image::parse(file);
  if (!image) return image.error();
  if (const Error e = check_rewritable(*image); e != Error::kNone) return e;
  // The given bytes are used as they are; the RVA is ignored.
  auto placed = place_section(*image, std::nullopt, name, characteristics, [&](std::uint32_t) {
    return Result<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(data.begin(), data.end()));
  });
  if (!placed) return placed.error();
  set_checksum(placed->file, image->headers().checksum_offset);
  return std::move(placed->file);
}

// Only headers (0x200 bytes) and no sections: SizeOfImage covers just the headers' page.
std::vector<std::uint8_t> empty_pe32_image() {
  constexpr std::size_t kPe = 0x40;
  constexpr std::size_t kOptional = kPe + 4 + 20;
  // The optional header size is the 96 fixed PE32 bytes plus 16 data directories of 8 bytes each,
  // 224 in all.
  constexpr std::uint16_t kOptionalSize = 96 + 16 * 8;
  constexpr std::uint32_t kHeadersSize = 0x200;
  std::vector<std::uint8_t> f(kHeadersSize, 0);
  f[0] = 'M';
  f[1] = 'Z';
  put_u32(f, 0x3C, kPe);
  f[kPe] = 'P';
  f[kPe + 1] = 'E';
  put_u16(f, kPe + 4, 0x14C);  // i386
  put_u16(f, kPe + 4 + 16, kOptionalSize);
  put_u16(f, kPe + 4 + 18, 0x2102);  // an executable image, 32-bit, a DLL
  put_u16(f, kOptional, kMagicPe32);
  put_u32(f, kOptional + 28, 0x10000000);  // ImageBase
  put_u32(f, kOptional + 32, 0x1000);      // SectionAlignment
  put_u32(f, kOptional + 36, 0x200);       // FileAlignment
  put_u16(f, kOptional + 40, 4);           // operating system version 4.0
  put_u16(f, kOptional + 48, 4);           // subsystem version 4.0
  put_u32(f, kOptional + 56, 0x1000);      // SizeOfImage: the headers' page
  put_u32(f, kOptional + 60, kHeadersSize);
  put_u16(f, kOptional + 68, 2);         // the GUI subsystem
  put_u32(f, kOptional + 72, 0x100000);  // stack reserve and commit
  put_u32(f, kOptional + 76, 0x1000);
  put_u32(f, kOptional + 80, 0x100000);  // heap reserve and commit
  put_u32(f, kOptional + 84, 0x1000);
  put_u32(f, kOptional + 92, 16);  // data directories
  // The PE32 checksum field is at offset 64 of the optional header.
  set_checksum(f, kOptional + 64);
  return f;
}

}  // namespace peres
