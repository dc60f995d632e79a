// Damaged modules are refused, and nothing outside the bytes is ever read
// (the ASan build checks the second half: every case runs on an exact-size
// heap copy).
#include <gtest/gtest.h>

#include <functional>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"
#include "platform/peres/tests/fixture.h"

namespace peres {
namespace {

using testing::kModules;
using testing::ModuleFile;

// Writes go through vector::at, so an offset past the file throws std::out_of_range instead of
// writing beyond it. Bytes are stored little-endian.
void put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
  f.at(at) = v & 0xFF;
  f.at(at + 1) = v >> 8;
}
void put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f.at(at + i) = (v >> (8 * i)) & 0xFF;
}

// Where things are in the intact module.
struct Layout {
  Headers headers;
  // Each data directory is 8 bytes, an RVA then a size.
  std::size_t resource_directory_entry;  // file offset of data directory 2
  std::size_t tree;                      // file offset of the root resource directory
  std::size_t first_leaf;                // file offset of the first data entry
  // The file offset of the section table entry whose raw data starts where the tree does. It stays
  // 0 from Layout{} if no section starts there.
  std::size_t rsrc_section_header;
};

// Offsets come from parsing the intact file. The tree's offset is a pointer difference into file,
// and each section header takes 40 bytes.
Layout locate(const std::vector<std::uint8_t>& file) {
  const auto image = Image::parse(file);
  EXPECT_TRUE(image);
  Layout l{};
  l.headers = image->headers();
  l.resource_directory_entry = l.headers.data_directory_offset + 8 * kResourceDirectoryIndex;
  const auto tree = image->from_rva(image->directory(kResourceDirectoryIndex).rva);
  l.tree = static_cast<std::size_t>(tree->data() - file.data());
  for (std::size_t i = 0; i < image->sections().size(); ++i) {
    if (image->sections()[i].raw_offset == l.tree)
      l.rsrc_section_header = l.headers.section_table_offset + 40 * i;
  }
  // Follow the first entry of each level down to its data entry.
  std::size_t dir = l.tree;
  for (int level = 0; level < 3; ++level) {
    // dir + 16 is the first entry after the 16-byte directory header, and + 4 is its target word.
    // Masking the high bit turns a subdirectory pointer into a tree offset. At level 2 the target
    // is already a data entry offset, which the mask leaves unchanged.
    const std::uint32_t target = detail::u32_at(file, dir + 16 + 4);
    dir = l.tree + (target & 0x7FFFFFFF);
  }
  l.first_leaf = dir;
  return l;
}

struct Corruption {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&, const Layout&)> apply;
  Error expected;
};

class CorruptionTest : public ::testing::TestWithParam<ModuleFile> {};

TEST_P(CorruptionTest, DamagedHeadersAndTreesAreRefused) {
  PERES_NEED_MODULE(GetParam());
  const auto intact = testing::read_file(GetParam().path);
  const Layout at = locate(intact);
  // COFF header offsets: pe_offset + 4 skips the signature, + 2 then holds the section count and +
  // 16 the optional header's size. Section header byte 20 is its raw data offset. Root entry 16 is
  // the first name word and 20 its target. 0x80000000 points back at the root, which seen_
  // refuses. 0x10, with no high bit, turns the root's first entry into a data entry.
  const Corruption cases[] = {
      {"no MZ", [](auto& f, auto&) { f[0] = 'X'; }, Error::kNotPe},
      {"e_lfanew past the end", [](auto& f, auto&) { put32(f, 0x3C, 0xFFFFFFF0); }, Error::kNotPe},
      {"no PE signature", [](auto& f, auto& l) { f[l.headers.pe_offset + 2] = 'X'; },
       Error::kNotPe},
      {"unknown optional header magic",
       [](auto& f, auto& l) { put16(f, l.headers.optional_header_offset, 0x107); },
       Error::kUnsupported},
      {"optional header too short for its directories",
       [](auto& f, auto& l) { put16(f, l.headers.pe_offset + 4 + 16, 64); }, Error::kBadHeader},
      {"more sections than the file holds",
       [](auto& f, auto& l) { put16(f, l.headers.pe_offset + 4 + 2, 0xFFFF); }, Error::kTruncated},
      {"resource directory at an RVA no section holds",
       [](auto& f, auto& l) { put32(f, l.resource_directory_entry, 0x7FFF0000); },
       Error::kBadDirectory},
      {"resource section's raw data past the end",
       [](auto& f, auto& l) { put32(f, l.rsrc_section_header + 20, 0x7FFF0000); },
       Error::kBadDirectory},
      {"root directory with more entries than its section",
       [](auto& f, auto& l) { put16(f, l.tree + 14, 0xFFFF); }, Error::kBadDirectory},
      {"subdirectory pointing back at the root",
       [](auto& f, auto& l) { put32(f, l.tree + 16 + 4, 0x80000000); }, Error::kBadDirectory},
      {"subdirectory past the section",
       [](auto& f, auto& l) { put32(f, l.tree + 16 + 4, 0xFFFFFFF0); }, Error::kBadDirectory},
      {"data entry where a directory belongs",
       [](auto& f, auto& l) { put32(f, l.tree + 16 + 4, 0x10); }, Error::kBadDirectory},
      {"name string past the section", [](auto& f, auto& l) { put32(f, l.tree + 16, 0xFFFFFF00); },
       Error::kBadDirectory},
      {"leaf data outside every section",
       [](auto& f, auto& l) { put32(f, l.first_leaf, 0x7FFF0000); }, Error::kBadDirectory},
      {"leaf data running past its section",
       [](auto& f, auto& l) { put32(f, l.first_leaf + 4, 0x7FFFFFFF); }, Error::kBadDirectory},
  };
  for (const Corruption& c : cases) {
    // Every case starts from a fresh copy of the intact bytes, so changes never accumulate.
    std::vector<std::uint8_t> file = intact;
    c.apply(file, at);
    const auto loaded = Module::load(std::move(file));
    EXPECT_EQ(loaded.error(), c.expected) << c.what << ": " << error_text(loaded.error());
  }
}

// needed is the file offset just past the furthest resource data. Every prefix shorter than that
// must fail to load. A longer prefix may still be refused, but if it loads it must list as many
// entries as the intact module.
TEST_P(CorruptionTest, EveryTruncationIsRefusedUntilTheResourcesAreWhole) {
  PERES_NEED_MODULE(GetParam());
  const auto intact = testing::read_file(GetParam().path);
  const auto image = Image::parse(intact);
  ASSERT_TRUE(image);
  // The last byte any resource needs.
  std::size_t needed = 0;
  const auto table = ResourceTable::read(*image);
  ASSERT_TRUE(table);
  for (const Entry& e : table->entries())
    needed = std::max<std::size_t>(needed, e.data.data() + e.data.size() - intact.data());
  for (std::size_t size = 0; size < intact.size(); ++size) {
    std::vector<std::uint8_t> cut(intact.begin(),
                                  intact.begin() + static_cast<std::ptrdiff_t>(size));
    const auto loaded = Module::load(std::move(cut));
    if (size < needed) {
      EXPECT_FALSE(loaded) << size;
    } else if (loaded) {
      EXPECT_EQ(loaded->resources().entries().size(), table->entries().size()) << size;
    }
  }
}

// Zeroing both the RVA and the size of data directory 2 takes the kNoResources path. Module::load
// still succeeds, with an empty table in which string 0 is absent.
TEST_P(CorruptionTest, AModuleWithoutResourcesLoadsAndFindsNothing) {
  PERES_NEED_MODULE(GetParam());
  auto file = testing::read_file(GetParam().path);
  const Layout at = locate(file);
  put32(file, at.resource_directory_entry, 0);
  put32(file, at.resource_directory_entry + 4, 0);
  const auto loaded = Module::load(std::move(file));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->resources().entries().empty());
  EXPECT_FALSE(loaded->string(0));
}

// Test names end in each module's label, PE32 or PE32plus, instead of an index.
INSTANTIATE_TEST_SUITE_P(Peres, CorruptionTest, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace peres
