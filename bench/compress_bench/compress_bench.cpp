// Speed and size of our lh5 and LZHUF coders, in one run:
//  - decode speed of our lh5 and LZHUF decoders against liblhasa's "-lh5-" and
//    "-lh1-" decoders on the same streams (target: ours at least as fast);
//  - lh5 encode speed and size against zlib level 6, and the size against
//    jlha's lh5 when jlha is installed (target: within 3% of jlha).
// Data: a few MB of real text (the system's C headers) and of respondent-like
// 1024-byte record images. Build without sanitizers for meaningful figures:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/rel
//   compress_bench build/rel/bench/compress_bench/compress_bench [MB]

extern "C" {
#include <lhasa.h>
}
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "interchange/Lh5Coder.h"
#include "interchange/LzhufCoder.h"

namespace {

namespace fs = std::filesystem;

// Headers are sorted so every run joins the same files in the same order; reading stops once
// `size` bytes are gathered, and the result may be shorter when /usr/include holds less.
std::string RealText(std::size_t size) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(
           "/usr/include", fs::directory_options::skip_permission_denied)) {
    if (e.is_regular_file() && e.path().extension() == ".h") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::string out;
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (out.size() >= size) break;
  }
  out.resize(std::min(out.size(), size));
  return out;
}

// Respondent-like images: names and company as UTF-16 text, seeds, stamps,
// answer bytes, the rest zero.
std::string RecordImages(std::size_t size) {
  const char* first[] = {"Anna", "Ben", "Clara", "David", "Eva", "Frank", "Greta", "Hugo"};
  const char* last[] = {"Meyer", "Smith", "Okafor", "Larsen", "Rossi", "Novak", "Dubois"};
  const char* company[] = {"Northwind Ltd", "Acme Works", "Blue River Bank", "Harbor Foods"};
  std::string out;
  uint32_t s = 12345;
  // A linear congruential generator with a fixed seed, so the images are identical on every run;
  // only the upper bits of the state are returned.
  auto next = [&] {
    s = s * 1103515245u + 12345u;
    return s >> 16;
  };
  while (out.size() < size) {
    std::string rec(1024, '\0');
    // Each ASCII character goes to an even offset and the odd byte stays zero, which makes
    // little-endian UTF-16: "Ben" at 20 fills bytes 20, 22 and 24.
    auto text = [&](std::size_t at, const char* t) {
      for (std::size_t i = 0; t[i] != '\0'; ++i) rec[at + 2 * i] = t[i];
    };
    rec[4] = static_cast<char>(next());
    rec[5] = static_cast<char>(next());
    rec[12] = 1;
    text(20, first[next() % 8]);
    text(60, last[next() % 7]);
    text(120, company[next() % 4]);
    // Values 0 to 199 go at every other byte, then 96 letters from A to D, then 24 values below
    // 28.
    for (std::size_t i = 0; i < 30; ++i) rec[300 + 2 * i] = static_cast<char>(next() % 200);
    for (std::size_t i = 0; i < 96; ++i) rec[400 + i] = static_cast<char>('A' + next() % 4);
    for (std::size_t i = 0; i < 24; ++i) rec[520 + i] = static_cast<char>(next() % 28);
    out += rec;
  }
  // Whole 1024-byte records are appended and then cut: a size of 3000 keeps three records trimmed
  // from 3072 bytes.
  out.resize(size);
  return out;
}

// The fastest run is reported, which keeps the least disturbed timing; whatever f leaves behind
// comes from its last run.
double BestSeconds(int runs, const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

struct TSource {
  const std::string* Bytes;
  std::size_t At;
};

// The read callback for liblhasa copies at most len of the remaining bytes and returns 0 once the
// stream is used up, which ends the decoder's input.
size_t Feed(void* buf, size_t len, void* user) {
  auto* src = static_cast<TSource*>(user);
  const std::size_t n = std::min(len, src->Bytes->size() - src->At);
  std::memcpy(buf, src->Bytes->data() + src->At, n);
  src->At += n;
  return n;
}

std::string LhasaDecode(const char* method, const std::string& coded, std::size_t size) {
  // The method name is copied into a string so a writable char pointer can be passed.
  std::string name(method);
  TSource src{&coded, 0};
  LHADecoder* d = lha_decoder_new(lha_decoder_for_name(name.data()), Feed, &src, size);
  std::string out(size, '\0');
  std::size_t done = 0;
  // Reading goes on until `size` bytes arrive or the decoder yields nothing; the resize keeps only
  // what came, so a short decode fails the comparison in Run.
  while (done < size) {
    const std::size_t n =
        lha_decoder_read(d, reinterpret_cast<uint8_t*>(out.data()) + done, size - done);
    if (n == 0) break;
    done += n;
  }
  lha_decoder_free(d);
  out.resize(done);
  return out;
}

// jlha's lh5 size for `data` (0 when jlha is not there).
std::size_t JlhaSize(const std::string& data) {
  // command -v succeeds only when jlha can be found on the PATH.
  if (std::system("command -v jlha > /dev/null 2>&1") != 0) return 0;
  // The process id keeps concurrent runs from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("compress_bench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "in.bin", std::ios::binary) << data; }
  const std::string cmd = "cd '" + dir.string() + "' && jlha c0o5q a.lzh in.bin > /dev/null 2>&1";
  std::size_t packed = 0;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(dir / "a.lzh", std::ios::binary);
    std::string a((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes 7 to 10 are read as a little-endian number: 0x10 0x27 0x00 0x00 gives 10000; a shorter
    // archive or a failed jlha leaves 0.
    if (a.size() > 11) {
      for (int i = 3; i >= 0; --i)
        packed = packed << 8 | static_cast<unsigned char>(a[7 + static_cast<std::size_t>(i)]);
    }
  }
  fs::remove_all(dir);
  return packed;
}

void Run(const char* label, const std::string& data) {
  const double mb = static_cast<double>(data.size()) / 1e6;
  std::printf("\n== %s: %.2f MB\n", label, mb);

  std::string lh5;
  // Each timed body clears its output first, so the kept string holds exactly one run's result.
  const double lh5Enc = BestSeconds(2, [&] {
    lh5.clear();
    Compress::Lh5::Encode(data, lh5);
  });
  std::string lzh;
  const double lzhEnc = BestSeconds(1, [&] {
    lzh.clear();
    Compress::Lzhuf::Encode(data, lzh);
  });
  std::vector<unsigned char> z(compressBound(data.size()));
  uLongf zSize = 0;
  const double zEnc = BestSeconds(2, [&] {
    // compress2 reads zSize as the buffer's capacity and writes back the compressed length, so it
    // is reset before every run.
    zSize = z.size();
    compress2(z.data(), &zSize, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  });

  std::string out;
  bool ok = true;
  // Each decoder's output is checked against the input right after its timing, so ok covers all
  // four round trips.
  const double oursLh5 = BestSeconds(5, [&] {
    out.clear();
    Compress::Lh5::Decode(lh5, data.size(), out);
  });
  ok = ok && out == data;
  // liblhasa decodes our lh5 stream with its "-lh5-" decoder and our LZHUF stream with "-lh1-".
  const double theirsLh5 = BestSeconds(5, [&] { out = LhasaDecode("-lh5-", lh5, data.size()); });
  ok = ok && out == data;
  const double oursLzh = BestSeconds(5, [&] {
    out.clear();
    Compress::Lzhuf::Decode(lzh, data.size(), out);
  });
  ok = ok && out == data;
  const double theirsLzh = BestSeconds(5, [&] { out = LhasaDecode("-lh1-", lzh, data.size()); });
  ok = ok && out == data;

  // Each ratio divides liblhasa's time by ours, so a value above 1 means ours is faster.
  std::printf(
      "  decode lh5    ours %7.1f MB/s  liblhasa %7.1f MB/s  speed ratio %.2f (target >= 1)\n",
      mb / oursLh5, mb / theirsLh5, theirsLh5 / oursLh5);
  std::printf(
      "  decode LZHUF  ours %7.1f MB/s  liblhasa %7.1f MB/s  speed ratio %.2f (target >= 1)\n",
      mb / oursLzh, mb / theirsLzh, theirsLzh / oursLzh);
  // This ratio is zlib's time over ours, so a value above 1 means our lh5 encoder is faster.
  std::printf("  encode lh5    ours %7.1f MB/s  zlib-6   %7.1f MB/s  speed ratio %.2f\n",
              mb / lh5Enc, mb / zEnc, zEnc / lh5Enc);
  std::printf("  encode LZHUF  ours %7.1f MB/s\n", mb / lzhEnc);
  std::printf("  size   lh5 %zu  LZHUF %zu  zlib-6 %lu  lh5/zlib %.3f\n", lh5.size(), lzh.size(),
              static_cast<unsigned long>(zSize),
              static_cast<double>(lh5.size()) / static_cast<double>(zSize));
  const std::size_t jlha = JlhaSize(data);
  if (jlha != 0) {
    std::printf("  size   jlha lh5 %zu  ours/jlha %.4f (target <= 1.03)\n", jlha,
                static_cast<double>(lh5.size()) / static_cast<double>(jlha));
  } else {
    std::printf("  size   jlha not installed\n");
  }
  std::printf("  round trips %s\n", ok ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  // The argument counts decimal megabytes, 4 by default, which gives 4,000,000 bytes of each kind
  // of data.
  const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
  Run("text", RealText(mb * 1000000));
  Run("record images", RecordImages(mb * 1000000));
  return 0;
}
