/*
 * Hashes files to lowercase hex SHA-256 and writes a list of session reports as one JSON document.
 * Each session becomes an object with its handshake and link counters, plus two arrays for
 * received and sent files. String values go through host::json_string.
 */
#include "tests/transfer_peer/report.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/call_io.h"

namespace transfer_peer {

std::string sha256_of_file(const std::filesystem::path& path) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> c(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(c.get(), EVP_sha256(), nullptr);
  std::ifstream in(path, std::ios::binary);
  char buffer[65536];
  // The gcount test catches the last partial block, which sets failbit but still delivered bytes;
  // a file that cannot be opened reads as empty.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    EVP_DigestUpdate(c.get(), buffer, static_cast<std::size_t>(in.gcount()));
  unsigned char digest[32];
  unsigned n = 0;
  EVP_DigestFinal_ex(c.get(), digest, &n);
  std::string hex;
  char two[3];
  // For SHA-256, n is 32, which gives 64 hex characters.
  for (unsigned i = 0; i < n; ++i) {
    // two holds the two digits plus the terminating NUL.
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

std::string to_json(const std::vector<SessionReport>& sessions) {
  std::ostringstream j;
  j << "{\"sessions\": [";
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const SessionReport& s = sessions[i];
    const LinkReport& l = s.link;
    // The first session starts after "\n  " and later ones after ",\n  ", so there is no trailing
    // comma.
    j << (i ? ",\n  " : "\n  ") << "{\"handshake\": " << host::json_string(s.handshake)
      << ", \"login\": " << host::json_string(l.login) << ", \"good_frames\": " << l.good_frames
      << ", \"bad_frames\": " << l.bad_frames << ", \"skipped_bytes\": " << l.skipped_bytes
      << ", \"frames_sent\": " << l.frames_sent
      << ", \"finished\": " << (l.finished ? "true" : "false")
      << ", \"end\": " << host::json_string(l.end) << ",\n   \"received\": [";
    // Each received file becomes {name, size, sha256}, and each sent file below becomes {name,
    // size, accepted}.
    for (std::size_t k = 0; k < l.received.size(); ++k)
      j << (k ? ", " : "") << "{\"name\": " << host::json_string(l.received[k].name)
        << ", \"size\": " << l.received[k].size
        << ", \"sha256\": " << host::json_string(l.received[k].sha256) << "}";
    j << "],\n   \"sent\": [";
    for (std::size_t k = 0; k < l.sent.size(); ++k)
      j << (k ? ", " : "") << "{\"name\": " << host::json_string(l.sent[k].name)
        << ", \"size\": " << l.sent[k].size
        << ", \"accepted\": " << (l.sent[k].accepted ? "true" : "false") << "}";
    j << "]}";
  }
  j << "\n]}\n";
  return j.str();
}

}  // namespace transfer_peer
