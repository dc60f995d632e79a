// The archive's bytes as they lie in its file or files. A first volume
// longer than 16 bytes may open with a volume header (C7 73, volume number,
// total size of the package); then the package runs on in further volumes
// under the same name, and at the end of each one that does not complete
// the total the user is asked for the next disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "pkgextract/messages.h"

namespace pkgx {

inline constexpr std::size_t kVolumeHeaderSize = 16;
inline constexpr std::uint8_t kVolumeMagic0 = 0xC7;
inline constexpr std::uint8_t kVolumeMagic1 = 0x73;

// One opened volume file. The real one is a POSIX file; tests put in one
// that fails where they want it to.
class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  // Its size, or a negative number when it cannot be found.
  virtual std::int64_t size() = 0;
  virtual bool rewind() = 0;
  // Fills `out` unless the file ends or fails first; the bytes read, or
  // nullopt when a read error comes before any byte.
  virtual std::optional<std::size_t> read(std::span<std::uint8_t> out) = 0;
};

// Opens a volume file for reading; null when it cannot be opened.
using ArchiveOpener = std::function<std::unique_ptr<ArchiveFile>(const std::string& name)>;
std::unique_ptr<ArchiveFile> open_archive_file(const std::string& name);

// Why the archive's bytes ended before the archive did. Reading never raises
// a message from inside the decoder; the entry loop shows this one once the
// reading code has returned.
struct InputStop {
  std::string first;  // the fatal message's texts,
  std::string second;
  bool declined = false;  // or none: the user gave up at a prompt that said it all
};

class ArchiveInput {
 public:
  // Opens the first volume; every failure is a fatal message.
  ArchiveInput(std::string name, Messenger& messenger, ArchiveOpener opener = open_archive_file);
  ArchiveInput(const ArchiveInput&) = delete;
  ArchiveInput& operator=(const ArchiveInput&) = delete;

  const std::string& name() const { return name_; }
  // The size the progress is measured against: the header's total, or the
  // size of a single-file archive.
  std::uint32_t total_size() const { return total_size_; }
  bool volume_mode() const { return volume_mode_; }

  // Reads up to out.size() bytes; 0 at the end of the archive, and from the
  // moment stop() is set.
  std::size_t read(std::span<std::uint8_t> out);
  const std::optional<InputStop>& stop() const { return stop_; }

 private:
  // Asks for the next volume until it is in place; false when the user gives
  // up (ESC, or the end of the console's input).
  bool change_volume();
  enum class HeaderCheck { kGood, kShort, kBadMagic, kWrongNumber };
  HeaderCheck read_volume_header(int expected_number);

  std::string name_;
  Messenger& messenger_;
  ArchiveOpener opener_;
  std::unique_ptr<ArchiveFile> file_;
  bool volume_mode_ = false;
  std::uint32_t total_size_ = 0;
  int volume_ = 1;
  std::uint64_t payload_read_ = 0;  // bytes read after the volume headers
  std::optional<InputStop> stop_;
};

}  // namespace pkgx
