// Stands in for the reminder program: appends the hand-over records to a drop
// file, one at a time, pausing between them.
//   drop_writer DROP_FILE PAUSE_MICROSECONDS [HAND_OVER_EVERY]
// With HAND_OVER_EVERY = n, after every n-th record it waits until the
// calendar has taken the drop file (it is empty or gone) before going on, so
// that imports are sure to take records while it runs, however slow the
// machine.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "dialogs/drop_file.h"
#include "handover_records.h"

namespace {

void wait_until_taken(const char* drop_file) {
  struct stat st {};
  while (::stat(drop_file, &st) == 0 && st.st_size > 0) usleep(1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: drop_writer DROP_FILE PAUSE_MICROSECONDS [HAND_OVER_EVERY]\n");
    return 2;
  }
  const auto pause = static_cast<useconds_t>(std::atoi(argv[2]));
  const int hand_over_every = argc == 4 ? std::atoi(argv[3]) : 0;
  for (int i = 0; i < storetest::kHandoverRecords; ++i) {
    if (!dialogs::append_drop_record(argv[1], "~" + storetest::handover_record(i))) {
      std::fprintf(stderr, "record %d not written\n", i);
      return 1;
    }
    if (hand_over_every > 0 && (i + 1) % hand_over_every == 0) wait_until_taken(argv[1]);
    usleep(pause);
  }
  return 0;
}
