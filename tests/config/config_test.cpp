/*
 * Checks how the settings record in vtrx3.cfg is created, loaded, saved and rejected when too
 * short. Each test works through the relative file name and the global settings, so the fixture
 * brackets it with TempDirEnter and TempDirLeave. The record is 203 bytes: 195 reserved, then 8
 * bytes of fields with 16-bit values low byte first.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "recognition/ship_state.h"
#include "support/temp_dir.h"

static std::vector<uint8_t> FileBytes(const char* name) {
  // A file that cannot be opened yields an empty vector.
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { TempDirEnter(&dir); }
  void TearDown() override { TempDirLeave(&dir); }
  TempDir dir;
};

TEST_F(ConfigTest, MissingFileIsCreatedWithTheDefaults) {
  LoadConfig();
  std::vector<uint8_t> bytes = FileBytes("vtrx3.cfg");
  // Must stop the test on a mismatch, since the next line steps back 8 bytes from the end.
  ASSERT_EQ(bytes.size(), 203u);
  std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
  // 0x00 0x7D is 0x7D00, 32000; 0x50 0xC3 is 0xC350, 50000, which only fits 16 bits unsigned.
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x7D, 0x01, 0x45, 0x32, 0x00, 0x50, 0xC3}));
  for (int i = 0; i < 195; i++) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(settings.maxCoordinate, 32000);
  EXPECT_EQ(settings.missileFluxLoading, 50000);
}

TEST_F(ConfigTest, ReadRecordSetsSettingsAndMineDelay) {
  // Non-zero filler shows up a save that zeroes the reserved bytes.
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
  // The load runs in a child process, whose stderr must match the pattern.
  EXPECT_EXIT(LoadConfig(), ::testing::ExitedWithCode(2), "vtrx3.cfg");
}
