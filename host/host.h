// The substitute host runtime: loads add-on libraries the way the product's
// host does and serves the host-services vector for real (POSIX files, a
// memory ledger, the call's byte streams, nested script blocks).
//
//   host::Host host;
//   host.load("build/lib/blockio32a.so");
//   auto out = host.call("Bwt2Pack").value(bytes).run();
//
// One Host at a time per process: the services are plain functions and find
// their host through a process-wide pointer, as the real host's do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "addon/abi.h"
#include "addon/linkage.h"
#include "addon/services.h"
#include "host/call.h"
#include "host/file_table.h"
#include "host/memory_ledger.h"

namespace host {

struct HostState;
struct FaultPlan;   // host/fault_plan.h
class HostWindows;  // host/host_windows.h

class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Subroutine {
  std::string name;
  std::uint32_t number;
  addon::Handler handler;
  std::string library;
};

// A handle object of slots 81, 83 and 84.
struct HandleObject {
  std::int32_t kind = 0;
  std::vector<std::uint8_t> payload;
  const void* creator = nullptr;  // the call that made it
};

// A host list of slots 60 and 61; entries keep their addresses.
struct HostListData {
  std::vector<std::unique_ptr<std::string>> entries;
};

struct HostOptions {
  // Fill blocks with undefined contents with a pattern (see MemoryLedger):
  // tests and fuzz targets ask for it, a plain run does not pay for it.
  bool poison = false;
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads an add-on library; throws LoadError with a message that names the
  // path and the fault.
  void load(const std::string& path);

  // A name is a subroutine's name, served by the library loaded last that
  // offers it, or "LIBRARY.NAME" with the library's file name without ".so".
  bool offers(std::string_view name) const;
  std::optional<std::uint32_t> number_of(std::string_view name) const;
  const Subroutine* find(std::string_view name) const;
  const std::map<std::uint32_t, Subroutine>& subroutines() const;

  CallBuilder call(std::string_view name);  // throws std::out_of_range for an unknown name
  CallBuilder call(std::uint32_t number) { return CallBuilder(*this, number); }
  CallOutcome run(std::uint32_t number, CallInputs inputs);

  const addon::ServiceVector& services() const;
  addon::HostData& data();
  MemoryLedger& ledger();
  FileTable& files();
  // Service faults a test asks for.
  FaultPlan& faults();
  // The host's windows and screen fonts; they end with the host.
  HostWindows& windows();
  // Slot 3's clock: wrapping milliseconds; tests may replace it.
  void set_clock(std::function<std::uint32_t()> clock);
  std::uint32_t now_ms() const;
  // Handle objects alive now, by handle.
  std::map<std::uint32_t, HandleObject>& handle_objects();
  // The list kept under `name`, created with `entries` the first time.
  HostListData& list(const std::string& name, const std::vector<std::string>& entries);
  bool knows_list(const HostListData* list) const;

 private:
  std::unique_ptr<HostState> state_;
};

}  // namespace host
