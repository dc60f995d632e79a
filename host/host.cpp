#include "host/host.h"

#include <dlfcn.h>
#include <time.h>

#include <cstring>

#include "host/services.h"

namespace host {
namespace {

// What the host fills its stream block with, so that writes show.
constexpr int kUnwritten = 0xA5;

// Upper bounds that tell a malformed table from a long one.
constexpr int kMaxLinkageEntries = 64;
constexpr int kMaxTableEntries = 1024;

std::string describe(const std::string& path, const std::string& fault) {
  return path + ": " + fault;
}

// Reads one named-subroutine table; throws LoadError on a malformed entry.
void read_subroutines(const std::string& path, const addon::SubroutineEntry* table,
                      std::vector<Subroutine>& found) {
  if (table == nullptr) throw LoadError(describe(path, "subroutine table pointer is null"));
  for (int i = 0;; ++i) {
    if (i == kMaxTableEntries)
      throw LoadError(describe(path, "subroutine table has no terminating entry"));
    const addon::SubroutineEntry& entry = table[i];
    static constexpr addon::SubroutineEntry kZero{};
    if (std::memcmp(&entry, &kZero, sizeof entry) == 0) return;
    const void* nul = std::memchr(entry.name, 0, sizeof entry.name);
    if (nul == nullptr || entry.name[0] == 0)
      throw LoadError(describe(path, "subroutine entry " + std::to_string(i) +
                                         " has no NUL-terminated name within 16 bytes"));
    const std::string name(entry.name);
    if (entry.handler == nullptr)
      throw LoadError(describe(path, "subroutine " + name + " has no handler"));
    if (entry.reserved[0] != 0 || entry.reserved[1] != 0)
      throw LoadError(describe(path, "subroutine " + name + " has non-zero reserved bytes"));
    found.push_back({name, entry.number, entry.handler, path});
  }
}

struct NumberedFunction {
  addon::ServiceVector::AnyFunction function;
  std::uint32_t slot;
};

void read_numbered_functions(const std::string& path, const addon::NumberedFunctionEntry* table,
                             std::vector<NumberedFunction>& found) {
  if (table == nullptr) throw LoadError(describe(path, "numbered-function table pointer is null"));
  for (int i = 0;; ++i) {
    if (i == kMaxTableEntries)
      throw LoadError(describe(path, "numbered-function table has no terminating entry"));
    const auto& entry = table[i];
    if (entry.function == nullptr && entry.slot == 0 && entry.zero == 0) return;
    if (entry.function == nullptr || entry.zero != 0 ||
        entry.slot >= static_cast<std::uint32_t>(addon::ServiceVector::kSlotCount))
      throw LoadError(describe(path, "numbered-function entry " + std::to_string(i) +
                                         " is malformed (slot " + std::to_string(entry.slot) +
                                         ")"));
    found.push_back({entry.function, entry.slot});
  }
}

}  // namespace

// What a call left in its text result, stream block and handle objects. An
// object the call created and did not release is a fault and goes now: its
// owner list ends with the call.
void collect_call_results(ActiveCall& call, CallOutcome& outcome) {
  const addon::CallRecord& r = call.record_;
  if (r.text != nullptr && r.text == &call.text_) {
    if (call.inputs_.text || call.text_made_ || call.text_.length != 0) {
      const std::uint32_t n = std::min(call.text_.length, call.text_capacity_);
      outcome.text = std::string(call.text_storage_.data(), n);
    }
  }
  if (call.stream_block_) {
    const addon::StreamBlock& b = *call.stream_block_;
    const std::int32_t fields[4] = {b.handle, b.counter4, b.counter16, b.limit};
    std::int32_t unwritten;
    std::memset(&unwritten, kUnwritten, sizeof unwritten);
    for (const std::int32_t f : fields)
      if (f != unwritten) {
        outcome.stream = std::array<std::int32_t, 4>{fields[0], fields[1], fields[2], fields[3]};
        break;
      }
  }
  auto& objects = call.host_.handle_objects_;
  for (auto it = objects.begin(); it != objects.end();) {
    if (it->second.creator == &call) {
      outcome.memory_faults.push_back("handle object " + std::to_string(it->first) +
                                      " still alive when its call returned");
      it = objects.erase(it);
    } else {
      ++it;
    }
  }
}

// --- ActiveCall --------------------------------------------------------------

ActiveCall::ActiveCall(Host& host, CallInputs& inputs, CallOutcome& outcome)
    : host_(host),
      inputs_(inputs),
      outcome_(outcome),
      context_(std::make_unique<addon::HostContext>()) {
  record_.services = &host.services_;
  context_->hand_off = &hand_off;
  record_.host_context = context_.get();
  record_.integer = inputs.integer;

  // The inputs belong to this call: their storage becomes the call's own.
  if (inputs.value) {
    value_storage_ = std::move(*inputs.value);
    // An empty value still has an address, as the host's always do.
    if (value_storage_.empty()) value_storage_.reserve(1);
    record_.value = value_storage_.data();
    record_.value_length = static_cast<std::uint32_t>(value_storage_.size());
  }
  if (inputs.buffer) {
    const std::size_t size = inputs.buffer->size();
    const std::size_t capacity = std::max<std::size_t>(size, inputs.buffer_capacity);
    buffer_storage_ = std::move(*inputs.buffer);
    buffer_storage_.resize(std::max<std::size_t>(capacity, 1), 0);
    caller_buffer_ = {buffer_storage_.data(), static_cast<std::uint32_t>(capacity),
                      inputs.buffer_position, static_cast<std::uint32_t>(size)};
    record_.buffer = &caller_buffer_;
  }
  if (inputs.further) {
    further_storage_ = *inputs.further;
    record_.further_length = static_cast<std::uint32_t>(further_storage_.size());
    record_.further_pointer = further_storage_.data();
  }
  if (!inputs.no_text) {
    const std::string initial = inputs.text.value_or("");
    text_capacity_ =
        std::max<std::uint32_t>(inputs.text_capacity, static_cast<std::uint32_t>(initial.size()));
    // One byte more than the capacity, so a handler's terminating NUL at the
    // capacity's end still lands in host memory.
    text_storage_.assign(text_capacity_ + 1, 0);
    std::copy(initial.begin(), initial.end(), text_storage_.begin());
    text_ = {static_cast<std::uint32_t>(initial.size()), text_storage_.data()};
    record_.text = &text_;
  }
  record_.second_length = inputs.second;
  if (inputs.list)
    record_.host_list =
        reinterpret_cast<addon::HostList*>(&host.list(*inputs.list, inputs.list_entries));
  if (!inputs.no_stream_block) {
    stream_block_ = std::make_unique<addon::StreamBlock>();
    std::memset(stream_block_.get(), kUnwritten, sizeof *stream_block_);
    record_.stream_block = stream_block_.get();
  }
  if (!inputs.no_window) {
    window_ = std::make_unique<addon::HostWindowRecord>();
    window_->window = reinterpret_cast<void*>(inputs.window);
    record_.window_context = window_.get();
  }
  record_.owner = owner_.data();
}

Bytes ActiveCall::current_buffer() const {
  const addon::BufferDescriptor* d = record_.buffer;
  if (d == nullptr || d->data == nullptr) return {};
  return Bytes(d->data, d->data + d->length);
}

CallBuilder ActiveCall::nested(std::string_view name) { return host_.call(name); }

void ActiveCall::flush_emitted() {
  if (emitted_pending_.empty()) return;
  inputs_.sink->write(emitted_pending_);
  emitted_pending_.clear();
}

void ActiveCall::hand_over() {
  ++outcome_.handoff_count;
  const addon::BufferDescriptor* d = record_.buffer;
  if (inputs_.sink == nullptr) {
    const Bytes handed = current_buffer();
    outcome_.handoffs.push_back(handed);
    outcome_.out.insert(outcome_.out.end(), handed.begin(), handed.end());
    return;
  }
  flush_emitted();
  if (d != nullptr && d->data != nullptr && d->length > 0)
    inputs_.sink->write({d->data, d->length});
}

// --- CallBuilder -------------------------------------------------------------

CallBuilder& CallBuilder::value(Bytes bytes) {
  inputs_.value = std::move(bytes);
  return *this;
}
CallBuilder& CallBuilder::value(std::string_view text) {
  inputs_.value = Bytes(text.begin(), text.end());
  return *this;
}
CallBuilder& CallBuilder::integer(std::int32_t n) {
  inputs_.integer = n;
  return *this;
}
CallBuilder& CallBuilder::stream(Bytes bytes) {
  inputs_.stream = std::move(bytes);
  return *this;
}
CallBuilder& CallBuilder::stream_fails_after(std::size_t bytes) {
  inputs_.stream_fails_after = bytes;
  return *this;
}
CallBuilder& CallBuilder::buffer(Bytes bytes, std::uint32_t capacity) {
  inputs_.buffer = std::move(bytes);
  inputs_.buffer_capacity = capacity;
  return *this;
}
CallBuilder& CallBuilder::empty_buffer(std::uint32_t capacity) { return buffer({}, capacity); }
CallBuilder& CallBuilder::buffer_position(std::uint32_t position) {
  inputs_.buffer_position = position;
  return *this;
}
CallBuilder& CallBuilder::further(std::string text) {
  inputs_.further = std::move(text);
  return *this;
}
CallBuilder& CallBuilder::on_result(Block block) {
  inputs_.on_result = std::move(block);
  return *this;
}
CallBuilder& CallBuilder::on_hand_off(Block block) {
  inputs_.on_hand_off = std::move(block);
  return *this;
}
CallBuilder& CallBuilder::text(std::string initial, std::uint32_t capacity) {
  inputs_.text = std::move(initial);
  inputs_.text_capacity = capacity;
  return *this;
}
CallBuilder& CallBuilder::text_capacity(std::uint32_t capacity) {
  inputs_.text_capacity = capacity;
  return *this;
}
CallBuilder& CallBuilder::no_text() {
  inputs_.no_text = true;
  return *this;
}
CallBuilder& CallBuilder::argument_integer(std::int32_t n) {
  inputs_.argument_integer = n;
  return *this;
}
CallBuilder& CallBuilder::second(std::uint32_t handle) {
  inputs_.second = handle;
  return *this;
}
CallBuilder& CallBuilder::list(std::string name, std::vector<std::string> entries) {
  inputs_.list = std::move(name);
  inputs_.list_entries = std::move(entries);
  return *this;
}
CallBuilder& CallBuilder::window(std::uintptr_t handle) {
  inputs_.window = handle;
  return *this;
}
CallBuilder& CallBuilder::no_stream_block() {
  inputs_.no_stream_block = true;
  return *this;
}
CallBuilder& CallBuilder::sink(ResultSink& sink) {
  inputs_.sink = &sink;
  return *this;
}
CallOutcome CallBuilder::run() { return host_.run(number_, std::move(inputs_)); }

// --- Host ----------------------------------------------------------------------

Host::Host(HostOptions options) : ledger_(options.poison) {
  clock_ = [] {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(t.tv_nsec) / 1000000);
  };
  for (int c = 'A'; c <= 'Z'; ++c) char_class_[c] |= addon::kUpperCaseClass;
  data_.char_class = char_class_;
  install_services(services_, this);
}

Host::~Host() {
  uninstall_services(this);
  // Libraries stay mapped: there is no unload notification, and a library
  // may hold pointers into the host that its own state still names.
}

void Host::load(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw LoadError(dlerror());  // names the path itself

  auto* linkage = static_cast<const addon::LinkageEntry*>(dlsym(handle, "Linkage"));
  auto** tarn = static_cast<addon::HostData**>(dlsym(handle, "Tarn"));
  auto** ovl = static_cast<addon::ServiceVector**>(dlsym(handle, "OvlSubr"));
  const char* missing = linkage == nullptr ? "Linkage"
                        : tarn == nullptr  ? "Tarn"
                        : ovl == nullptr   ? "OvlSubr"
                                           : nullptr;
  if (missing != nullptr) {
    dlclose(handle);
    throw LoadError(describe(path, std::string("does not export ") + missing));
  }

  // Read the whole table before changing anything, so a malformed library
  // leaves the host as it was.
  static constexpr std::uint32_t kLeadIn[] = {addon::kind::kModuleHandle, addon::kind::kReserved12,
                                              addon::kind::kReserved13};
  void** module_slot = nullptr;
  std::vector<Subroutine> found;
  std::vector<NumberedFunction> functions;
  try {
    bool seen_subroutines = false;
    for (int i = 0;; ++i) {
      if (i == kMaxLinkageEntries) throw LoadError(describe(path, "Linkage is not terminated"));
      const addon::LinkageEntry& e = linkage[i];
      if (i < 3) {
        if (e.kind != kLeadIn[i])
          throw LoadError(describe(path, "Linkage entry " + std::to_string(i) + " has kind " +
                                             std::to_string(e.kind) + ", expected " +
                                             std::to_string(kLeadIn[i])));
        if (i == 0) module_slot = static_cast<void**>(const_cast<void*>(e.pointer));
        continue;
      }
      if (e.kind == addon::kind::kEnd) {
        if (e.pointer != nullptr)
          throw LoadError(describe(path, "Linkage end entry has a pointer"));
        break;
      }
      if (e.kind == addon::kind::kNumberedFunctions && !seen_subroutines) {
        read_numbered_functions(path, static_cast<const addon::NumberedFunctionEntry*>(e.pointer),
                                functions);
      } else if (e.kind == addon::kind::kSubroutines) {
        seen_subroutines = true;
        read_subroutines(path, static_cast<const addon::SubroutineEntry*>(e.pointer), found);
      } else {
        throw LoadError(describe(path, "Linkage entry " + std::to_string(i) +
                                           " has unexpected kind " + std::to_string(e.kind)));
      }
    }
  } catch (...) {
    dlclose(handle);
    throw;
  }

  if (module_slot != nullptr) *module_slot = handle;
  *tarn = &data_;
  *ovl = &services_;
  for (const auto& f : functions) services_.slots[f.slot] = f.function;
  // A later library offering the same number is an alternative
  // implementation of the same contract: the newest one serves it.
  for (auto& s : found) {
    numbers_by_name_[s.name] = s.number;
    subroutines_[s.number] = std::move(s);
  }
}

HostListData& Host::list(const std::string& name, const std::vector<std::string>& entries) {
  auto& slot = lists_[name];
  if (!slot) {
    slot = std::make_unique<HostListData>();
    for (const auto& e : entries) slot->entries.push_back(std::make_unique<std::string>(e));
  }
  return *slot;
}

bool Host::knows_list(const HostListData* list) const {
  for (const auto& [name, data] : lists_)
    if (data.get() == list) return true;
  return false;
}

bool Host::offers(std::string_view name) const { return number_of(name).has_value(); }

std::optional<std::uint32_t> Host::number_of(std::string_view name) const {
  const auto it = numbers_by_name_.find(name);
  if (it == numbers_by_name_.end()) return std::nullopt;
  return it->second;
}

CallBuilder Host::call(std::string_view name) {
  const auto number = number_of(name);
  if (!number) throw std::out_of_range("no loaded library offers " + std::string(name));
  return CallBuilder(*this, *number);
}

CallOutcome Host::run(std::uint32_t number, CallInputs inputs) {
  const auto it = subroutines_.find(number);
  if (it == subroutines_.end())
    throw std::out_of_range("no loaded library offers subroutine " + std::to_string(number));

  CallOutcome outcome;
  const std::size_t outstanding_before = ledger_.outstanding_bytes();
  const std::size_t faults_before = ledger_.faults().size();
  {
    ActiveCall call(*this, inputs, outcome);
    active_.push_back(&call);
    outcome.status = it->second.handler(&call.record_);
    active_.pop_back();
    if (inputs.sink != nullptr) call.flush_emitted();

    outcome.integer = call.record_.integer;
    outcome.integer2 = call.record_.integer2;
    if (call.record_.value != nullptr && (inputs.sink == nullptr || inputs.keep_value))
      outcome.value.assign(call.record_.value, call.record_.value + call.record_.value_length);
    if (inputs.buffer) {
      outcome.buffer_after = call.caller_buffer_;
      const std::size_t n =
          std::min<std::size_t>(call.caller_buffer_.length, call.buffer_storage_.size());
      outcome.buffer_bytes.assign(call.buffer_storage_.begin(), call.buffer_storage_.begin() + n);
    }
    if (call.record_.buffer != (inputs.buffer ? &call.caller_buffer_ : nullptr))
      outcome.memory_faults.push_back("offset 128 was not restored");
    collect_call_results(call, outcome);
  }
  const std::size_t outstanding_after = ledger_.outstanding_bytes();
  outcome.leaked =
      outstanding_after > outstanding_before ? outstanding_after - outstanding_before : 0;
  const auto& faults = ledger_.faults();
  outcome.memory_faults.insert(outcome.memory_faults.end(), faults.begin() + faults_before,
                               faults.end());
  return outcome;
}

}  // namespace host
