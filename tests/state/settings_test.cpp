/*
 * Loads and saves a 203-byte vtrx3.cfg in the working directory and compares the file with the
 * globals `settings` and `ship`. The record holds 195 reserved bytes, then the settings at offsets
 * 195 to 202, with two-byte numbers low byte first. The tests prepare the file, or leave it out,
 * before calling LoadConfig. Those that check the mine delay in `ship` run ShipStateInit first, so
 * the value seen afterwards comes from the load. Loads expected to end the process run in a child
 * through EXPECT_EXIT.
 */
#include "state/settings.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "sound/tones.h"
#include "state/ship_state.h"
#include "support/temp_dir.h"

// A file that cannot be opened yields an empty vector, so a missing file shows up as a size or
// content mismatch.
static std::vector<uint8_t> FileBytes(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The program opens its file by a relative name, so each test gets its own directory and starts
// without a vtrx3.cfg.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { TempDirEnter(&dir); }
  void TearDown() override { TempDirLeave(&dir); }
  TempDir dir;
};

TEST_F(ConfigTest, MissingFileIsCreatedWithTheDefaults) {
  LoadConfig();
  std::vector<uint8_t> bytes = FileBytes("vtrx3.cfg");
  // This has to stop the test on a mismatch, because the lines below step back 8 bytes from the
  // end and index up to 194.
  ASSERT_EQ(bytes.size(), 203u);
  std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
  // The low byte comes first: 00 7D is 0x7D00 = 32000, 32 00 is a mine delay of 50, and 50 C3 is
  // 0xC350 = 50000.
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x7D, 0x01, 0x45, 0x32, 0x00, 0x50, 0xC3}));
  for (int i = 0; i < 195; i++) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(settings.maxCoordinate, 32000);
  EXPECT_EQ(settings.missileFluxLoading, 50000);
}

TEST_F(ConfigTest, ReadRecordSetsSettingsAndMineDelay) {
  // The 0xAB filling marks the reserved bytes, so a save that cleared them would fail the last
  // comparison.
  std::vector<uint8_t> record(203, 0xAB);
  const uint8_t fields[] = {0x10, 0x27, 0x02, 'Z', 0x19, 0x00, 0x34, 0x12};
  std::copy(std::begin(fields), std::end(fields), record.begin() + 195);
  std::ofstream("vtrx3.cfg", std::ios::binary).write(reinterpret_cast<char*>(record.data()), 203);
  ShipStateInit();
  LoadConfig();
  EXPECT_EQ(settings.maxCoordinate, 10000);
  EXPECT_EQ(settings.soundEnabled, 2);
  EXPECT_FALSE(SoundOn());  // any value but 1 is off
  EXPECT_EQ(settings.scanCountLetter, 'Z');
  EXPECT_EQ(settings.defaultMineDelay, 25);
  EXPECT_EQ(ship.mineDelay, 25);
  EXPECT_EQ(settings.missileFluxLoading, 0x1234);

  // Saving writes the same bytes back, reserved bytes included.
  int err;
  ASSERT_TRUE(SaveConfig(&err));
  EXPECT_EQ(FileBytes("vtrx3.cfg"), record);
}

TEST_F(ConfigTest, ShortFileEndsWithTheIoErrorReport) {
  std::ofstream("vtrx3.cfg", std::ios::binary) << "short";
  EXPECT_EXIT(LoadConfig(), ::testing::ExitedWithCode(1), "vtrx3.cfg");
}

// Any failure to read the record but its absence is reported, and the
// file stays as it was: the user's settings are never replaced.
TEST_F(ConfigTest, UnreadableFileIsReportedAndLeftAlone) {
  struct Unreadable {
    const char* what;
    void (*make)();
    const char* message;
  };
  const Unreadable cases[] = {
      {"symlink loop", [] { ASSERT_EQ(symlink("vtrx3.cfg", "vtrx3.cfg"), 0); }, "vtrx3.cfg: Too many levels"},
      {"FIFO", [] { ASSERT_EQ(mkfifo("vtrx3.cfg", 0600), 0); }, "vtrx3.cfg: not a regular file"},
      {"no read permission", [] {
         // The file has the full 203 bytes, so its length gives no reason to fail. Mode 0200 still
         // permits writing, so the permissions alone would not stop a replacement.
         std::ofstream("vtrx3.cfg", std::ios::binary) << std::string(203, 'k');
         chmod("vtrx3.cfg", 0200);
       }, "vtrx3.cfg: Permission denied"},
  };
  // A child killed by a signal does not count as failed here; it must exit by itself with a
  // nonzero status.
  auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
  for (const Unreadable& c : cases) {
    unlink("vtrx3.cfg");
    c.make();
    if (std::string(c.what) == "no read permission" && geteuid() == 0) continue;  // root reads anyway
    struct stat before;
    // lstat looks at the link itself, where stat would follow the loop and fail.
    ASSERT_EQ(lstat("vtrx3.cfg", &before), 0);
    // The alarm ends a load that blocks, as opening a FIFO with no writer can. _exit(0) turns a
    // load that returns into a status `failed` rejects.
    EXPECT_EXIT({ alarm(5); LoadConfig(); _exit(0); }, failed, c.message) << c.what;
    struct stat after;
    ASSERT_EQ(lstat("vtrx3.cfg", &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(after.st_size, before.st_size) << c.what;
  }
}

struct RangeCase {
  int offset;  // of the field in the record
  std::vector<uint8_t> bytes;
  bool kept;   // within what the dialog accepts
};

// Out of range, the default takes the setting's place in memory only;
// at the edges of the range the value stays.
TEST_F(ConfigTest, SettingsOutsideTheDialogsRangeGetTheirDefaults) {
  // The letter counts from 'A' = 1, so 0xFF is 255 - 64 = 191 and '[' is 91 - 64 = 27, one past
  // 'Z'. The two-byte values are signed for the mine delay: 00 80 is 0x8000, or -32768.
  const RangeCase cases[] = {
      {195, {0xFF, 0xFF}, false},  // coordinate -1
      {195, {0x01, 0x7D}, false},  // 32001
      {195, {0x00, 0x00}, true},   // 0
      {198, {0xFF}, false},        // 191 ships to scan
      {198, {'@'}, false},         // none
      {198, {'['}, false},         // 27
      {198, {'A'}, true},
      {199, {0x00, 0x80}, false},  // mine delay -32768
      {199, {0x00, 0x00}, false},
      {199, {0x33, 0x00}, false},  // 51
      {199, {0x01, 0x00}, true},
      {201, {0x00, 0x00}, false},  // flux 0
      {201, {0x51, 0xC3}, false},  // 50001
      {201, {0x01, 0x00}, true},
  };
  for (const RangeCase& c : cases) {
    SettingsDefaults();
    Settings defaults = settings;
    std::vector<uint8_t> record(203, 0x5A);
    EncodeSettings(defaults, record.data());
    // Filling after the encode gives the reserved bytes 0x5A whatever the defaults put there; the
    // eight setting bytes stay as encoded.
    std::fill(record.begin(), record.begin() + 195, 0x5A);
    std::copy(c.bytes.begin(), c.bytes.end(), record.begin() + c.offset);
    std::ofstream("vtrx3.cfg", std::ios::binary).write(reinterpret_cast<char*>(record.data()), 203);
    ShipStateInit();
    LoadConfig();
    Settings decoded;
    DecodeSettings(record.data(), &decoded);
    // One choice serves every field because only the field at c.offset departs from the defaults;
    // the others decode to their defaults either way.
    Settings expected = c.kept ? decoded : defaults;
    std::string what = "offset " + std::to_string(c.offset) + " byte " + std::to_string(c.bytes[0]);
    EXPECT_EQ(settings.maxCoordinate, expected.maxCoordinate) << what;
    EXPECT_EQ(settings.scanCountLetter, expected.scanCountLetter) << what;
    EXPECT_EQ(settings.defaultMineDelay, expected.defaultMineDelay) << what;
    EXPECT_EQ(ship.mineDelay, expected.defaultMineDelay) << what;
    EXPECT_EQ(settings.missileFluxLoading, expected.missileFluxLoading) << what;
    EXPECT_EQ(settings.reserved[0], 0x5A) << what;
    EXPECT_EQ(FileBytes("vtrx3.cfg"), record) << "the file is kept until saved; " << what;
  }
}
