// The resource updater: new file bytes from old ones, checked with our reader
// and, where python3 has pefile, with that independent one; and the file
// layer that puts them in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <tuple>

#include "platform/peres/bytes.h"
#include "platform/peres/peres.h"
#include "platform/peres/tests/fixture.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace peres {
namespace {

using testing::kModules;
using testing::ModuleFile;
using Bytes = std::vector<std::uint8_t>;

// A resource as both readers can describe it.
struct Leaf {
  // Type and name as ResourceId::to_string gives them: a numeric id as its decimal digits, such as
  // 6 for string tables, and a name as it is stored.
  std::string type;
  std::string name;
  std::uint16_t language = 0;
  // The expectations are built with leaf(), which sets this to 0. So every comparison requires
  // that the fixtures and the written files carry code page 0 throughout.
  std::uint32_t code_page = 0;
  Bytes data;

  // Identifies a resource by type, name and language. Code page and data are left out, so sorting
  // and replacing in expect() go by identity alone.
  auto key() const { return std::tie(type, name, language); }
  // Equality compares every field, data and code page included, unlike key().
  bool operator==(const Leaf&) const = default;
  bool operator<(const Leaf& other) const { return key() < other.key(); }
};

// Two lowercase hex digits per byte, so {0x0A, 0xFF} gives "0aff". The digits buffer holds two
// digits and snprintf's terminator.
std::string hex(const Bytes& data) {
  std::string out;
  char digits[3];
  for (const std::uint8_t b : data) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

// One tab-separated line per resource, in the same form as the lines of pefile's output it is
// compared with.
std::string line(const Leaf& l) {
  return l.type + "\t" + l.name + "\t" + std::to_string(l.language) + "\t" +
         std::to_string(l.code_page) + "\t" + hex(l.data);
}

// Every resource of `file` as our reader sees it, sorted.
std::vector<Leaf> leaves(const Bytes& file) {
  const auto module = Module::load(file);
  // A load failure is recorded but does not end the test. The empty list returned then makes the
  // caller's own comparison fail with a visible difference.
  EXPECT_TRUE(module) << error_text(module.error());
  std::vector<Leaf> out;
  if (!module) return out;
  for (const Entry& e : module->resources().entries()) {
    out.push_back({e.type.to_string(), e.name.to_string(), e.language, e.code_page,
                   Bytes(e.data.begin(), e.data.end())});
  }
  // Sorted by key, so the order in which the reader walks the tree does not matter.
  std::sort(out.begin(), out.end());
  return out;
}

Leaf leaf(const char* type, const char* name, std::uint16_t language, Bytes data) {
  return {type, name, language, 0, std::move(data)};
}

// `before` with `changed` put in (replacing the leaf of the same key) and the
// keys of `removed` taken out.
std::vector<Leaf> expect(std::vector<Leaf> before, const std::vector<Leaf>& changed,
                         const std::vector<Leaf>& removed = {}) {
  // Removes every leaf with the same key as `l` from `before`. `before` is a copy taken by value,
  // so the caller's vector is left as it was.
  const auto drop = [&before](const Leaf& l) {
    std::erase_if(before, [&l](const Leaf& b) { return b.key() == l.key(); });
  };
  for (const Leaf& l : removed) drop(l);
  // Dropping first makes a changed leaf with an existing key a replacement, and one with a new key
  // an addition.
  for (const Leaf& l : changed) {
    drop(l);
    before.push_back(l);
  }
  std::sort(before.begin(), before.end());
  return before;
}

Bytes hello_block() {
  std::array<std::u16string, 16> strings;
  // string_index_of(100) is 4, since 100 = 6 × 16 + 4, in block 7. That is why the tests store
  // this block under name 7.
  strings[string_index_of(100)] = u"Hello";
  // Encoding fails with kTooLong only when a string passes 0xFFFF units, and "Hello" has five.
  return *encode_string_block(strings);
}

// The first python3 that can import pefile, or "" when there is none.
const std::string& pefile_python() {
  // Probed once and kept in a function-local static. PERES_PYTHONS is a build-time list of
  // interpreters separated by ';'. They are tried in order, and the first for which `import
  // pefile` exits 0 is chosen.
  static const std::string found = [] {
    std::stringstream candidates(PERES_PYTHONS);
    std::string candidate;
    while (std::getline(candidates, candidate, ';')) {
      // Empty entries, such as one after a trailing ';', are skipped rather than run.
      if (!candidate.empty() &&
          testsupport::run_process({candidate, "-c", "import pefile"}).exit_code == 0)
        return candidate;
    }
    return std::string();
  }();
  return found;
}

// Skips the rest of the test when no interpreter has pefile. Tests therefore call it only after
// their own reader's checks have run, so those checks always count.
#define PERES_NEED_PEFILE()                                                             \
  if (pefile_python().empty())                                                          \
  GTEST_SKIP() << "our reader agreed; the independent check needs python3 with pefile " \
                  "(scripts/setup test installs python3-pefile)"

// What pefile reads from `file`: its output lines.
std::vector<std::string> pefile_lines(const Bytes& file) {
  testsupport::ScratchDir dir;
  // The script reads a file, so the bytes are written to a scratch directory that is removed when
  // this function returns.
  testsupport::write_file(dir / "module.dll", file);
  const auto run = testsupport::run_process({pefile_python(),
                                             TW_SOURCE_DIR "/platform/peres/tests/pefile_dump.py",
                                             (dir / "module.dll").string()});
  // A failing run is recorded, but whatever lines it printed are still returned and compared.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines;
  std::stringstream out(run.out);
  for (std::string l; std::getline(out, l);) lines.push_back(l);
  return lines;
}

// pefile sees exactly `expected`, and the checksum it computes is the stored one.
void check_with_pefile(const Bytes& file, const std::vector<Leaf>& expected) {
  std::vector<std::string> seen;
  for (const std::string& l : pefile_lines(file)) {
    // The "checksum stored computed" line is checked apart from the rest, "section" lines are
    // skipped, and every other line must be a resource.
    if (l.rfind("checksum ", 0) == 0) {
      unsigned stored = 0, computed = 1;
      // ASSERT returns only from this function. A checksum line that cannot be read ends the
      // pefile check, and the test records the failure.
      ASSERT_EQ(std::sscanf(l.c_str(), "checksum %u %u", &stored, &computed), 2) << l;
      EXPECT_EQ(stored, computed);
    } else if (l.rfind("section ", 0) != 0) {
      seen.push_back(l);
    }
  }
  // Both sides are sorted, so pefile may walk the tree in any order.
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> wanted;
  for (const Leaf& l : expected) wanted.push_back(line(l));
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(seen, wanted);
}

// Runs begin, the given changes and commit on `file`. With keep false the existing resources are
// dropped, as the fresh case below shows. A failure is recorded and an empty vector returned,
// which then makes the later parse or comparison fail.
Bytes commit(const Bytes& file, bool keep, const std::function<void(ResourceUpdater&)>& change) {
  auto updater = ResourceUpdater::begin(file, keep);
  EXPECT_TRUE(updater) << error_text(updater.error());
  if (!updater) return {};
  change(*updater);
  auto out = updater->commit();
  EXPECT_TRUE(out) << error_text(out.error());
  return out ? std::move(*out) : Bytes{};
}

// The headers agree with the sections: checksum, SizeOfImage, raw sizes.
void check_headers(const Bytes& file) {
  // The stored checksum must equal pe_checksum over the file. Every section's raw offset and size
  // must be a multiple of FileAlignment. SizeOfImage must be the furthest section end rounded up
  // to SectionAlignment.
  const auto image = Image::parse(file);
  ASSERT_TRUE(image);
  const Headers& h = image->headers();
  EXPECT_EQ(detail::u32_at(file, h.checksum_offset), pe_checksum(file, h.checksum_offset));
  std::uint64_t end = h.size_of_headers;
  for (const Section& s : image->sections()) {
    EXPECT_EQ(s.raw_size % h.file_alignment, 0u);
    EXPECT_EQ(s.raw_offset % h.file_alignment, 0u);
    // A section reaches as far as the larger of its virtual and raw sizes from its virtual
    // address.
    end = std::max<std::uint64_t>(end, s.virtual_address + std::max(s.virtual_size, s.raw_size));
  }
  const std::uint64_t a = h.section_alignment;
  // Rounds up to the alignment: an end of 0x3400 with alignment 0x1000 gives 0x4000.
  EXPECT_EQ(h.size_of_image, (end + a - 1) / a * a);
}

// The bytes from the COFF symbol table the linker left after the sections on.
Bytes symbols(const Bytes& file) {
  // The COFF header follows the 4-byte PE signature, and its symbol table pointer is 8 bytes into
  // it, hence pe_offset + 12. Zero means no table; otherwise everything from there to the end of
  // the file is taken.
  const std::uint32_t at = detail::u32_at(file, Image::parse(file)->headers().pe_offset + 12);
  return at == 0 ? Bytes{} : Bytes(file.begin() + at, file.end());
}

std::string section_name(const Section& s) {
  // Names take 8 bytes, padded with zeros and unterminated when all 8 are used, so strnlen stops
  // at 8.
  return std::string(s.name.data(), strnlen(s.name.data(), 8));
}

// One instance per fixture module. Each test starts from the file's bytes and our reader's view of
// them, which must list at least one resource.
class UpdateModuleTest : public ::testing::TestWithParam<ModuleFile> {
 protected:
  void SetUp() override {
    PERES_NEED_MODULE(GetParam());
    file_ = testing::read_file(GetParam().path);
    before_ = leaves(file_);
    ASSERT_FALSE(before_.empty());
  }
  Bytes file_;
  std::vector<Leaf> before_;
};

// Block 7 in the neutral language is replaced with hello_block, and all other entries must stay as
// they were.
TEST_P(UpdateModuleTest, StringBlockWrittenOverTheLastSectionEveryOtherEntryKept) {
  const Bytes out = commit(file_, true, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeString), ResourceId::number(7), kLanguageNeutral,
             hello_block());
  });
  const auto module = Module::load(out);
  ASSERT_TRUE(module);
  // String 100 comes from the new block; string 0 lies in block 1, which must be untouched.
  EXPECT_EQ(module->string(100), u"Hello");
  EXPECT_EQ(module->string(0), u"zero");
  const auto expected = expect(before_, {leaf("6", "7", 0, hello_block())});
  EXPECT_EQ(leaves(out), expected);
  // .rsrc is the linker's last section: rewritten where it was.
  const auto old_image = Image::parse(file_);
  // The same section count and the same resource directory RVA show that the section was written
  // where it was and not moved.
  EXPECT_EQ(module->image().sections().size(), old_image->sections().size());
  EXPECT_EQ(module->image().directory(kResourceDirectoryIndex).rva,
            old_image->directory(kResourceDirectoryIndex).rva);
  check_headers(out);
  PERES_NEED_PEFILE();
  check_with_pefile(out, expected);
}

// Each case starts again from the original file, and the result must differ from before_ only by
// the case's changed and removed leaves.
TEST_P(UpdateModuleTest, ChangesToTheSet) {
  const auto type_string = ResourceId::number(kTypeString);
  const Bytes raw = {1, 2, 3};
  const Bytes big(10000, 0x5A);
  // The fixtures carry a COFF symbol table after their sections. Every case checks that those
  // bytes are still the tail of the file after the rewrite.
  ASSERT_FALSE(symbols(file_).empty());
  struct Case {
    const char* what;
    std::function<void(ResourceUpdater&)> change;
    std::vector<Leaf> changed;
    std::vector<Leaf> removed;
  };
  const Case cases[] = {
      {"delete one language of a block",
       [&](ResourceUpdater& u) { u.update(type_string, ResourceId::number(13), 1031, {}); },
       {},
       {leaf("6", "13", 1031, {})}},
      {"delete what is not there",
       [&](ResourceUpdater& u) { u.update(type_string, ResourceId::number(99), 0, {}); },
       {},
       {}},
      {"a name matches in either case; the stored one stays",
       [&](ResourceUpdater& u) {
         // "toolbar" finds the existing bitmap named TOOLBAR. The stored spelling is kept, so the
         // expected leaf is TOOLBAR.
         u.update(ResourceId::number(kTypeBitmap), ResourceId::parse("toolbar"), 0, raw);
       },
       {leaf("2", "TOOLBAR", 0, raw)},
       {}},
      {"new named type and name, another language",
       [&](ResourceUpdater& u) {
         u.update(ResourceId::parse("MINE"), ResourceId::parse("data"), 0x409, raw);
         u.update(type_string, ResourceId::number(7), 0x409, hello_block());
       },
       {leaf("MINE", "data", 0x409, raw), leaf("6", "7", 0x409, hello_block())},
       {}},
      {"the section grows",
       [&](ResourceUpdater& u) {
         // A 10000-byte entry makes the resource section grow, so the raw sizes, SizeOfImage and
         // checksum must follow.
         u.update(ResourceId::number(kTypeRcData), ResourceId::number(20), 0, big);
       },
       {leaf("10", "20", 0, big)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes out = commit(file_, true, c.change);
    EXPECT_EQ(leaves(out), expect(before_, c.changed, c.removed));
    check_headers(out);
    EXPECT_EQ(symbols(out), symbols(file_));
  }

  // Without the existing resources only the new ones are left.
  const Bytes fresh = commit(file_, false, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeString), ResourceId::number(7), 0, hello_block());
  });
  EXPECT_EQ(leaves(fresh), std::vector<Leaf>{leaf("6", "7", 0, hello_block())});
}

// Appending .extra after the resource section means the resources are no longer last. The updater
// must then add a new .rsrc section at the end and leave .extra where it was, byte for byte.
TEST_P(UpdateModuleTest, ResourceSectionNotLastMovesToANewLastSection) {
  const Bytes extra(1000, 0xAB);
  const auto with_extra = append_section(file_, ".extra", extra, 0x40000040);
  ASSERT_TRUE(with_extra) << error_text(with_extra.error());
  const auto old_image = Image::parse(*with_extra);
  const Section old_last = old_image->sections().back();

  const Bytes out = commit(*with_extra, true, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeString), ResourceId::number(7), 0, hello_block());
  });
  const auto module = Module::load(out);
  ASSERT_TRUE(module);
  const auto sections = module->image().sections();
  ASSERT_EQ(sections.size(), old_image->sections().size() + 1);
  EXPECT_EQ(section_name(sections.back()), ".rsrc");
  EXPECT_EQ(module->image().directory(kResourceDirectoryIndex).rva,
            sections.back().virtual_address);
  // The new section starts at or after the end of the old last section's virtual range, so the
  // address ranges do not overlap.
  EXPECT_GE(sections.back().virtual_address, old_last.virtual_address + old_last.virtual_size);
  // The section after the old resources is where it was, as it was.
  const Section& kept = sections[sections.size() - 2];
  EXPECT_EQ(section_name(kept), ".extra");
  EXPECT_EQ(kept.raw_offset, old_last.raw_offset);
  EXPECT_TRUE(std::equal(extra.begin(), extra.end(), out.begin() + kept.raw_offset));
  EXPECT_EQ(module->string(100), u"Hello");
  const auto expected = expect(before_, {leaf("6", "7", 0, hello_block())});
  EXPECT_EQ(leaves(out), expected);
  check_headers(out);
  PERES_NEED_PEFILE();
  check_with_pefile(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Modules, UpdateModuleTest, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.label); });

// The first commit adds .rsrc as the one section. The second finds it last and rewrites it in
// place, so both files have one section.
TEST(PeresUpdate, FileWithoutResourcesGetsASectionThenKeepsIt) {
  const Bytes empty = empty_pe32_image();
  const auto module = Module::load(empty);
  ASSERT_TRUE(module);
  EXPECT_TRUE(module->resources().entries().empty());
  check_headers(empty);

  const Bytes once = commit(empty, true, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeString), ResourceId::number(7), 0, hello_block());
  });
  const Bytes twice = commit(once, true, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeRcData), ResourceId::number(1), 0, Bytes{9});
  });
  for (const Bytes* file : {&once, &twice}) {
    const auto image = Image::parse(*file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->sections().size(), 1u);  // the second commit rewrote it in place
    EXPECT_EQ(section_name(image->sections()[0]), ".rsrc");
    check_headers(*file);
  }
  const auto expected =
      std::vector<Leaf>{leaf("10", "1", 0, Bytes{9}), leaf("6", "7", 0, hello_block())};
  EXPECT_EQ(leaves(twice), expected);
  PERES_NEED_PEFILE();
  check_with_pefile(twice, expected);
}

// Four types, four names and three languages are added in mixed order. Each directory must list
// names first, in case-insensitive order (A before b, Yy before zz). Numeric ids follow in
// ascending order: 2 before 10, 1 before 300, and 0, 7, 1033.
TEST(PeresUpdate, DirectoriesSortedNamesFirstThenIds) {
  const Bytes out = commit(empty_pe32_image(), true, [](ResourceUpdater& u) {
    for (const char* type : {"#10", "b", "#2", "A"}) {
      for (const char* name : {"#300", "zz", "#1", "Yy"}) {
        for (const std::uint16_t language : {0x409, 0, 7})
          u.update(ResourceId::parse(type), ResourceId::parse(name), language, Bytes{1});
      }
    }
  });
  const auto module = Module::load(out);
  ASSERT_TRUE(module);
  // The reader lists the tree in file order.
  std::vector<std::string> order;
  for (const Entry& e : module->resources().entries()) {
    order.push_back(e.type.to_string() + "/" + e.name.to_string() + "/" +
                    std::to_string(e.language));
  }
  std::vector<std::string> wanted;
  for (const char* type : {"A", "b", "2", "10"}) {
    for (const char* name : {"Yy", "zz", "1", "300"}) {
      for (const char* language : {"0", "7", "1033"})
        wanted.push_back(std::string(type) + "/" + name + "/" + language);
    }
  }
  EXPECT_EQ(order, wanted);
}

void put32(Bytes& f, std::size_t at, std::uint32_t v) { detail::put_u32(f, at, v); }

// Data directory entries are 8 bytes each, so entry 4, the certificate table, starts 32 bytes in.
// Its first field holds a file offset, here the old end of the file.
TEST(PeresUpdate, CertificateTableIsDroppedOtherTrailingBytesKept) {
  // An image with a certificate table after its sections, then more bytes.
  Bytes file = empty_pe32_image();
  const auto h = Image::parse(file)->headers();
  const Bytes certificate(24, 0xCE);
  const Bytes trailing = {'t', 'a', 'i', 'l'};
  const std::uint32_t at = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), certificate.begin(), certificate.end());
  file.insert(file.end(), trailing.begin(), trailing.end());
  put32(file, h.data_directory_offset + 8 * 4, at);
  put32(file, h.data_directory_offset + 8 * 4 + 4, 24);

  const Bytes out = commit(file, true, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeRcData), ResourceId::number(1), 0, Bytes{1});
  });
  const auto image = Image::parse(out);
  ASSERT_TRUE(image);
  // After the commit the entry is zero, the certificate bytes appear nowhere in the file, and the
  // four trailing bytes still end it.
  EXPECT_EQ(image->directory(4).rva, 0u);
  EXPECT_EQ(image->directory(4).size, 0u);
  EXPECT_EQ(std::search(out.begin(), out.end(), certificate.begin(), certificate.end()), out.end());
  EXPECT_TRUE(std::equal(trailing.rbegin(), trailing.rend(), out.rbegin()));
  check_headers(out);
}

TEST(PeresUpdate, RefusedFiles) {
  const Bytes empty = empty_pe32_image();
  const auto h = Image::parse(empty)->headers();
  Bytes truncated_fixture;
  // Built only when fixture modules exist; otherwise the vector stays empty and its case is
  // skipped in the loop.
  if (!std::string(kModules[0].path).empty()) {
    truncated_fixture = testing::read_file(kModules[0].path);
    // Cut 10 bytes into the last section's raw data.
    truncated_fixture.resize(Image::parse(truncated_fixture)->sections().back().raw_offset + 10);
  }
  // Headers that end where the section table does: no room for one more.
  Bytes full = empty;
  // Offset 60 of the PE32 optional header is SizeOfHeaders.
  put32(full, h.optional_header_offset + 60, h.section_table_offset);
  // Something sits where the next section header would go.
  Bytes occupied = empty;
  // The empty image has no sections, so the table's first slot is where the new header would go.
  // One nonzero byte there is enough to refuse it.
  occupied[h.section_table_offset + 3] = 1;
  Bytes unaligned = empty;
  // Offset 36 of the PE32 optional header is FileAlignment. 0x300 is not a power of two, and
  // 0x80000000 is one but above 64 KiB.
  put32(unaligned, h.optional_header_offset + 36, 0x300);
  Bytes huge_alignment = empty;
  put32(huge_alignment, h.optional_header_offset + 36, 0x80000000u);
  // A resource section whose data starts inside the headers is not written
  // over, and leaves no room for a new one.
  Bytes overlapping = commit(empty, true, [](ResourceUpdater& u) {
    u.update(ResourceId::number(kTypeRcData), ResourceId::number(1), 0, Bytes{1});
  });
  // Offset 20 of the first section header is its raw data pointer, moved here to 8, inside the
  // headers.
  put32(overlapping, h.section_table_offset + 20, 8);
  Bytes few_directories = empty;
  // The count of data directory entries sits just before them. Two entries leave out index 2, the
  // resource directory.
  put32(few_directories, h.data_directory_offset - 4, 2);

  struct Case {
    const char* what;
    Bytes file;
    Error at_begin;   // kNone: begin succeeds
    Error at_commit;  // when begin succeeds
  };
  const Case cases[] = {
      {"not PE", {'h', 'e', 'l', 'l', 'o'}, Error::kNotPe, Error::kNone},
      {"cut in the headers", Bytes(empty.begin(), empty.begin() + 200), Error::kTruncated,
       Error::kNone},
      {"cut in a section", truncated_fixture, Error::kTruncated, Error::kNone},
      {"no room for a section header", full, Error::kNone, Error::kNoRoom},
      {"the next section header's place in use", occupied, Error::kNone, Error::kNoRoom},
      {"resource data inside the headers", overlapping, Error::kNone, Error::kNoRoom},
      {"file alignment not a power of two", unaligned, Error::kBadHeader, Error::kNone},
      {"file alignment above 64 KiB", huge_alignment, Error::kBadHeader, Error::kNone},
      {"no resource directory entry", few_directories, Error::kUnsupported, Error::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only truncated_fixture can be empty, when no fixture modules were built.
    if (c.file.empty()) continue;  // the fixture could not be built
    auto updater = ResourceUpdater::begin(c.file, true);
    if (c.at_begin != Error::kNone) {
      EXPECT_EQ(updater.error(), c.at_begin);
      continue;
    }
    ASSERT_TRUE(updater);
    updater->update(ResourceId::number(kTypeRcData), ResourceId::number(1), 0, Bytes{1});
    EXPECT_EQ(updater->commit().error(), c.at_commit);
  }
}

// The file layer: the old file or the new one, never anything between.
class UpdateFileTest : public ::testing::Test {
 protected:
  // Each test starts with module.dll holding old_ in mode 0640, and an updater holding one string
  // block that is not yet committed.
  void SetUp() override {
    path_ = dir_ / "module.dll";
    testsupport::write_file(path_, old_);
    // A mode other than the usual default lets the test see that commit_to_file gives the new file
    // the old one's mode.
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    auto updater = ResourceUpdater::begin(old_, true);
    ASSERT_TRUE(updater);
    updater->update(ResourceId::number(kTypeString), ResourceId::number(7), 0, hello_block());
    // ResourceUpdater comes only from begin, so the fixture holds it in an optional filled here.
    updater_ = std::move(*updater);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  Bytes on_disk() const {
    const auto bytes = testsupport::read_file(path_);
    return Bytes(bytes.begin(), bytes.end());
  }

  testsupport::ScratchDir dir_;
  std::filesystem::path path_;
  Bytes old_ = empty_pe32_image();
  std::optional<ResourceUpdater> updater_;
};

TEST_F(UpdateFileTest, CommitReplacesTheFileKeepingItsMode) {
  const auto status = commit_to_file(*updater_, path_);
  ASSERT_TRUE(status.ok()) << status.text();
  // commit can be called again after commit_to_file, and the bytes it gives are those written to
  // disk.
  EXPECT_EQ(on_disk(), *updater_->commit());
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // Only the permission bits are compared, not the file type.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(files(), std::vector<std::string>{"module.dll"});
}

// The hook passed to commit_to_file runs just before the rename, and returning false stops it. The
// child ends with _exit(0) inside the hook, so exit status 0 shows the hook was reached. _exit(1)
// runs only if commit_to_file returned without calling it.
TEST_F(UpdateFileTest, InterruptedOrStoppedBeforeTheRenameLeavesTheOldFile) {
  // A process that dies just before its rename.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    commit_to_file(*updater_, path_, [] {
      ::_exit(0);
      return true;
    });
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(on_disk(), old_);
  // Nothing was left to clean up after the child died, so its new file still sits beside the
  // unchanged old one.
  EXPECT_EQ(files().size(), 2u);  // the abandoned new file beside the old one

  // Stopped: the new file is cleared away and the failure reported.
  std::filesystem::remove_all(dir_.path());
  std::filesystem::create_directory(dir_.path());
  testsupport::write_file(path_, old_);
  const auto stopped = commit_to_file(*updater_, path_, [] { return false; });
  EXPECT_EQ(stopped.error, Error::kIo);
  // A hook returning false yields kIo with ECANCELED, removes the new file and leaves the old one.
  EXPECT_EQ(stopped.system_error, ECANCELED);
  EXPECT_EQ(on_disk(), old_);
  EXPECT_EQ(files(), std::vector<std::string>{"module.dll"});
}

TEST_F(UpdateFileTest, UnwritableDirectoryFailsWithTheOldFileKept) {
  // Root passes directory permission checks, so EACCES could not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  // With 0500 the directory can be read and searched but not written, so no new file can be made
  // beside the module.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
  const auto status = commit_to_file(*updater_, path_);
  ::chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(status.error, Error::kIo);
  EXPECT_EQ(status.system_error, EACCES);
  EXPECT_EQ(on_disk(), old_);
}

}  // namespace
}  // namespace peres
