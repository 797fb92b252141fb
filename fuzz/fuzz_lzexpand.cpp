// The expanding copy: any source file opened by DOS name and copied whole to a new file,
// expanded when it says it is compressed. A copy that answers a length wrote exactly that many
// bytes; a plain file comes out unchanged; a compressed one as long as its header says.
#include "fuzz_common.h"
#include "platform/files/lzexpand.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch();
  std::ofstream("source.bin", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  OFSTRUCT in{}, out{};
  HFILE src = LZOpenFile("source.bin", &in, OF_READ);
  if (src < 0) fuzz::Fail("an existing source does not open");
  HFILE dst = LZOpenFile("dest.bin", &out, OF_CREATE);
  if (dst < 0) fuzz::Fail("the destination cannot be created");
  LONG copied = LZCopy(src, dst);
  LONG again = LZCopy(src, dst); // a second try on the same handles starts from the beginning
  LZClose(src);
  LZClose(dst);
  if (copied != again) fuzz::Fail("a second copy answers otherwise");
  if (copied < 0) return 0;
  std::ifstream result("dest.bin", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(result), {}};
  if (bytes.size() != static_cast<size_t>(copied))
    fuzz::Fail("the answer is not the bytes written");
  bool compressed = size >= 14 && std::memcmp(data, plat::SzddMagic, 8) == 0;
  if (!compressed && (bytes.size() != size || (size && std::memcmp(bytes.data(), data, size))))
    fuzz::Fail("a plain file copied otherwise");
  if (compressed) {
    uint32_t length =
        data[10] | (data[11] << 8) | (data[12] << 16) | (static_cast<uint32_t>(data[13]) << 24);
    if (bytes.size() != length) fuzz::Fail("an expanded file of another length than its header's");
  }
  return 0;
}
