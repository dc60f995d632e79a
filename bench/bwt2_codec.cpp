// bench_bwt2_codec: the Bwt2 codec alone, without a host, to set beside the
// same work done through tarnhost.
//
//   bench_bwt2_codec pack BLOCK_SIZE IN OUT [ROUNDS]   IN cut into blocks, streams to OUT
//   bench_bwt2_codec unpack IN OUT [ROUNDS]            the streams of IN, blocks to OUT
//
// Runs the work ROUNDS times (default 1) and prints the best time in seconds
// of the coding alone (files are read before and written after the clock;
// bench/stopwatch.h says which clock).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory_resource>
#include <string>
#include <vector>

#include "bench/stopwatch.h"
#include "codec/bwt2.h"
#include "platform/huge_pages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The working arrays get huge pages here as they do in the add-on.
platform::HugePageMemory working_memory;

Bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(1);
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const char* path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path);
    std::exit(1);
  }
}

Bytes pack(const Bytes& data, std::size_t block_size) {
  Bytes out;
  codec::VectorSink sink(out);
  for (std::size_t at = 0; at < data.size(); at += block_size) {
    const std::size_t n = std::min(block_size, data.size() - at);
    if (!codec::encode_block({data.data() + at, n}, sink, &working_memory)) {
      std::fprintf(stderr, "block too long\n");
      std::exit(1);
    }
  }
  return out;
}

Bytes unpack(const Bytes& streams) {
  Bytes out;
  codec::SpanSource source(streams);
  while (!source.remaining().empty()) {
    const auto n = codec::read_block_length(source);
    if (!n) break;
    const std::size_t at = out.size();
    out.resize(at + *n);
    if (codec::decode_block(source, {out.data() + at, *n}, &working_memory) !=
        codec::DecodeResult::kClean) {
      std::fprintf(stderr, "damaged stream at output offset %zu\n", at);
      std::exit(1);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int fixed = mode == "pack" ? 5 : 4;
  if ((mode != "pack" && mode != "unpack") || argc < fixed || argc > fixed + 1) {
    std::fprintf(stderr,
                 "usage: bench_bwt2_codec pack BLOCK_SIZE IN OUT [ROUNDS]\n"
                 "       bench_bwt2_codec unpack IN OUT [ROUNDS]\n");
    return 2;
  }
  const int at = mode == "pack" ? 3 : 2;
  const Bytes input = read_file(argv[at]);
  const int rounds = argc > fixed ? std::max(1, std::atoi(argv[fixed])) : 1;
  const std::size_t block_size = mode == "pack" ? std::strtoul(argv[2], nullptr, 10) : 0;
  if (mode == "pack" && (block_size == 0 || block_size > codec::kMaxBlockLength)) {
    std::fprintf(stderr, "BLOCK_SIZE must be 1 to %u\n", codec::kMaxBlockLength);
    return 2;
  }

  double best = 1e30;
  Bytes output;
  for (int round = 0; round < rounds; ++round) {
    const double start = bench::now_seconds();
    output = mode == "pack" ? pack(input, block_size) : unpack(input);
    best = std::min(best, bench::now_seconds() - start);
  }
  write_file(argv[at + 1], output);
  std::printf("%.6f\n", best);
  return 0;
}
