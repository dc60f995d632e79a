/*
 * Drives a run. read_entries takes CRC-checked blocks from the plain stream and walks the entries
 * packed back to back in each one. For every selected entry, it extracts the entry when extraction
 * is on and prints a listing line. At the end of the archive, the open output file is finished. A
 * broken block, an oversized or cut-off entry, or an input stop ends the run with a fatal message.
 * run_entry_loop abandons the extractor on a RunStopped before passing it on.
 */
#include "pkgextract/entry_loop.h"

#include <cstring>

#include "codec/package_entry.h"
#include "pkgextract/block_reader.h"
#include "pkgextract/extraction.h"
#include "pkgextract/listing.h"
#include "pkgextract/texts.h"

namespace pkgx {
namespace {

// Names are C strings in the entry: a zero byte inside ends them.
std::string_view entry_name(const codec::Entry& entry) {
  const std::string_view name = entry.name_text();
  // A name with no zero byte is taken whole, since find gives npos.
  return name.substr(0, name.find('\0'));
}

void read_entries(ArchiveInput& input, PlainStream& plain, const SelectionList& selection,
                  const RunSettings& settings, Messenger& messenger, Extractor& extractor) {
  std::vector<std::uint8_t> block;
  std::size_t offset = 0;
  for (;;) {
    // The block starts empty, so the first pass reads the first block; later passes reach here
    // once the entries in a block are used up.
    if (offset == block.size()) {
      extractor.settle();
      switch (read_block(plain, block, messenger, input.name())) {
        case BlockRead::kEnd:
          extractor.finish();
          return;
        case BlockRead::kBroken:
          // fatal and stop_run do not return, so no case falls into the next.
          messenger.fatal(text::kCrcError, input.name());
        case BlockRead::kStopped:
          stop_run(*plain.stop(), messenger);
        case BlockRead::kBlock:
          break;
      }
      // A new block's entries start at its beginning.
      offset = 0;
      continue;
    }
    // An entry must lie whole inside its block.
    const auto rest = std::span<const std::uint8_t>(block).subspan(offset);
    const auto fields = codec::read_entry_fields(rest);
    // The size is checked against what is left before parse_entry runs; for example, 100 bytes
    // left with fields saying 120 is a HDR error.
    if (!fields || fields->size() > kMaxEntrySize || fields->size() > rest.size())
      messenger.fatal(text::kHdrError, input.name());
    const auto entry = codec::parse_entry(rest);
    // The next entry begins right after this one.
    offset += entry->size;

    const std::string_view name = entry_name(*entry);
    // Entries that are not selected are neither extracted nor listed.
    if (!selection.selects(name)) continue;
    if (settings.extract) extractor.apply(*entry, name);
    messenger.information({}, listing_line(plain.progress(), input.total_size(), entry->fields,
                                           name, settings.verbose));
  }
}

}  // namespace

void stop_run(const InputStop& stop, Messenger& messenger) {
  // The user gave up at a prompt, so the run ends with the fatal exit code and no further message.
  if (stop.declined) throw RunStopped{kExitFatal};
  messenger.fatal(stop.first, stop.second);
}

void run_entry_loop(ArchiveInput& input, PlainStream& plain, const SelectionList& selection,
                    const RunSettings& settings, Messenger& messenger) {
  // The extractor lives outside the try block so that its open file can still be abandoned in the
  // handler.
  Extractor extractor(settings.root_directory, messenger);
  try {
    read_entries(input, plain, selection, settings, messenger, extractor);
  } catch (const RunStopped&) {
    // Files written before a fatal message keep their times; destructors do
    // no such work, so it is done here.
    extractor.abandon();
    throw;
  }
}

}  // namespace pkgx
