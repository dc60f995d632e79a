// Ways the server misbehaves on the link once the login is through. Each
// works alone or with the others; counts start at 1 with every session.
#pragma once

#include <cstdint>

#include "tests/transfer_peer/wire.h"

namespace transfer_peer {

struct Faults {
  long drop_after = 0;          // close once this many frames came in (0: never)
  long cut_frame = 0;           // send only half of this outgoing frame, then close
  int corrupt_every = 0;        // one byte of every n-th outgoing frame flipped
  int garbage_every = 0;        // stray bytes and false frame starts after every n-th frame
  int hold_every = 0;           // hold after every n-th frame, released after the next
  int foreign_every = 0;        // a well-checked frame for slot 10-15 after every n-th
  int drop_data_every = 0;      // every n-th data frame lost, going out and coming in
  bool wrong_sequence = false;  // every answer preceded by one with a wrong sequence
  bool repeat_header = false;   // each accepted chunk's header sent once more
  bool no_login_answer = false;
  long stall_after = 0;   // stop reading and answering once this many frames came in
  int stall_seconds = 0;  // for this long; 0: for good
};

// Applies the outgoing faults to each frame on its way to the connection.
class FaultyOutput {
 public:
  explicit FaultyOutput(const Faults& faults) : f_(faults) {}

  void send(const Bytes& frame);
  // Bytes waiting for the connection.
  Bytes& pending() { return out_; }
  // A frame was cut: close once the pending bytes have gone.
  bool closing() const { return closing_; }
  std::size_t frames() const { return frames_; }

 private:
  void garbage(std::size_t n);

  const Faults& f_;
  Bytes out_;
  std::size_t frames_ = 0, data_frames_ = 0;
  bool holding_ = false, closing_ = false;
};

// Whether the n-th (1-based) event of a kind every `every` is hit.
inline bool hits(std::size_t n, long every) {
  return every > 0 && n % static_cast<std::size_t>(every) == 0;
}

}  // namespace transfer_peer
