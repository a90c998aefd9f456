/*
 * Checks how the 84-byte record in vtrx2.cfg is loaded into the shared globals galaxy, settings
 * and ship, and written back from them. Most tests lay down raw bytes, call LoadGalaxyConfig and
 * then compare the globals or the file itself, so the byte layout is pinned down apart from the
 * code that reads it. The fixture enters a temporary folder first, because the file is named
 * without a path. The last test goes on from loading to the navigation functions, which work on
 * the same globals.
 */
#include "older/galaxy_config.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "older/galaxy.h"
#include "older/navigation2.h"
#include "older/ship2.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> FileBytes(const char* name) {
  // A file that cannot be opened reads as an empty vector, so a comparison with a full record then
  // fails.
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // a load follows.
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class GalaxyConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDirEnter(&dir);
    ShipStateInit();
    OlderShipInit();
  }
  void TearDown() override { TempDirLeave(&dir); }
  TempDir dir;
};

TEST_F(GalaxyConfigTest, MissingFileIsCreatedWithTheDefaults) {
  // Set to 0 so that the 1 expected below can only come from the load.
  settings.soundEnabled = 0;
  LoadGalaxyConfig();
  std::vector<uint8_t> expected(75, 0);
  // Numbers stand low byte first: 0xF3 0x01 is 499, the highest sector; 0x64 0x00 is 100, the
  // lowest; 0x22 0x01 is 290, the neutral zone. Sound and wrap close the record.
  for (int b : {0xF3, 0x01, int{'Z'}, 0x64, 0x00, 0x22, 0x01, 0x01, 0x00}) expected.push_back(static_cast<uint8_t>(b));
  EXPECT_EQ(FileBytes("vtrx2.cfg"), expected);
  EXPECT_EQ(galaxy.lowestSector, 100);
  EXPECT_EQ(settings.soundEnabled, 1);
  EXPECT_EQ(ship.target, 'Z');
}

TEST_F(GalaxyConfigTest, RecordRoundTripKeepsTheReservedBytes) {
  std::vector<uint8_t> record(84);
  // The 75 values all differ, so a reserved byte lost or moved shows up.
  for (int i = 0; i < 75; i++) record[i] = static_cast<uint8_t>(i * 7 + 1);
  const uint8_t fields[] = {0xE8, 0x03, '*', 0x0A, 0x00, 0x2C, 0x01, 0x00, 0x01};
  std::copy(std::begin(fields), std::end(fields), record.begin() + 75);
  WriteFile("vtrx2.cfg", record);
  LoadGalaxyConfig();
  EXPECT_EQ(galaxy.highestSector, 1000);
  EXPECT_EQ(galaxy.lastShipLetter, '*');
  EXPECT_EQ(galaxy.lowestSector, 10);
  EXPECT_EQ(galaxy.neutralZone, 300);
  EXPECT_EQ(settings.soundEnabled, 0);
  EXPECT_EQ(galaxy.galaxyWraps, 1);
  EXPECT_EQ(ship.target, 'Z');  // '*' is no target
  // With the file gone, the reserved bytes can only come back from what the load kept in memory.
  ASSERT_EQ(std::remove("vtrx2.cfg"), 0);
  int err;
  ASSERT_TRUE(SaveGalaxyConfig(&err));
  EXPECT_EQ(FileBytes("vtrx2.cfg"), record);
}

TEST_F(GalaxyConfigTest, ShortOrUnreadableFileEndsWithTheIoErrorReport) {
  WriteFile("vtrx2.cfg", std::vector<uint8_t>(83, 0));
  // The load runs in a child process, whose exit leaves this one running; the name is looked for
  // in its error output.
  EXPECT_EXIT(LoadGalaxyConfig(), ::testing::ExitedWithCode(1), "vtrx2.cfg");
  // A name that is there but cannot be opened is not replaced by the
  // defaults (a link to itself fails to open even for root).
  ASSERT_EQ(std::remove("vtrx2.cfg"), 0);
  ASSERT_EQ(symlink("vtrx2.cfg", "vtrx2.cfg"), 0);
  EXPECT_EXIT(LoadGalaxyConfig(), ::testing::ExitedWithCode(1), "vtrx2.cfg");
  struct stat st;
  // lstat looks at the link itself; stat would follow it round and fail.
  ASSERT_EQ(lstat("vtrx2.cfg", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(GalaxyConfigTest, SaveFailureLeavesTheOldFileWhole) {
  std::vector<uint8_t> old(84, 0x22);
  WriteFile("vtrx2.cfg", old);
  LoadGalaxyConfig();
  galaxy.highestSector = 777;
  // A file size limit makes the write fail, whoever runs the test.
  signal(SIGXFSZ, SIG_IGN);
  rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Ten bytes cannot hold the record. Only the soft limit drops, so it can be raised again without
  // privileges.
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int err = 0;
  bool saved = SaveGalaxyConfig(&err);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(saved);
  EXPECT_NE(err, 0);
  EXPECT_EQ(FileBytes("vtrx2.cfg"), old);
}

// A value the dialog could not have made gets its default; the file keeps
// its bytes, and values the dialog can make stay as read.
TEST_F(GalaxyConfigTest, ValuesOutOfTheDialogsRangeGetTheirDefaults) {
  // Each field is judged alone: in the third row 32768 falls back to 100 while the highest sector
  // stays 120.
  struct Case {
    uint16_t lowest, highest;
    uint8_t lastShip, wrap;
    uint16_t wantLowest, wantHighest;
    char wantLastShip;
  } cases[] = {
      {40000, 65535, 0xFF, 7, 100, 499, 'Z'},
      {0, 32767, '*', 1, 0, 32767, '*'},
      {32768, 120, 'a', 2, 100, 120, 'Z'},
      {5, 32768, 'A', 0, 5, 499, 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lowest);
    std::vector<uint8_t> record(84, 0);
    const uint8_t fields[] = {static_cast<uint8_t>(c.highest & 0xFF), static_cast<uint8_t>(c.highest >> 8),
                              c.lastShip, static_cast<uint8_t>(c.lowest & 0xFF), static_cast<uint8_t>(c.lowest >> 8),
                              0x22, 0x01, 0x01, c.wrap};
    std::copy(std::begin(fields), std::end(fields), record.begin() + 75);
    WriteFile("vtrx2.cfg", record);
    LoadGalaxyConfig();
    EXPECT_EQ(galaxy.lowestSector, c.wantLowest);
    EXPECT_EQ(galaxy.highestSector, c.wantHighest);
    EXPECT_EQ(galaxy.lastShipLetter, c.wantLastShip);
    EXPECT_EQ(galaxy.galaxyWraps, c.wrap) << "any byte, as the start screen lists it";
    EXPECT_EQ(ship.target, c.wantLastShip == '*' ? 'Z' : c.wantLastShip);
    EXPECT_EQ(FileBytes("vtrx2.cfg"), record);
  }
}

// Any 84 bytes load, and the navigation on top of them neither crashes
// nor divides by zero (the sanitiser build checks the latter).
TEST_F(GalaxyConfigTest, AnyRecordIsSafeToFlyIn) {
  std::mt19937 dice(84);
  std::vector<uint8_t> record(84);
  const uint16_t edges[] = {0, 1, 99, 100, 32767, 32768, 65534, 65535};
  for (int round = 0; round < 400; round++) {
    for (uint8_t& b : record) b = static_cast<uint8_t>(dice());
    // Round 26, for example, takes high = edges[2] = 99 and low = edges[3] = 100, a galaxy of no
    // sectors.
    if (round < 64) {  // every pair of edge values for lowest and highest
      uint16_t high = edges[round % 8], low = edges[round / 8];
      record[75] = high & 0xFF;
      record[76] = high >> 8;
      record[78] = low & 0xFF;
      record[79] = low >> 8;
    }
    WriteFile("vtrx2.cfg", record);
    LoadGalaxyConfig();
    for (int16_t current : {int16_t{-1}, int16_t{0}, int16_t{100}, int16_t{290}, int16_t{32767}}) {
      ship2.currentSector = current;
      ship2.destinationSector = static_cast<int16_t>(galaxy.lowestSector);
      CheckEdge();
      int heading = 0;
      // A galaxy without usable geometry must give no heading, so success here implies
      // GalaxyUsable.
      if (HeadingToSector(galaxy, current, ship2.destinationSector, &heading)) {
        EXPECT_TRUE(GalaxyUsable(galaxy));
        EXPECT_GE(heading, -180);
        EXPECT_LE(heading, 180);
      }
      if (!GalaxyUsable(galaxy)) {
        EXPECT_FALSE(ship2.atEdge);
      }
    }
  }
}

}  // namespace
