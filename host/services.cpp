// The services of the substitute host. Files are POSIX files relative to the
// current directory; memory goes through the ledger; the call services work
// on the active call that owns the record they are given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/host_state.h"
#include "platform/file_io.h"

namespace host {
namespace {

// The state every plain service function works on; install_services sets it, and
// uninstall_services clears it.
HostState* current = nullptr;

}  // namespace

// Valid only between install_services and the matching uninstall_services, since it dereferences
// current without a check.
HostState& served() { return *current; }

namespace {

using addon::CallRecord;
using addon::FileHandle;
using addon::ModeCode;

FileTable& files() { return current->files; }
MemoryLedger& ledger() { return current->ledger; }

// Every caller treats a negative descriptor as an unknown handle and fails or does nothing.
int fd_of(FileHandle handle) { return files().descriptor(handle); }

// --- files -----------------------------------------------------------------

FileHandle open_file(const char* path, ModeCode mode) { return files().open(path, mode); }

// Returns 0 when all bytes were written and 1 otherwise, the convention the other file services
// follow.
std::int32_t write_file(FileHandle handle, const void* bytes, std::uint32_t count) {
  const int fd = fd_of(handle);
  if (fd < 0) return 1;
  return platform::write_all(fd, {static_cast<const char*>(bytes), count}) ? 0 : 1;
}

std::int32_t read_file(FileHandle handle, void* buffer, std::uint32_t count) {
  const auto& plan = current->faults;
  // Once reads_served reaches fail_read_after, every later read fails with EIO without touching
  // the file: a limit of 2 lets reads 1 and 2 through and fails the third.
  if (plan.fail_read_after && current->reads_served >= *plan.fail_read_after) {
    errno = EIO;
    return 1;
  }
  // Counted before the handle is checked, so a read on an unknown handle still uses up one allowed
  // read.
  ++current->reads_served;
  const int fd = fd_of(handle);
  if (fd < 0) return 1;
  auto* p = static_cast<std::uint8_t*>(buffer);
  // Loops until all count bytes arrive, retrying on EINTR; end of file before that (n == 0) is a
  // failure, so a short file never gives a partial success.
  while (count > 0) {
    const ssize_t n = ::read(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;
    p += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return 0;
}

std::uint32_t seek_file(FileHandle handle, std::int32_t offset, std::int32_t origin) {
  const int fd = fd_of(handle);
  if (fd < 0) return UINT32_MAX;
  // Origin 2 seeks from the end; every other origin value seeks from the start.
  const off_t position = ::lseek(fd, offset, origin == 2 ? SEEK_END : SEEK_SET);
  // A position past 32 bits would come back cut to a small, wrong one: it is
  // reported as all ones, like a failure, which no caller takes for a size.
  if (position < 0 || static_cast<std::uint64_t>(position) >= UINT32_MAX) return UINT32_MAX;
  return static_cast<std::uint32_t>(position);
}

void close_file(FileHandle handle) { files().close(handle); }

// The result of unlink is ignored; a missing file is not reported.
void remove_file(const char* path) { ::unlink(path); }

// Before a file is written: an existing file that its owner may not write
// (a read-only copy from an old package) is made writable.
void prepare_path(const char* path, std::int32_t) {
  // Only an existing regular file is touched; the second argument is unused.
  struct stat st {};
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
    ::chmod(path, st.st_mode | S_IWUSR);
}

// 0 for a file, 1 for a directory, -1 when the path does not exist.
std::int32_t test_path(const char* path, std::int32_t) {
  struct stat st {};
  if (::stat(path, &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

// The process umask still trims the 0777 mode, and a failure, such as an existing directory, is
// ignored.
void create_directory(const char* path) { ::mkdir(path, 0777); }

void set_end_of_file(FileHandle handle, std::uint32_t size) {
  const int fd = fd_of(handle);
  // The result is discarded; the file is cut or extended with zeros to size.
  if (fd >= 0) (void)::ftruncate(fd, size);
}

std::uint32_t get_file_time(FileHandle handle) {
  struct stat st {};
  const int fd = fd_of(handle);
  if (fd < 0 || ::fstat(fd, &st) != 0) return 0;
  // Seconds since the epoch cut to 32 bits, or 0 for an unknown handle or a failed fstat.
  return static_cast<std::uint32_t>(st.st_mtime);
}

void set_file_time(FileHandle handle, const char*, std::uint32_t stamp) {
  const int fd = fd_of(handle);
  if (fd < 0) return;
  // Both access and modification time get the stamp, in whole seconds.
  const timespec times[2] = {{static_cast<time_t>(stamp), 0}, {static_cast<time_t>(stamp), 0}};
  ::futimens(fd, times);
}

FileHandle open_value_as_file(CallRecord* record, ModeCode mode) {
  // The value carries no terminating NUL, so the path is built from value_length; a NUL inside the
  // value would end the path passed to open early.
  const std::string path(reinterpret_cast<const char*>(record->value), record->value_length);
  return files().open(path.c_str(), mode);
}

// --- memory ----------------------------------------------------------------

void free_block(void* block) { ledger().release(block, ReleaseSlot::kFree, std::nullopt); }
void* allocate_zeroed(std::uint32_t size) {
  // Each allocating service counts one use before allocating, and the releases count none, so a
  // plan failing use 3 refuses the third allocation of any kind.
  if (current->allocation_refused()) return nullptr;
  return ledger().allocate(Heap::kZeroed, size);
}
void* allocate_working(std::uint32_t size) {
  if (current->allocation_refused()) return nullptr;
  return ledger().allocate(Heap::kWorking, size);
}
void* allocate_block(std::uint32_t size) {
  if (current->allocation_refused()) return nullptr;
  return ledger().allocate(Heap::kBlock, size);
}
void release_block(void* block, std::uint32_t size) {
  ledger().release(block, ReleaseSlot::kRelease, size);
}
void* allocate_result(CallRecord*, std::uint32_t size) {
  if (current->allocation_refused()) return nullptr;
  return ledger().allocate(Heap::kResult, size);
}
void release_result(CallRecord*, void* block, std::uint32_t size) {
  ledger().release(block, ReleaseSlot::kReleaseResult, size);
}

// --- errors and results ------------------------------------------------------

std::int32_t report_file_error(CallRecord* record, const addon::TextDescriptor* name) {
  auto& call = current->call_of(record);
  std::string text;
  if (name != nullptr && name->text != nullptr) text.assign(name->text, name->length);
  call.outcome.file_errors.push_back(text);
  // Kept parallel to file_errors, one entry per report, so an absent name can be told apart from
  // an empty one.
  call.outcome.file_error_null.push_back(name == nullptr || name->text == nullptr);
  return addon::kFailed;
}

// raise_error records the code and returns kFailed for the caller to pass on; report_error only
// records it.
std::int32_t raise_error(CallRecord* record, std::int32_t code) {
  current->call_of(record).outcome.errors.push_back(code);
  return addon::kFailed;
}

void report_error(CallRecord* record, std::int32_t code, std::int32_t) {
  current->call_of(record).outcome.errors.push_back(code);
}

std::int32_t set_numeric_result(CallRecord* record, std::int32_t value, std::int32_t selector) {
  auto& call = current->call_of(record);
  // A refused result is neither recorded nor acknowledged (0); otherwise value and selector are
  // pushed together, so the two lists keep the same length.
  if (current->faults.numeric_refused) return 0;
  call.outcome.numeric.push_back(value);
  call.outcome.selectors.push_back(selector);
  return 1;
}

// --- streams and blocks ------------------------------------------------------

std::int32_t run_block(CallState& call, const Block& block) {
  // The buffer is handed over before the block runs; with no block the status is 0.
  call.hand_over();
  return block ? block(call.view) : 0;
}

std::int32_t next_argument_byte(CallRecord* record) {
  auto& call = current->call_of(record);
  return call.next_stream_byte();
}

void emit_byte(CallRecord* record, std::int32_t byte) {
  current->call_of(record).emit(static_cast<std::uint8_t>(byte));
}

void run_with_result(CallRecord* record) {
  auto& call = current->call_of(record);
  // The block's status becomes the record's own status.
  record->status = run_block(call, call.inputs.on_result);
}

}  // namespace

std::int32_t hand_off(CallRecord* record) {
  auto& call = current->call_of(record);
  return run_block(call, call.inputs.on_hand_off);
}

void install_services(HostState& state) {
  namespace s = addon::slot;
  // current is set before the slots are filled, so every service installed here works on this
  // state; install_call_services adds the call slots last.
  current = &state;
  auto& services = state.services;
  services.set<s::OpenFile>(&open_file);
  services.set<s::WriteFile>(&write_file);
  services.set<s::ReadFile>(&read_file);
  services.set<s::SeekFile>(&seek_file);
  services.set<s::CloseFile>(&close_file);
  services.set<s::RemoveFile>(&remove_file);
  services.set<s::PreparePath>(&prepare_path);
  services.set<s::TestPath>(&test_path);
  services.set<s::CreateDirectory>(&create_directory);
  services.set<s::SetEndOfFile>(&set_end_of_file);
  services.set<s::GetFileTime>(&get_file_time);
  services.set<s::SetFileTime>(&set_file_time);
  services.set<s::OpenValueAsFile>(&open_value_as_file);
  services.set<s::Free>(&free_block);
  services.set<s::AllocateZeroed>(&allocate_zeroed);
  services.set<s::Allocate>(&allocate_working);
  services.set<s::AllocateBlock>(&allocate_block);
  services.set<s::Release>(&release_block);
  services.set<s::AllocateResult>(&allocate_result);
  services.set<s::ReleaseResult>(&release_result);
  services.set<s::ReportFileError>(&report_file_error);
  services.set<s::RaiseError>(&raise_error);
  services.set<s::ReportError>(&report_error);
  services.set<s::SetNumericResult>(&set_numeric_result);
  services.set<s::NextArgumentByte>(&next_argument_byte);
  services.set<s::EmitByte>(&emit_byte);
  services.set<s::RunWithResult>(&run_with_result);
  install_call_services(services);
}

void uninstall_services(HostState& state) {
  // Only the state still installed is detached, so uninstalling an older state leaves a newer one
  // working.
  if (current == &state) current = nullptr;
}

}  // namespace host
