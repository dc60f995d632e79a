// The file printer: each job becomes NNNN.pdf or NNNN.raw in a folder, with
// NNNN.json beside it. Both files are written under temporary names and then
// linked to their numbers, so a reader never sees half a job and two writers
// never take the same number.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win/internal.h"
#include "platform/win/print/printers.h"

namespace twwin::print {
namespace {

// Reads errno at the moment of the call, so it must run before anything else that could overwrite
// errno, such as an unlink.
std::string errno_text() { return std::strerror(errno); }

// Every entry is returned, including ".", ".." and any leftover ".job-" temporary files;
// next_job_number ignores those because their names have no four-character numeric stem.
bool list_names(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    *error = "cannot read the folder " + folder + ": " + errno_text();
    return false;
  }
  while (const dirent* e = readdir(dir)) names->emplace_back(e->d_name);
  closedir(dir);
  return true;
}

// Writes `bytes` to a new temporary file in `folder`; its path in `*path`.
bool write_temp(const std::string& folder, std::string_view bytes, std::string* path,
                std::string* error) {
  // mkstemp replaces the six X's in place, so the name is built in a writable string. The leading
  // dot and the non-numeric stem keep these files out of the job numbering.
  std::string name = folder + "/.job-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot write in " + folder + ": " + errno_text();
    return false;
  }
  *path = name;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. Any other error, or a write of zero bytes, ends the loop so
    // it cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + name + ": " + errno_text();
      close(fd);
      unlink(name.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes are flushed to disk before the temporary file is linked to its number, so a reader
  // that sees NNNN.pdf never finds a short file.
  if (fsync(fd) != 0 || close(fd) != 0) {
    *error = "cannot write " + name + ": " + errno_text();
    unlink(name.c_str());
    return false;
  }
  return true;
}

}  // namespace

// For example, a raw job named "a" of 5 bytes gives {"name":"a","format":"raw","bytes":5} and a
// newline. A drawn job adds "pages":[[item,item],[item]], one inner array per page.
std::string job_record(std::string_view job_name, bool drawn, std::size_t bytes,
                       const std::vector<std::vector<DrawItem>>& pages) {
  std::string out = "{\"name\":" + detail::json_text(job_name) + ",\"format\":\"" +
                    (drawn ? "pdf" : "raw") + "\",\"bytes\":" + std::to_string(bytes);
  if (drawn) {
    out += ",\"pages\":[";
    for (std::size_t p = 0; p < pages.size(); ++p) {
      out += p > 0 ? ",[" : "[";
      for (std::size_t i = 0; i < pages[p].size(); ++i) {
        if (i > 0) out += ',';
        out += to_json(pages[p][i]);
      }
      out += ']';
    }
    out += ']';
  }
  return out + "}\n";
}

bool folder_exists(const std::string& folder) {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory also counts; a missing path or a plain
  // file gives false.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool deliver_to_folder(const std::string& folder, const Job& job, std::string* error) {
  if (!folder_exists(folder)) {
    *error = "the file printer's folder " + folder + " does not exist";
    return false;
  }
  std::vector<std::string> names;
  // The folder is listed before the temporary files are written, so the starting number reflects
  // only finished jobs.
  if (!list_names(folder, &names, error)) return false;
  std::string data_tmp;
  std::string record_tmp;
  if (!write_temp(folder, job.bytes, &data_tmp, error)) return false;
  if (!write_temp(folder, job_record(job.name, job.drawn, job.bytes.size(), job.pages), &record_tmp,
                  error)) {
    // The record could not be written, so the data file is removed too; neither file is left
    // behind.
    unlink(data_tmp.c_str());
    return false;
  }
  bool ok = false;
  // link never replaces an existing name, so each number is claimed atomically. For example, with
  // 0003.pdf and 0003.json present the loop tries 4, and if another writer links 0004.pdf first,
  // EEXIST moves it on to 5.
  for (unsigned n = next_job_number(names); !ok; ++n) {
    const std::string stem = folder + "/" + job_stem(n);
    const std::string data = stem + (job.drawn ? ".pdf" : ".raw");
    if (link(data_tmp.c_str(), data.c_str()) != 0) {
      if (errno == EEXIST) continue;
      *error = "cannot make " + data + ": " + errno_text();
      break;
    }
    if (link(record_tmp.c_str(), (stem + ".json").c_str()) != 0) {
      // errno is saved because the unlink below may change it.
      const int saved = errno;
      // The data link is removed so no number keeps a data file without its record, then the next
      // number is tried.
      unlink(data.c_str());
      if (saved == EEXIST) continue;
      *error = "cannot make " + stem + ".json: " + std::strerror(saved);
      break;
    }
    ok = true;
  }
  // The temporary names are removed on every path; after a success the numbered hard links still
  // hold the contents.
  unlink(data_tmp.c_str());
  unlink(record_tmp.c_str());
  return ok;
}

}  // namespace twwin::print
