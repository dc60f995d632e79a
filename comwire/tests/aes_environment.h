// A link core's environment with the real cipher, for the tests' servers and
// the benchmark: the wall clock, or a clock that only the polls' sleeps move.
#pragma once

#include <chrono>
#include <thread>

#include "blockio32/aes128.h"
#include "comwire/link/ports.h"

namespace comwire_test {

class AesEnvironment final : public comwire::link::LinkEnvironment {
 public:
  enum class Clock { kWall, kPolls };
  // `pause_ms`: how long each poll's sleep really waits.
  explicit AesEnvironment(Clock clock, std::uint32_t pause_ms = 0)
      : clock_(clock), pause_ms_(pause_ms) {}

  std::uint32_t now() override {
    using namespace std::chrono;
    if (clock_ == Clock::kPolls) return polls_;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleep(std::uint32_t ms) override {
    polls_ += ms;
    if (pause_ms_ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms_));
  }
  void encrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override {
    blockio::Aes128::encrypt(view(schedule), {in, 16}, {out, 16});
  }
  void decrypt(const std::uint8_t* in, const std::uint32_t* schedule, std::uint8_t* out) override {
    blockio::Aes128::decrypt(view(schedule), {in, 16}, {out, 16});
  }

 private:
  static blockio::Aes128::ScheduleView view(const std::uint32_t* schedule) {
    return blockio::Aes128::ScheduleView(schedule, blockio::Aes128::kScheduleWords);
  }
  Clock clock_;
  std::uint32_t pause_ms_;
  std::uint32_t polls_ = 0;
};

}  // namespace comwire_test
