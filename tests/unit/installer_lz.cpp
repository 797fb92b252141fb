// The expanding copy: files compressed by Debian's mscompress come back byte for byte, plain
// files are copied unchanged, and damaged sources, missing files and full disks are failures.
#include "platform/files/atomic_write.h"
#include "platform/files/dosdir.h"
#include "platform/files/dosfile.h"
#include "platform/files/lzexpand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Makes an empty temporary directory the drive C: of each test, so C:\\NAME in a call and Root /
// NAME on the host are the same file.
class LzCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dm-lz-XXXXXX").string();
    // mkdtemp writes the real name over the six X's, so it needs a writable buffer, and Root is
    // set only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Root = tmpl;
    plat::SetDriveCRoot(Root);
  }
  void TearDown() override {
    // The fault hook is shared by the whole process; left in place, it would break writes in later
    // tests.
    plat::SetFileWriteFault(nullptr);
    std::error_code ec;
    // With an error code, a failed clean-up does not throw out of TearDown.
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
    // An output left from an earlier call would make the check for its existence pass even if this
    // run wrote nothing.
    fs::remove(Root / (name + "_"));
    std::string cmd = "cd '" + Root.string() + "' && mscompress '" + name + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(Root / (name + "_"));
  }
  // Copies C:\FROM to C:\TO as the installer does: open both, copy, close both.
  LONG Copy(const std::string& from, const std::string& to) {
    OFSTRUCT a, b;
    HFILE in = LZOpenFile(("C:\\" + from).c_str(), &a, OF_READ);
    HFILE out = LZOpenFile(("C:\\" + to).c_str(), &b, OF_CREATE);
    // The handles go in unchecked. If an open failed, the handle is itself the error number, and
    // LZCopy returns it, which the tests of failed opens rely on.
    LONG r = LZCopy(in, out);
    LZClose(in);
    LZClose(out);
    return r;
  }

  // Counts everything in the drive's root, so an unfinished copy left under any name shows up as
  // one too many.
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(Root), {}));
  }

  fs::path Root;
};

// The same size and seed always give the same bytes, so a test can work out the expected contents
// again instead of keeping them.
Bytes Sample(size_t n, unsigned seed) {
  // Text-like runs with repeats (what LZ finds) mixed with noise (what it cannot).
  Bytes b(n);
  unsigned x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // Blocks of 64 bytes go in threes, one of noise and two of text: bytes 0 to 63 are noise, 64
    // to 191 repeat the 15-character phrase, and 192 starts noise again.
    b[i] = (i / 64) % 3 == 0 ? static_cast<unsigned char>(x >> 16) : "Dicemere rolls "[i % 15];
  }
  return b;
}

TEST_F(LzCopyTest, CompressedFilesExpandToTheirExactBytes) {
  // 4095, 4096 and 4097 lie on either side of the format's 4096-byte window, where positions wrap;
  // 70000 goes round it many times.
  for (size_t n : {16u, 17u, 100u, 4095u, 4096u, 4097u, 70000u}) {
    SCOPED_TRACE(n);
    Bytes original = Sample(n, static_cast<unsigned>(n));
    Write("orig.bin", original);
    if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
    ASSERT_NE(Read("orig.bin_"), original) << "the source should really be compressed";
    // The result is the expanded size, not the number of bytes read.
    EXPECT_EQ(Copy("orig.bin_", "out.bin"), static_cast<LONG>(n));
    EXPECT_EQ(Read("out.bin"), original);
  }
}

TEST_F(LzCopyTest, PlainFilesAreCopiedUnchanged) {
  // Nine bytes that begin like a compressed file. Only the full signature may start the expansion,
  // so these must come out as they are.
  Bytes partialMagic(plat::SzddMagic, plat::SzddMagic + 7); // one byte short of the signature
  partialMagic.push_back('x');
  partialMagic.push_back('y');
  for (const Bytes& b :
       {Bytes{}, Bytes{'a', 'b', 'c'}, Sample(15, 1), partialMagic, Sample(200000, 2)}) {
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
  // Ten bytes end inside the 14-byte header, fourteen hold the header and no data, and the last
  // cut loses a single byte. All are noticed, because the header states the expanded size.
  for (size_t keep : {size_t{10}, size_t{14}, packed.size() / 2, packed.size() - 1}) {
    SCOPED_TRACE(keep);
    Write("cut.bin", Bytes(packed.begin(), packed.begin() + static_cast<long>(keep)));
    EXPECT_EQ(Copy("cut.bin", "out.bin"), LZERROR_READ);
  }
  Bytes unknownMethod = packed;
  // The signature takes bytes 0 to 7, so index 8 is the first byte after it.
  unknownMethod[8] = 'Q'; // the method letter after the signature
  Write("odd.bin", unknownMethod);
  EXPECT_LT(Copy("odd.bin", "out.bin"), 0);
}

TEST_F(LzCopyTest, HandlesThatDidNotOpenGiveTheirOwnErrors) {
  Write("here.txt", Sample(100, 4));
  OFSTRUCT of;
  // A failed open returns a negative code that tells which side failed, bad source or bad
  // destination, and nErrCode keeps the system's reason.
  EXPECT_EQ(LZOpenFile("C:\\missing.txt", &of, OF_READ), LZERROR_BADINHANDLE);
  EXPECT_EQ(of.nErrCode, ENOENT);
  EXPECT_EQ(LZOpenFile("C:\\nodir\\x.txt", &of, OF_CREATE), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(LZOpenFile("C:\\bad|name.txt", &of, OF_CREATE), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(Copy("missing.txt", "out.txt"), LZERROR_BADINHANDLE);
  EXPECT_EQ(Copy("here.txt", "nodir\\out.txt"), LZERROR_BADOUTHANDLE);
  EXPECT_EQ(Copy("missing.txt", "nodir\\out.txt"), LZERROR_BADINHANDLE); // the source first
  // Numbers that no open gave out are refused too, again with the source reported first.
  EXPECT_EQ(LZCopy(12345, 67890), LZERROR_BADINHANDLE);
}

TEST_F(LzCopyTest, AFullDiskIsAWriteErrorAndKeepsTheFileThatWasThere) {
  Write("plain.txt", Sample(5000, 5));
  Write("orig.bin", Sample(5000, 6));
  plat::SetFileWriteFault([](const fs::path& p, size_t offset) {
    // Writes fail from byte 1000 on, and only for full.out, so a copy of 5000 bytes is already
    // under way when the disk is full.
    return p.filename() == "full.out" && offset >= 1000;
  });
  bool compressed = Compress("orig.bin");
  for (const char* source : {"plain.txt", "orig.bin_"}) {
    // Index 8 is the underscore in "orig.bin_" and a t in "plain.txt", so only the compressed
    // source is passed over when the tool is missing.
    if (!compressed && source[8] == '_') continue;
    SCOPED_TRACE(source);
    // First the name is free, and a failure must leave it free; then a file of 300 bytes has it,
    // and must survive.
    fs::remove(Root / "full.out");
    EXPECT_EQ(Copy(source, "full.out"), LZERROR_WRITE);
    EXPECT_FALSE(fs::exists(Root / "full.out")) << "a cut file was left under the name";
    Write("full.out", Sample(300, 9));
    EXPECT_EQ(Copy(source, "full.out"), LZERROR_WRITE);
    EXPECT_EQ(Read("full.out"), Sample(300, 9)) << "the file there before was lost";
    // The two sources and full.out make three; the bool adds one for orig.bin_ when it was made.
    EXPECT_EQ(Entries(), 3u + compressed) << "the unfinished copy was left beside it";
  }
  // Skipped only here, after the plain half has been tested.
  if (!compressed) GTEST_SKIP() << "mscompress is not installed";
}

TEST_F(LzCopyTest, AFileCopiedOntoItselfIsNeverTouched) {
  Write("self.bin", Sample(4000, 3));
  fs::create_hard_link(Root / "self.bin", Root / "hard.bin");
  fs::create_symlink("self.bin", Root / "soft.bin");
  // The same file under its own name, in capitals, through a hard link, through a symbolic link
  // and with a leading dot. Comparing names would miss some of these.
  for (const char* dest : {"self.bin", "SELF.BIN", "hard.bin", "soft.bin", ".\\self.bin"}) {
    SCOPED_TRACE(dest);
    // The copy counts as done and gives the full size, though nothing needs to be written.
    EXPECT_EQ(Copy("self.bin", dest), 4000);
    EXPECT_EQ(Read("self.bin"), Sample(4000, 3));
    EXPECT_TRUE(fs::is_symlink(Root / "soft.bin"));
    // Only the file and its two links are there, so the name in capitals did not make a second
    // file.
    EXPECT_EQ(Entries(), 3u);
  }
  // A compressed file named as its own destination is not expanded over itself either.
  Write("orig.bin", Sample(3000, 4));
  if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
  Bytes packed = Read("orig.bin_");
  // The packed size comes back, not 3000, which shows that nothing was expanded.
  EXPECT_EQ(Copy("orig.bin_", "orig.bin_"), static_cast<LONG>(packed.size()));
  EXPECT_EQ(Read("orig.bin_"), packed);
}

// A link under a destination's name, planted or left by anyone, is replaced by the copy: the
// file it points to, or the name it points at, is never written through it.
TEST_F(LzCopyTest, ALinkUnderTheDestinationsNameIsReplacedNotWrittenThrough) {
  Write("source.txt", Sample(700, 5));
  Write("victim.txt", Sample(520, 6));
  fs::create_symlink(Root / "victim.txt", Root / "readme.txt");
  fs::create_symlink(Root / "absent.txt", Root / "dangling.txt");
  for (const char* dest : {"readme.txt", "dangling.txt"}) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(Copy("source.txt", dest), 700);
    EXPECT_FALSE(fs::is_symlink(Root / dest));
    EXPECT_EQ(Read(dest), Sample(700, 5));
  }
  EXPECT_EQ(Read("victim.txt"), Sample(520, 6));
  EXPECT_FALSE(fs::exists(Root / "absent.txt"));
}

TEST_F(LzCopyTest, AKillDuringACopyLeavesTheOldFileUnderTheName) {
  Write("big.bin", Sample(200000, 8));
  Write("dest.bin", Sample(500, 1));
  // The copy runs in a child process, so the kill ends that process and not the test program.
  pid_t child = fork();
  if (child == 0) {
    plat::SetFileWriteFault([](const fs::path&, size_t offset) {
      // SIGKILL cannot be caught, so no clean-up code runs. It strikes halfway through the 200000
      // bytes.
      if (offset == 100000) ::kill(::getpid(), SIGKILL);
      return false;
    });
    Copy("big.bin", "dest.bin");
    // Reached only if the kill did not happen; the parent then sees a normal exit and fails. _exit
    // keeps the child from going on with the rest of the tests.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Read("dest.bin"), Sample(500, 1));
  // What the dead copy left beside the name is cleared by the next copy to it.
  EXPECT_EQ(Copy("big.bin", "dest.bin"), 200000);
  EXPECT_EQ(Read("dest.bin"), Sample(200000, 8));
  // Only the source and the destination remain.
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(LzCopyTest, WhatIsNoFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading would wait for a writer that never comes.
  ASSERT_EQ(::mkfifo((Root / "fifo.wav").c_str(), 0666), 0);
  fs::create_directories(Root / "dir.wav");
  fs::create_symlink("/dev/null", Root / "null.wav");
  Write("plain.txt", Sample(100, 2));
  OFSTRUCT of;
  for (const char* name : {"C:\\fifo.wav", "C:\\dir.wav", "C:\\null.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LZOpenFile(name, &of, OF_READ), LZERROR_BADINHANDLE);
    EXPECT_NE(of.nErrCode, 0);
    // Creating over such a name is refused as well, so the FIFO and the directory are still there
    // at the end and nothing is written to the device.
    EXPECT_EQ(LZOpenFile(name, &of, OF_CREATE), LZERROR_BADOUTHANDLE);
    EXPECT_EQ(_lopen(name, OF_READ), HFILE_ERROR);
  }
  EXPECT_TRUE(fs::is_fifo(Root / "fifo.wav"));
  EXPECT_TRUE(fs::is_directory(Root / "dir.wav"));
}

TEST_F(LzCopyTest, ACopyTriedAgainOnTheSameHandlesStartsOver) {
  Bytes original = Sample(3000, 7);
  Write("orig.bin", original);
  if (!Compress("orig.bin")) GTEST_SKIP() << "mscompress is not installed";
  OFSTRUCT a, b;
  HFILE in = LZOpenFile("C:\\orig.bin_", &a, OF_READ);
  HFILE out = LZOpenFile("C:\\out.bin", &b, OF_CREATE);
  EXPECT_EQ(LZCopy(in, out), 3000);
  // Both handles go back to their start: without that, the second copy would find nothing to read
  // or would append, giving 6000 bytes.
  EXPECT_EQ(LZCopy(in, out), 3000);
  LZClose(in);
  LZClose(out);
  EXPECT_EQ(Read("out.bin"), original);
}

TEST_F(LzCopyTest, ProgramsStayRunnable) {
  Write("game.exe", Sample(64, 8));
  ASSERT_EQ(Copy("game.exe", "copy.exe"), 64);
  // The same source under two names: whether the copy may be run depends on the name it is given,
  // not on its contents.
  ASSERT_EQ(Copy("game.exe", "copy.txt"), 64);
  EXPECT_EQ(access((Root / "copy.exe").c_str(), X_OK), 0);
  struct stat st {};
  ASSERT_EQ(stat((Root / "copy.txt").c_str(), &st), 0);
  // 0111 covers the execute bits of owner, group and others.
  EXPECT_EQ(st.st_mode & 0111, 0u);
}

// The installed installer run again from its own folder copies itself onto itself while it
// runs, and a copy of the game may be running while a new one is installed: the system refuses
// to open a running program for writing, but the copy never writes into a destination, it puts
// a new file in its place (and nothing at all when the destination is the source).
TEST_F(LzCopyTest, ARunningProgramIsItsOwnCopyAndCanBeReplaced) {
  fs::copy_file("/bin/sleep", Root / "run.exe");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl((Root / "run.exe").c_str(), "run.exe", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the child runs the program, its file is not busy yet.
  for (int i = 0; i < 200; ++i) {
    int fd = open((Root / "run.exe").c_str(), O_WRONLY);
    if (fd < 0) break;
    close(fd);
    usleep(10000);
  }
  ASSERT_EQ(errno, ETXTBSY);
  const auto size = static_cast<LONG>(fs::file_size(Root / "run.exe"));
  EXPECT_EQ(Copy("run.exe", "run.exe"), size);
  EXPECT_EQ(Copy("run.exe", ".\\RUN.EXE"), size);
  Write("new.exe", Sample(500, 11));
  EXPECT_EQ(Copy("new.exe", "run.exe"), 500);
  EXPECT_EQ(Read("run.exe"), Sample(500, 11));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(LzCopyTest, DirectoriesAreMadeOnDosPaths) {
  EXPECT_EQ(plat::DosMkdir("C:\\one"), 0);
  EXPECT_EQ(plat::DosMkdir("C:\\one\\two"), 0);
  EXPECT_TRUE(fs::is_directory(Root / "one" / "two"));
  // Cleared first, so the value checked afterwards comes from this call.
  errno = 0;
  EXPECT_EQ(plat::DosMkdir("C:\\one"), -1);
  EXPECT_EQ(errno, EEXIST);
  // Characters DOS does not allow in a name, a drive other than C:, and a real tab character,
  // which is what \\t before "here" puts into the last path.
  for (const char* bad : {"C:\\a*b", "C:\\a\"b", "C:\\x?", "D:\\games", "C:\\tab\there"}) {
    SCOPED_TRACE(bad);
    errno = 0;
    EXPECT_EQ(plat::DosMkdir(bad), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  // Only the last part of a path is made, so a missing parent is a failure.
  EXPECT_EQ(plat::DosMkdir("C:\\missing\\child"), -1);
}

} // namespace
