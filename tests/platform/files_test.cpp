// Files the program writes, against what another user of a shared folder
// could have planted in it.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

std::string Contents(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> Names() {
  std::set<std::string> names;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.insert(e->d_name);
  closedir(d);
  return names;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDirEnter(&dir);
    std::ofstream("victim") << "precious";
  }
  void TearDown() override {
    std::string unused;
    FilesUseDirectory("", &unused);
    TempDirLeave(&dir);
  }
  TempDir dir;
};

// The old fixed temporary name, planted as a symlink, is left alone; the
// record keeps the mode its owner gave it; nothing else is left behind.
TEST_F(FilesTest, RecordWriteGoesOnlyToItsOwnName) {
  ASSERT_EQ(symlink("victim", "vtrx3.cfg.tmp"), 0);
  std::ofstream("vtrx3.cfg") << "old";
  ASSERT_EQ(chmod("vtrx3.cfg", 0600), 0);
  const uint8_t record[4] = {1, 2, 3, 4};
  int err = 0;
  ASSERT_EQ(FileWriteRecord("vtrx3.cfg", record, 4, &err), FILE_OK) << err;
  EXPECT_EQ(Contents("victim"), "precious");
  EXPECT_EQ(Contents("vtrx3.cfg"), std::string("\x01\x02\x03\x04"));
  struct stat st;
  ASSERT_EQ(lstat("vtrx3.cfg", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(lstat("vtrx3.cfg.tmp", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Names(), (std::set<std::string>{"victim", "vtrx3.cfg", "vtrx3.cfg.tmp"}));
}

// The log is appended to in place: a symlink or a FIFO in its name is
// refused, and what it points at stays as it was.
TEST_F(FilesTest, AppendRefusesSymlinksAndFifos) {
  ASSERT_EQ(symlink("victim", "VTRX3.LOG"), 0);
  ASSERT_EQ(mkfifo("FIFO.LOG", 0600), 0);
  for (const char* name : {"VTRX3.LOG", "FIFO.LOG"}) {
    int err = 0;
    int fd = FileOpenAppend(name, &err);
    EXPECT_LT(fd, 0) << name;
    if (fd >= 0) close(fd);
    EXPECT_NE(err, 0) << name;
  }
  EXPECT_EQ(Contents("victim"), "precious");
  int err = 0;
  int fd = FileOpenAppend("NEW.LOG", &err);
  ASSERT_GE(fd, 0) << err;
  EXPECT_EQ(write(fd, "x", 1), 1);
  close(fd);
  EXPECT_EQ(Contents("NEW.LOG"), "x");
}

// The files' directory is made with its parents and every file goes into
// it; one that cannot be a directory is refused by name.
TEST_F(FilesTest, FilesGoToTheirDirectory) {
  std::string message;
  ASSERT_TRUE(FilesUseDirectory("games/bbs1/", &message)) << message;
  struct stat st;
  ASSERT_EQ(stat("games/bbs1", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(FilePath("vtrx3.cfg"), "games/bbs1/vtrx3.cfg");
  EXPECT_EQ(FilePath("/etc/x"), "/etc/x");
  const uint8_t record[2] = {7, 8};
  int err = 0;
  ASSERT_EQ(FileWriteRecord("vtrx3.cfg", record, 2, &err), FILE_OK) << err;
  EXPECT_EQ(Contents("games/bbs1/vtrx3.cfg"), "\x07\x08");
  uint8_t back[2] = {};
  EXPECT_EQ(FileReadRecord("vtrx3.cfg", back, 2, &err), FILE_OK);
  EXPECT_EQ(back[1], 8);
  EXPECT_EQ(Names(), (std::set<std::string>{"games", "victim"}));

  EXPECT_FALSE(FilesUseDirectory("victim/sub", &message));
  EXPECT_EQ(message, "Cannot keep the game's files in victim/sub: Not a directory");
  EXPECT_FALSE(FilesUseDirectory("victim", &message));
  EXPECT_EQ(message, "Cannot keep the game's files in victim: Not a directory");
  ASSERT_TRUE(FilesUseDirectory("", &message));
  EXPECT_EQ(FilePath("vtrx3.cfg"), "vtrx3.cfg");
}

// A working directory the settings cannot be created in is named by its
// full path. Root writes anywhere a mode forbids, so it gets sysfs.
TEST_F(FilesTest, UnwritableWorkingDirectoryIsNamedInTheReport) {
  std::string folder = dir.path + "/readonly";
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  } else {
    folder = "/sys";
    int probe = open("/sys/vtrx-probe", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (probe >= 0) {
      close(probe);
      unlink("/sys/vtrx-probe");
      GTEST_SKIP() << "no directory here refuses root";
    }
  }
  EXPECT_EXIT(
      {
        if (chdir(folder.c_str()) != 0) _exit(9);
        const uint8_t record[1] = {0};
        int err = 0;
        if (FileWriteRecord("vtrx3.cfg", record, 1, &err) == FILE_OK) _exit(8);
        IoErrorHalt("vtrx3.cfg", err);
      },
      ::testing::ExitedWithCode(1),
      "^I/O error on vtrx3.cfg: Permission denied \\(the directory " + folder + " cannot be written\\)\n$");
}

}  // namespace
