// One run of the extractor over its command-line tokens: options, opening
// the archive, the selection, and the entry loop. Returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "pkgextract/archive_input.h"
#include "pkgextract/console.h"

namespace pkgx {

// `opener` opens the archive's volume files (tests put in failing ones).
int run(const std::vector<std::string>& tokens, Console& console,
        const ArchiveOpener& opener = open_archive_file);

}  // namespace pkgx
