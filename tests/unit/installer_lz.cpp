// The expanding copy: files compressed by Debian's mscompress come back byte for byte, plain
// files are copied unchanged, and damaged sources, missing files and full disks are failures.
#include "platform/files/dosdir.h"
#include "platform/files/lzexpand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

class LzCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dm-lz-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Root = tmpl;
    plat::SetDriveCRoot(Root);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  void Write(const std::string& name, const Bytes& b) {
    std::ofstream(Root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  Bytes Read(const std::string& name) {
    std::ifstream in(Root / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Compresses NAME with mscompress into NAME_; false when the tool is missing.
  bool Compress(const std::string& name) {
    fs::remove(Root / (name + "_"));
    std::string cmd = "cd '" + Root.string() + "' && mscompress '" + name + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(Root / (name + "_"));
  }
  // Copies C:\FROM to C:\TO as the installer does: open both, copy, close both.
  LONG Copy(const std::string& from, const std::string& to) {
    OFSTRUCT a, b;
    HFILE in = LZOpenFile(("C:\\" + from).c_str(), &a, OF_READ);
    HFILE out = LZOpenFile(("C:\\" + to).c_str(), &b, OF_CREATE);
    LONG r = LZCopy(in, out);
    LZClose(in);
    LZClose(out);
    return r;
  }

  fs::path Root;
};

Bytes Sample(size_t n, unsigned seed) {
  // Text-like runs with repeats (what LZ finds) mixed with noise (what it cannot).
  Bytes b(n);
  unsigned x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = (i / 64) % 3 == 0 ? static_cast<unsigned char>(x >> 16) : "Dicemere rolls "[i % 15];
  }
  return b;
}

TEST_F(LzCopyTest, CompressedFilesExpandToTheirExactBytes) {
  for (size_t n : {16u, 17u, 100u, 4095u, 4096u, 4097u, 70000u}) {
    SCOPED_TRACE(n);
    Bytes original = Sample(n, static_cast<unsigned>(n));
    Write("orig.bin", original);
    if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
    ASSERT_NE(Read("orig.bin_"), original) << "the source should really be compressed";
    EXPECT_EQ(Copy("orig.bin_", "out.bin"), static_cast<LONG>(n));
    EXPECT_EQ(Read("out.bin"), original);
  }
}

TEST_F(LzCopyTest, PlainFilesAreCopiedUnchanged) {
  Bytes partialMagic(plat::SzddMagic, plat::SzddMagic + 7); // one byte short of the signature
  partialMagic.push_back('x');
  partialMagic.push_back('y');
  for (const Bytes& b : {Bytes{}, Bytes{'a', 'b', 'c'}, Sample(15, 1), partialMagic,
                         Sample(200000, 2)}) {
    Write("plain.txt", b);
    EXPECT_EQ(Copy("plain.txt", "copy.txt"), static_cast<LONG>(b.size()));
    EXPECT_EQ(Read("copy.txt"), b);
  }
}

TEST_F(LzCopyTest, DamagedCompressedFilesFailInsteadOfCopyingShort) {
  Bytes original = Sample(20000, 3);
  Write("orig.bin", original);
  if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
  Bytes packed = Read("orig.bin_");
  for (size_t keep : {size_t{10}, size_t{14}, packed.size() / 2, packed.size() - 1}) {
    SCOPED_TRACE(keep);
    Write("cut.bin", Bytes(packed.begin(), packed.begin() + static_cast<long>(keep)));
    EXPECT_EQ(Copy("cut.bin", "out.bin"), LZERROR_READ);
  }
  Bytes unknownMethod = packed;
  unknownMethod[8] = 'Q'; // the method letter after the signature
  Write("odd.bin", unknownMethod);
  EXPECT_LT(Copy("odd.bin", "out.bin"), 0);
}

TEST_F(LzCopyTest, HandlesThatDidNotOpenGiveTheirOwnErrors) {
  Write("here.txt", Sample(100, 4));
  OFSTRUCT of;
  EXPECT_EQ(LZOpenFile("C:\\missing.txt", &of, OF_READ), LZERROR_BADINHANDLE);
  EXPECT_EQ(of.nErrCode, ENOENT);
  EXPECT_EQ(LZOpenFile("C:\\nodir\\x.txt", &of, OF_CREATE), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(LZOpenFile("C:\\bad|name.txt", &of, OF_CREATE), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(Copy("missing.txt", "out.txt"), LZERROR_BADINHANDLE);
  EXPECT_EQ(Copy("here.txt", "nodir\\out.txt"), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(Copy("missing.txt", "nodir\\out.txt"), LZERROR_BADINHANDLE); // the source first
  EXPECT_EQ(LZCopy(12345, 67890), LZERROR_BADINHANDLE);
}

TEST_F(LzCopyTest, AFullDiskIsAWriteError) {
  Write("plain.txt", Sample(5000, 5));
  Write("orig.bin", Sample(5000, 6));
  fs::create_symlink("/dev/full", Root / "full.out");
  EXPECT_EQ(Copy("plain.txt", "full.out"), LZERROR_WRITE);
  if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
  EXPECT_EQ(Copy("orig.bin_", "full.out"), LZERROR_WRITE);
}

TEST_F(LzCopyTest, ACopyTriedAgainOnTheSameHandlesStartsOver) {
  Bytes original = Sample(3000, 7);
  Write("orig.bin", original);
  if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
  OFSTRUCT a, b;
  HFILE in = LZOpenFile("C:\\orig.bin_", &a, OF_READ);
  HFILE out = LZOpenFile("C:\\out.bin", &b, OF_CREATE);
  EXPECT_EQ(LZCopy(in, out), 3000);
  EXPECT_EQ(LZCopy(in, out), 3000);
  LZClose(in);
  LZClose(out);
  EXPECT_EQ(Read("out.bin"), original);
}

TEST_F(LzCopyTest, ProgramsStayRunnable) {
  Write("game.exe", Sample(64, 8));
  ASSERT_EQ(Copy("game.exe", "copy.exe"), 64);
  ASSERT_EQ(Copy("game.exe", "copy.txt"), 64);
  EXPECT_EQ(access((Root / "copy.exe").c_str(), X_OK), 0);
  struct stat st{};
  ASSERT_EQ(stat((Root / "copy.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0u);
}

TEST_F(LzCopyTest, DirectoriesAreMadeOnDosPaths) {
  EXPECT_EQ(plat::DosMkdir("C:\\one"), 0);
  EXPECT_EQ(plat::DosMkdir("C:\\one\\two"), 0);
  EXPECT_TRUE(fs::is_directory(Root / "one" / "two"));
  errno = 0;
  EXPECT_EQ(plat::DosMkdir("C:\\one"), -1);
  EXPECT_EQ(errno, EEXIST);
  for (const char* bad : {"C:\\a*b", "C:\\a\"b", "C:\\x?", "D:\\games", "C:\\tab\there"}) {
    SCOPED_TRACE(bad);
    errno = 0;
    EXPECT_EQ(plat::DosMkdir(bad), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(plat::DosMkdir("C:\\missing\\child"), -1);
}

} // namespace
