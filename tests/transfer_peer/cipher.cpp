/*
 * Runs AES-128-ECB with padding off through OpenSSL's EVP interface over whole 16-byte blocks.
 * Both public functions go through run, passing 1 to encrypt and 0 to decrypt.
 */
#include "tests/transfer_peer/cipher.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace transfer_peer {
namespace {

void run(const SessionKey& key, const std::uint8_t* in, std::uint8_t* out, std::size_t n,
         int encrypt) {
  // Zero bytes return before any context is made. The unique_ptr frees the context on every later
  // path, the throw included.
  if (n == 0) return;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> c(EVP_CIPHER_CTX_new(),
                                                                    &EVP_CIPHER_CTX_free);
  int written = 0;
  // With padding off, CipherUpdate emits only whole blocks, so an n that is not a multiple of 16
  // leaves written < n and throws. No CipherFinal is needed.
  if (!c ||
      EVP_CipherInit_ex(c.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt) != 1 ||
      EVP_CIPHER_CTX_set_padding(c.get(), 0) != 1 ||
      EVP_CipherUpdate(c.get(), out, &written, in, static_cast<int>(n)) != 1 ||
      static_cast<std::size_t>(written) != n)
    throw std::runtime_error("transfer_peer: AES-128 failed");
}

}  // namespace

void encrypt_blocks(const SessionKey& key, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t n) {
  run(key, in, out, n, 1);
}

void decrypt_blocks(const SessionKey& key, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t n) {
  run(key, in, out, n, 0);
}

}  // namespace transfer_peer
