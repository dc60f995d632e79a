// A calendar that does nothing but import the drop file, as often as it can,
// until a stop file appears; then it imports once more and ends. It shows a
// year no hand-over record belongs to, so every record goes through the year
// files on disk, which another such process changes too.
//   import_loop PRODUCT_DIR STOP_FILE
#include <cstdio>
#include <filesystem>

#include "twcalendar/store/event_store.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: import_loop PRODUCT_DIR STOP_FILE\n");
    return 2;
  }
  twcal::CEventStore store({argv[1], [] { return twcal::DateTime{2010, 1, 1, 12, 0}; }, {}});
  while (!std::filesystem::exists(argv[2])) store.import_drop_file();
  store.import_drop_file();
  return store.status().ok() && !store.has_unsaved_changes() ? 0 : 1;
}
