/*
 * Reads the archive's bytes from one file or from a chain of volume files. The constructor opens
 * the first volume through the opener and takes its size. If the file starts with the volume
 * magic, it requires volume number 1, takes the total size from the header and switches to volume
 * mode; otherwise the whole file is the archive. In volume mode, read meets a zero-byte read
 * before the total is reached and calls change_volume, which prompts until the next volume's
 * header checks out. Read failures and declined prompts are kept in stop_ instead of raising a
 * message, and from then on read gives 0.
 */
#include "pkgextract/archive_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pkgextract/texts.h"
#include "platform/unique_fd.h"

namespace pkgx {
namespace {

// size and rewind share the one file offset, so size leaves it at the end until rewind is called.
class PosixArchiveFile final : public ArchiveFile {
 public:
  explicit PosixArchiveFile(platform::UniqueFd fd) : fd_(std::move(fd)) {}

  std::int64_t size() override { return ::lseek(fd_.get(), 0, SEEK_END); }
  bool rewind() override { return ::lseek(fd_.get(), 0, SEEK_SET) == 0; }

  // Loops because read may return fewer bytes than asked; a zero return is the end of the file and
  // keeps what was gathered, e.g. 10 of 16 bytes.
  std::optional<std::size_t> read(std::span<std::uint8_t> out) override {
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd_.get(), out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // What came before the failure is good; the next read meets it again.
      if (n < 0) return got > 0 ? std::optional(got) : std::nullopt;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

 private:
  platform::UniqueFd fd_;
};

std::uint32_t load_le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace

std::unique_ptr<ArchiveFile> open_archive_file(const std::string& name) {
  // O_CLOEXEC keeps the descriptor out of programs started later.
  platform::UniqueFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return nullptr;
  return std::make_unique<PosixArchiveFile>(std::move(fd));
}

ArchiveInput::ArchiveInput(std::string name, Messenger& messenger, ArchiveOpener opener)
    : name_(std::move(name)), messenger_(messenger), opener_(std::move(opener)) {
  file_ = opener_(name_);
  if (!file_) messenger_.fatal(text::kUnableToOpen, name_);
  const std::int64_t size = file_->size();
  // size <= 0 covers both an empty file and a size that cannot be found; fatal does not return.
  if (size <= 0) messenger_.fatal(text::kArchiveFileEmpty, name_);
  total_size_ = static_cast<std::uint32_t>(size);
  if (!file_->rewind()) messenger_.fatal(text::kUnableToRead, name_);
  // A file of 16 bytes or fewer is taken as a plain archive without looking for a header.
  if (size > static_cast<std::int64_t>(kVolumeHeaderSize)) {
    std::uint8_t header[kVolumeHeaderSize];
    if (file_->read(header) != kVolumeHeaderSize) messenger_.fatal(text::kUnableToRead, name_);
    if (header[0] == kVolumeMagic0 && header[1] == kVolumeMagic1) {
      // Bytes 2 and 3 hold the volume number, least significant first; only volume 1 can start a
      // run.
      if ((header[2] | header[3] << 8) != 1) messenger_.fatal(text::kNeedFirstVolume, name_);
      total_size_ = load_le32(header + 4);
      volume_mode_ = true;
      // No rewind here, so the offset stays past the header and payload_read_ counts only the
      // bytes after it.
      return;
    }
    // Without the magic, the 16 bytes just read belong to the archive, so reading starts over at
    // offset 0.
    if (!file_->rewind()) messenger_.fatal(text::kUnableToRead, name_);
  }
}

std::size_t ArchiveInput::read(std::span<std::uint8_t> out) {
  while (!stop_ && !out.empty()) {
    const std::optional<std::size_t> n = file_ ? file_->read(out) : std::size_t{0};
    // A failing disk must not pass for the end of the archive: files behind
    // the failure would be missing without a word.
    if (!n) {
      stop_ = InputStop{text::kUnableToRead, name_};
      return 0;
    }
    payload_read_ += *n;
    // The first read that yields bytes returns them. A zero read in volume mode before the total
    // is reached moves on to the next volume and reads again. For example, with a total of 1000
    // and a first volume holding 600 bytes, the read at 600 prompts for volume 2.
    if (*n > 0 || !volume_mode_ || payload_read_ >= total_size_) return *n;
    // A declined prompt leaves no message to show, because the prompt already said it.
    if (!change_volume()) stop_ = InputStop{{}, {}, true};
  }
  return 0;
}

ArchiveInput::HeaderCheck ArchiveInput::read_volume_header(int expected_number) {
  std::uint8_t header[kVolumeHeaderSize];
  // On success the offset is left just past the header, so the next read starts with the payload.
  if (file_->read(header) != kVolumeHeaderSize) return HeaderCheck::kShort;
  if (header[0] != kVolumeMagic0 || header[1] != kVolumeMagic1) return HeaderCheck::kBadMagic;
  if ((header[2] | header[3] << 8) != expected_number) return HeaderCheck::kWrongNumber;
  return HeaderCheck::kGood;
}

bool ArchiveInput::change_volume() {
  file_.reset();
  const int next = volume_ + 1;
  // The first prompt names the volume that just ended; later prompts say why the last try failed.
  std::string first = format_number(text::kEndVolume, volume_) + text::kInsertNextDisk;
  for (;;) {
    const KeyAnswer answer = messenger_.prompt(first, name_);
    if (answer == KeyAnswer::kIgnore) return false;
    // Any answer other than ignore or retry asks again.
    if (answer != KeyAnswer::kRetry) continue;
    file_ = opener_(name_);
    if (!file_) {
      first = format_number(text::kUnableToFindVolume, next);
      continue;
    }
    const HeaderCheck check = read_volume_header(next);
    if (check == HeaderCheck::kGood) {
      // volume_ advances only once the new file's header checks out.
      volume_ = next;
      return true;
    }
    file_.reset();
    // A wrong number asks for the right sequence; a short or foreign header is a bad disk header.
    first = format_number(
        check == HeaderCheck::kWrongNumber ? text::kInsertSequence : text::kBadDiskHeader, next);
  }
}

}  // namespace pkgx
