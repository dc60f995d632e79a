#include "pkgextract/program.h"

#include <optional>

#include "pkgextract/entry_loop.h"
#include "pkgextract/messages.h"
#include "pkgextract/options.h"
#include "pkgextract/selection.h"

namespace pkgx {

// Runs one extraction: options, then the archive input and its plain stream when -f names an
// archive, the selection, and the entry loop; a RunStopped thrown inside becomes the returned exit
// code.
int run(const std::vector<std::string>& tokens, Console& console, const ArchiveOpener& opener) {
  Messenger messenger(console);
  try {
    const ParsedCommandLine command = parse_command_line(tokens, console);
    if (command.usage_shown) return kExitUsage;
    const RunSettings& settings = command.settings;

    std::optional<ArchiveInput> input;
    std::optional<PlainStream> plain;
    if (settings.archive) {
      input.emplace(*settings.archive, messenger, opener);
      plain.emplace(*input, Layers{settings.text_input, settings.key});
      // The first 64 deciphered bytes are a lead-in.
      if (settings.key) plain->skip(kCipherUnit);
      // A stop met while skipping the lead-in goes to stop_run before any selection argument is
      // read.
      if (plain->stop()) stop_run(*plain->stop(), messenger);
    }

    SelectionList selection;
    selection.add_arguments(command.selection_arguments, messenger);

    // Without an archive the selection is still read, so its response-file messages still appear.
    if (input) run_entry_loop(*input, *plain, selection, settings, messenger);
    return kExitComplete;
  } catch (const RunStopped& stop) {
    return stop.exit_code;
  }
}

}  // namespace pkgx
