/*
 * Hosts add-on libraries. load maps a shared library with dlopen and checks its whole Linkage
 * table; only then does it hand the library the host data and the service vector and record its
 * numbered functions and named subroutines. call and CallBuilder collect a call's inputs. run
 * builds a CallState from them, pushes it on the active stack so services can find it by record,
 * invokes the handler and turns what the handler left behind into a CallOutcome. HostState is the
 * state all of this shares, including the clock, handle objects, lists, window events and the
 * memory ledger.
 */
#include "host/host.h"

#include <dlfcn.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

#include "host/host_state.h"
#include "platform/win/twwin.h"

namespace host {
namespace {

// What the host fills its stream block with, so that writes show.
constexpr int kUnwritten = 0xA5;

// What a value's storage holds once its call is over, so that a library
// that kept a pointer into it reads this and not the old value.
constexpr std::uint8_t kSpentValue = 0xDD;

// Upper bounds that tell a malformed table from a long one.
constexpr int kMaxLinkageEntries = 64;
// The table readers stop at this index, so a table must end within its first 1024 entries; Linkage
// gets the same treatment at 64.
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
    // An entry whose bytes are all zero, padding included, ends the table, and it is not validated
    // further.
    if (std::memcmp(&entry, &kZero, sizeof entry) == 0) return;
    // The name must hold a NUL inside its fixed array and must not be empty, so the std::string
    // built from it below stays within the entry.
    const void* nul = std::memchr(entry.name, 0, sizeof entry.name);
    if (nul == nullptr || entry.name[0] == 0)
      throw LoadError(describe(path, "subroutine entry " + std::to_string(i) +
                                         " has no NUL-terminated name within 16 bytes"));
    const std::string name(entry.name);
    if (entry.handler == nullptr)
      throw LoadError(describe(path, "subroutine " + name + " has no handler"));
    if (entry.reserved[0] != 0 || entry.reserved[1] != 0)
      throw LoadError(describe(path, "subroutine " + name + " has non-zero reserved bytes"));
    // Entries are only gathered here; load installs them after the whole Linkage has been read, so
    // a throw from a later entry leaves the host unchanged.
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
    // The terminator needs all three fields zero; a zero slot with a function is an ordinary
    // entry.
    if (entry.function == nullptr && entry.slot == 0 && entry.zero == 0) return;
    // Any other entry needs a function, a zero reserved word and a slot below kSlotCount, so the
    // later slots[f.slot] write stays in range.
    if (entry.function == nullptr || entry.zero != 0 ||
        entry.slot >= static_cast<std::uint32_t>(addon::ServiceVector::kSlotCount))
      throw LoadError(describe(path, "numbered-function entry " + std::to_string(i) +
                                         " is malformed (slot " + std::to_string(entry.slot) +
                                         ")"));
    found.push_back({entry.function, entry.slot});
  }
}

}  // namespace

// --- CallState ---------------------------------------------------------------

CallState::CallState(HostState& host, CallInputs& inputs, CallOutcome& outcome)
    : host(host),
      inputs(inputs),
      outcome(outcome),
      context(std::make_unique<addon::HostContext>()) {
  // The record points at the shared service vector and at this call's own context, whose hand_off
  // member refers back into this state.
  record.services = &host.services;
  context->hand_off = &hand_off;
  record.host_context = context.get();
  record.integer = inputs.integer;

  // The inputs belong to this call: their storage becomes the call's own.
  if (inputs.value) {
    // Moves the bytes out of the inputs so the call owns them; run later overwrites this storage
    // with kSpentValue.
    value_storage = std::move(*inputs.value);
    const auto length = static_cast<std::uint32_t>(value_storage.size());
    // One writable byte after the value (handlers NUL-terminate it for a
    // moment); an empty value still has an address, as the host's always do.
    value_storage.push_back(0);
    record.value = value_storage.data();
    // The length excludes the extra zero: a value "ab" gives three stored bytes and a length of 2.
    record.value_length = length;
  }
  if (inputs.buffer) {
    const std::size_t size = inputs.buffer->size();
    // The capacity is never below the content. Five bytes with capacity 16 give 16 stored bytes
    // and a descriptor of capacity 16 and length 5. The storage never shrinks to zero bytes, so
    // data() is always an address.
    const std::size_t capacity = std::max<std::size_t>(size, inputs.buffer_capacity);
    buffer_storage = std::move(*inputs.buffer);
    buffer_storage.resize(std::max<std::size_t>(capacity, 1), 0);
    caller_buffer = {buffer_storage.data(), static_cast<std::uint32_t>(capacity),
                     inputs.buffer_position, static_cast<std::uint32_t>(size)};
    record.buffer = &caller_buffer;
  }
  if (inputs.further) {
    // Same layout as the value: the recorded length leaves out the extra zero byte.
    further_storage.assign(inputs.further->begin(), inputs.further->end());
    record.further_length = static_cast<std::uint32_t>(further_storage.size());
    further_storage.push_back(0);  // the writable byte after it
    record.further_pointer = further_storage.data();
  }
  if (!inputs.no_text) {
    const std::string initial = inputs.text.value_or("");
    // The capacity grows to fit the initial text: "abc" with capacity 2 gives capacity 3 and four
    // stored bytes.
    text_capacity =
        std::max<std::uint32_t>(inputs.text_capacity, static_cast<std::uint32_t>(initial.size()));
    // One byte more than the capacity, so a handler's terminating NUL at the
    // capacity's end still lands in host memory.
    text_storage.assign(std::size_t{text_capacity} + 1, 0);
    std::copy(initial.begin(), initial.end(), text_storage.begin());
    text = {static_cast<std::uint32_t>(initial.size()), text_storage.data()};
    // record.text refers to this state's descriptor; collect_results and the text services check
    // that it still does.
    record.text = &text;
  }
  record.second_length = inputs.second;
  // host.owner.list makes the list on first use of its name and reuses it afterwards.
  if (inputs.list)
    record.host_list =
        reinterpret_cast<addon::HostList*>(&host.owner.list(*inputs.list, inputs.list_entries));
  if (!inputs.no_stream_block) {
    stream_block = std::make_unique<addon::StreamBlock>();
    // Every byte starts as kUnwritten, so collect_results can tell whether a handler wrote any
    // field.
    std::memset(stream_block.get(), kUnwritten, sizeof *stream_block);
    record.stream_block = stream_block.get();
  }
  if (inputs.host_window != nullptr) {
    // A window the inputs supply is passed as it is. Otherwise a host window record is made unless
    // no_window is set, in which case the window context is left unset.
    record.window_context = inputs.host_window;
  } else if (!inputs.no_window) {
    window = std::make_unique<addon::HostWindowRecord>();
    window->window = reinterpret_cast<void*>(inputs.window);
    record.window_context = window.get();
  }
  // create_handle_object accepts an owner list only at a fixed offset into this storage.
  record.owner = owner.data();
}

Bytes CallState::current_buffer() const {
  const addon::BufferDescriptor* d = record.buffer;
  // No descriptor or no data gives an empty copy; otherwise the first length bytes are copied.
  if (d == nullptr || d->data == nullptr) return {};
  return Bytes(d->data, d->data + d->length);
}

void CallState::flush_emitted() {
  // Nothing pending means nothing is written to the sink.
  if (emitted_pending.empty()) return;
  inputs.sink->write(emitted_pending);
  emitted_pending.clear();
}

// Counts every hand-off. Without a sink, each handed buffer is kept separately and also appended
// to out. With a sink, pending emitted bytes go out first so the sink sees them in order, and an
// empty buffer writes nothing.
void CallState::hand_over() {
  ++outcome.handoff_count;
  const addon::BufferDescriptor* d = record.buffer;
  if (inputs.sink == nullptr) {
    const Bytes handed = current_buffer();
    outcome.handoffs.push_back(handed);
    outcome.out.insert(outcome.out.end(), handed.begin(), handed.end());
    return;
  }
  flush_emitted();
  if (d != nullptr && d->data != nullptr && d->length > 0) inputs.sink->write({d->data, d->length});
}

// An object the call created and did not release is a fault and goes now:
// its owner list ends with the call.
void CallState::collect_results() {
  // The text is reported only while the record still points at this call's descriptor. Even then,
  // it needs initial text in the inputs, a service that made it, or a non-zero length; the length
  // is clamped to the capacity.
  if (record.text != nullptr && record.text == &text) {
    if (inputs.text || text_made || text.length != 0) {
      const std::uint32_t n = std::min(text.length, text_capacity);
      outcome.text = std::string(text_storage.data(), n);
    }
  }
  if (stream_block) {
    const addon::StreamBlock& b = *stream_block;
    // The stream is reported when any one of the four fields differs from the fill pattern; a
    // block left entirely at kUnwritten reports none.
    const std::int32_t fields[4] = {b.handle, b.counter4, b.counter16, b.limit};
    std::int32_t unwritten;
    std::memset(&unwritten, kUnwritten, sizeof unwritten);
    for (const std::int32_t f : fields)
      if (f != unwritten) {
        outcome.stream = std::array<std::int32_t, 4>{fields[0], fields[1], fields[2], fields[3]};
        break;
      }
  }
  auto& objects = host.handle_objects;
  // erase returns the next iterator, so the walk goes on while it removes this call's objects;
  // objects made by other calls stay.
  for (auto it = objects.begin(); it != objects.end();) {
    if (it->second.creator == this) {
      outcome.memory_faults.push_back("handle object " + std::to_string(it->first) +
                                      " still alive when its call returned");
      it = objects.erase(it);
    } else {
      ++it;
    }
  }
}

// --- ActiveCall ----------------------------------------------------------------

addon::CallRecord& ActiveCall::record() { return state_.record; }
Host& ActiveCall::host() { return state_.host.owner; }
const CallInputs& ActiveCall::inputs() const { return state_.inputs; }
CallOutcome& ActiveCall::outcome() { return state_.outcome; }
Bytes ActiveCall::current_buffer() const { return state_.current_buffer(); }
// Starts a builder for a call made while this one is active.
CallBuilder ActiveCall::nested(std::string_view name) { return state_.host.owner.call(name); }

// --- HostState -----------------------------------------------------------------

HostState::HostState(Host& owner, const HostOptions& options)
    : owner(owner), ledger(options.poison) {
  // The default clock gives monotonic milliseconds truncated to 32 bits, so it wraps after 2^32
  // ms, about 49.7 days; set_clock replaces it.
  clock = [] {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(t.tv_nsec) / 1000000);
  };
  // Only A to Z get the upper-case class bit here; data.char_class points the libraries at this
  // table.
  for (int c = 'A'; c <= 'Z'; ++c) char_class[c] |= addon::kUpperCaseClass;
  data.char_class = char_class;
}

// Searches newest first, so a nested call's record resolves to the innermost active call.
CallState& HostState::call_of(const addon::CallRecord* record) {
  for (auto it = active.rbegin(); it != active.rend(); ++it)
    if (&(*it)->record == record) return **it;
  // A record the host did not issue: nothing sensible can be served.
  std::abort();
}

bool HostState::allocation_refused() {
  // Counts from 1. With fail_allocation_at 3, only the third use is refused and every other use
  // passes; without a plan, no use is refused.
  const int use = ++allocations_served;
  return faults.fail_allocation_at && use == *faults.fail_allocation_at;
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
// A buffer with no content but the given capacity.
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
  // Sets both the initial text and the capacity; text_capacity below changes only the capacity and
  // keeps any initial text.
  inputs_.text = std::move(initial);
  inputs_.text_capacity = capacity;
  return *this;
}
CallBuilder& CallBuilder::text_capacity(std::uint32_t capacity) {
  inputs_.text_capacity = capacity;
  return *this;
}
CallBuilder& CallBuilder::no_text() {
  // The record then has no text descriptor, so the text services give null and a capacity of 0.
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
CallBuilder& CallBuilder::handler(addon::Handler handler) {
  inputs_.handler = handler;
  return *this;
}
// Moves the collected inputs into Host::run under the number that was found when the builder was
// made.
CallOutcome CallBuilder::run() { return host_.run(number_, std::move(inputs_)); }

// --- Host ----------------------------------------------------------------------

Host::Host(HostOptions options) : state_(std::make_unique<HostState>(*this, options)) {
  // Services are installed before the instance and window structure are published in data; load
  // later hands that data to each library.
  install_services(*state_);
  state_->data.instance =
      reinterpret_cast<void*>(static_cast<std::uintptr_t>(twwin::system_instance()));
  state_->data.host_structure = &state_->windows.structure();
}

Host::~Host() {
  uninstall_services(*state_);
  // Libraries stay mapped: there is no unload notification, and a library
  // may hold pointers into the host that its own state still names.
}

const std::map<std::uint32_t, Subroutine>& Host::subroutines() const { return state_->subroutines; }
const addon::ServiceVector& Host::services() const { return state_->services; }
addon::HostData& Host::data() { return state_->data; }
MemoryLedger& Host::ledger() { return state_->ledger; }
FileTable& Host::files() { return state_->files; }
FaultPlan& Host::faults() { return state_->faults; }
HostWindows& Host::windows() { return state_->windows; }
// Replaces the clock that now_ms and the time service read.
void Host::set_clock(std::function<std::uint32_t()> clock) { state_->clock = std::move(clock); }
std::uint32_t Host::now_ms() const { return state_->clock(); }
std::map<std::uint32_t, HandleObject>& Host::handle_objects() { return state_->handle_objects; }

void Host::load(const std::string& path) {
  // RTLD_NOW resolves every symbol at once, so an unresolved symbol fails here; RTLD_LOCAL keeps
  // this library's symbols out of lookups for libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw LoadError(dlerror());  // names the path itself

  auto* linkage = static_cast<const addon::LinkageEntry*>(dlsym(handle, "Linkage"));
  auto** tarn = static_cast<addon::HostData**>(dlsym(handle, "Tarn"));
  auto** ovl = static_cast<addon::ServiceVector**>(dlsym(handle, "OvlSubr"));
  // The first missing export is named, and the library is closed before the error is thrown.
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
    // Entries 0 to 2 must carry the lead-in kinds in order; entry 0's pointer is where the library
    // wants its module handle written.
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
      // The end entry must have a null pointer; reaching 64 entries without one is an error.
      if (e.kind == addon::kind::kEnd) {
        if (e.pointer != nullptr)
          throw LoadError(describe(path, "Linkage end entry has a pointer"));
        break;
      }
      // Numbered-function tables are accepted only before the first subroutine table; one that
      // comes after it falls to the unexpected-kind error.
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
    // Any failure closes the library and rethrows; nothing has been installed yet, so the host is
    // as it was.
    dlclose(handle);
    throw;
  }

  // Only now are the library's variables written: the module handle, the host data and the service
  // vector.
  if (module_slot != nullptr) *module_slot = handle;
  *tarn = &state_->data;
  *ovl = &state_->services;
  // The vector is shared, so a numbered function replaces that slot's entry for every library,
  // including those loaded earlier.
  for (const auto& f : functions) state_->services.slots[f.slot] = f.function;
  // A later library offering the same number is an alternative
  // implementation of the same contract: the newest one serves it.
  std::string library = path.substr(path.find_last_of('/') + 1);
  // The library key is the file name without its directory and trailing ".so": "/x/libfoo.so"
  // gives "libfoo". A name that is just ".so" stays as it is.
  if (library.size() > 3 && library.ends_with(".so")) library.resize(library.size() - 3);
  auto& own = state_->libraries[library];
  own.clear();  // the same file loaded again
  for (auto& s : found) {
    own[s.name] = s;
    // The bare name and the number now lead to this library's subroutine. Any earlier library's
    // own map keeps its copy, so dotted lookups still reach it.
    state_->numbers_by_name[s.name] = s.number;
    state_->subroutines[s.number] = std::move(s);
  }
}

HostListData& Host::list(const std::string& name, const std::vector<std::string>& entries) {
  // One list per name. The entries are used only when the name is first asked for and are ignored
  // afterwards; the unique_ptr keeps the list's address stable.
  auto& slot = state_->lists[name];
  if (!slot) {
    slot = std::make_unique<HostListData>();
    for (const auto& e : entries) slot->entries.push_back(std::make_unique<std::string>(e));
  }
  return *slot;
}

bool Host::knows_list(const HostListData* list) const {
  // A linear scan over the lists by address, used to accept opaque list pointers from libraries.
  for (const auto& [name, data] : state_->lists)
    if (data.get() == list) return true;
  return false;
}

bool Host::offers(std::string_view name) const { return find(name) != nullptr; }

std::optional<std::uint32_t> Host::number_of(std::string_view name) const {
  const Subroutine* s = find(name);
  if (s == nullptr) return std::nullopt;
  return s->number;
}

const Subroutine* Host::find(std::string_view name) const {
  // With a dot, the part before the last dot names a library and only that library's subroutines
  // are searched: "libfoo.open" looks for open in libfoo. Without a dot, the name leads to a
  // number and the number to the newest subroutine.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const auto library = state_->libraries.find(name.substr(0, dot));
    if (library == state_->libraries.end()) return nullptr;
    const auto it = library->second.find(name.substr(dot + 1));
    return it == library->second.end() ? nullptr : &it->second;
  }
  const auto it = state_->numbers_by_name.find(name);
  if (it == state_->numbers_by_name.end()) return nullptr;
  const auto s = state_->subroutines.find(it->second);
  return s == state_->subroutines.end() ? nullptr : &s->second;
}

CallBuilder Host::call(std::string_view name) {
  const Subroutine* s = find(name);
  if (s == nullptr) throw std::out_of_range("no loaded library offers " + std::string(name));
  CallBuilder builder(*this, s->number);
  // A dotted name pins that library's handler; otherwise run uses whichever subroutine now holds
  // the number.
  if (name.find('.') != std::string_view::npos) builder.handler(s->handler);
  return builder;
}

CallOutcome Host::run(std::uint32_t number, CallInputs inputs) {
  HostState& state = *state_;
  // The number must be held by a loaded subroutine, or run throws out_of_range.
  const auto it = state.subroutines.find(number);
  if (it == state.subroutines.end())
    throw std::out_of_range("no loaded library offers subroutine " + std::to_string(number));

  CallOutcome outcome;
  MemoryLedger& ledger = state.ledger;
  // The outstanding bytes, fault count and event count are taken first, so only what this call
  // adds is reported.
  const std::size_t outstanding_before = ledger.outstanding_bytes();
  const std::size_t faults_before = ledger.faults().size();
  auto& events = state.windows.events();
  const std::size_t first_event = events.size();
  {
    // The block scope ends the CallState's life before the outstanding bytes are measured again.
    CallState call(state, inputs, outcome);
    // Kept to tell whether the handler replaced record.value.
    std::uint8_t* const given_value = call.record.value;
    // Pushed for the handler's duration, so services and nested runs find this call through
    // call_of.
    state.active.push_back(&call);
    // A handler pinned by a dotted name wins over the subroutine now registered under the number.
    const addon::Handler handler = inputs.handler ? inputs.handler : it->second.handler;
    outcome.status = handler(&call.record);
    state.active.pop_back();
    // With a sink, emitted bytes still pending after the handler returns are written now.
    if (inputs.sink != nullptr) call.flush_emitted();

    outcome.value_replaced = call.record.value != given_value;
    outcome.integer = call.record.integer;
    outcome.integer2 = call.record.integer2;
    // The value is copied from wherever the record now points, unless a sink takes the results and
    // keep_value is not set.
    if (call.record.value != nullptr && (inputs.sink == nullptr || inputs.keep_value))
      outcome.value.assign(call.record.value, call.record.value + call.record.value_length);
    if (inputs.buffer) {
      // The buffer bytes are copied up to the descriptor's length, clamped to the storage size.
      outcome.buffer_after = call.caller_buffer;
      const std::size_t n =
          std::min<std::size_t>(call.caller_buffer.length, call.buffer_storage.size());
      outcome.buffer_bytes.assign(call.buffer_storage.begin(), call.buffer_storage.begin() + n);
    }
    // The handler must leave record.buffer as the host set it: the caller's descriptor, or null
    // when the inputs gave no buffer.
    if (call.record.buffer != (inputs.buffer ? &call.caller_buffer : nullptr))
      outcome.memory_faults.push_back("offset 128 was not restored");
    call.collect_results();
    // Results are copied first; then the value and further bytes are overwritten with kSpentValue.
    std::fill(call.value_storage.begin(), call.value_storage.end(), kSpentValue);
    std::fill(call.further_storage.begin(), call.further_storage.end(), kSpentValue);
    // Only events added during this run are reported; from is clamped in case the list is now
    // shorter than when the run started.
    const std::size_t from = std::min(first_event, events.size());
    outcome.events.assign(events.begin() + static_cast<std::ptrdiff_t>(from), events.end());
    // The outermost run clears events and spent storage. A nested run moves its storage onto the
    // spent lists instead, and moving a vector keeps its buffer, so pointers into it stay valid
    // until the outermost run ends.
    if (state.active.empty()) {
      events.clear();
      state.spent_values.clear();
      state.spent_further.clear();
    } else {
      state.spent_values.push_back(std::move(call.value_storage));
      state.spent_further.push_back(std::move(call.further_storage));
    }
  }
  const std::size_t outstanding_after = ledger.outstanding_bytes();
  // Only growth counts: fewer outstanding bytes than before gives 0, not a negative number.
  outcome.leaked =
      outstanding_after > outstanding_before ? outstanding_after - outstanding_before : 0;
  const auto& faults = ledger.faults();
  // Ledger faults recorded during this run follow the call's own faults.
  outcome.memory_faults.insert(outcome.memory_faults.end(), faults.begin() + faults_before,
                               faults.end());
  return outcome;
}

}  // namespace host
