#include "older/galaxy_dialog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <vector>

#include "older/galaxy_config.h"
#include "older_fixture.h"
#include "recognition/sensor_display.h"
#include "support/temp_dir.h"

namespace {

class GalaxyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDirEnter(&dir);
    FreshOlderScreen();
  }
  void TearDown() override {
    OlderTearDown();
    TempDirLeave(&dir);
  }
  static void Run(const std::string& keys) {
    for (unsigned char k : keys) KeyPush(k);
    GalaxyDialog();
    EXPECT_EQ(KeyQueueLength(), 0) << "keys left over: the dialog asked less than expected";
    KeyQueueClear();
  }
  // Every line the dialog wrote, joined, to look for its messages.
  static std::string DialogText() {
    std::string all;
    for (int row = 3; row <= 15; row++) all += ScreenText(row, 51, 78) + "|";
    return all;
  }
  TempDir dir;
};

TEST_F(GalaxyDialogTest, ResizingTheGalaxy) {
  struct Case {
    const char* name;
    int16_t current;   // the ship's sector when the dialog opens
    std::string keys;  // the resize choice and its answers
    uint16_t lowest, highest;  // afterwards, from 1..500 before
    bool refused;      // "Galaxy size NOT adjusted."
  };
  const Case cases[] = {
      {"two sectors", -1, "2290\r310\r9\r10\r", 100, 499, false},
      {"neighbour on the other side", -1, "2290\r270\r9\r10\r", 100, 499, false},
      {"the known sector taken by Enter", 290, "2\r310\r9\r10\r", 100, 499, false},
      {"X coordinate 181", -1, "2290\r310\r181\r10\r", 1, 500, true},
      {"Enter with no sector known", -1, "2\r310\r9\r10\r", 1, 500, true},
      {"two equal sectors", -1, "2290\r290\r9\r10\r", 1, 500, true},
      {"low and high", -1, "150\r5049\r", 50, 5049, false},
      {"Enter keeps one", -1, "110\r\r", 10, 500, false},
      {"highest below lowest", -1, "1300\r200\r", 1, 500, true},
      {"out of range keeps the old", -1, "132768\r-1\r", 1, 500, false},
      {"no resize", -1, "\r", 1, 500, false},
  };
  sensorKind = 0;  // no page put back over the dialog: its text stays to be read
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    galaxy.lowestSector = 1;
    galaxy.highestSector = 500;
    ship2.currentSector = c.current;
    Run("y" + c.keys + "\r\r\r\r");  // zone, wrap, last ship and sound as they are
    EXPECT_EQ(galaxy.lowestSector, c.lowest);
    EXPECT_EQ(galaxy.highestSector, c.highest);
    EXPECT_EQ(DialogText().find("Galaxy size NOT adjusted.") != std::string::npos, c.refused) << DialogText();
  }
}

TEST_F(GalaxyDialogTest, ZoneWrapLastShipAndSound) {
  ship.target = '$';
  galaxy.lastShipLetter = '*';
  // No galaxy questions; last ship F brings the special target back to it.
  Run("\rfn");
  EXPECT_EQ(galaxy.lastShipLetter, 'F');
  EXPECT_EQ(ship.target, 'F');
  EXPECT_EQ(settings.soundEnabled, 0);
  // A zone outside the galaxy is not taken; wrap switched on.
  Run("y\r600\ry\r\r");
  EXPECT_EQ(galaxy.neutralZone, 290);
  EXPECT_EQ(galaxy.galaxyWraps, 1);
  Run("y\r350\r\r*y");
  EXPECT_EQ(galaxy.neutralZone, 350);
  EXPECT_EQ(galaxy.galaxyWraps, 1);  // Enter keeps it
  EXPECT_EQ(galaxy.lastShipLetter, '*');
  EXPECT_EQ(settings.soundEnabled, 1);
  // The file holds what the dialog ended with, every time.
  std::ifstream f(kGalaxyFileName, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_EQ(bytes.size(), 84u);
  EXPECT_EQ(bytes[77], '*');
  EXPECT_EQ(bytes[80] | bytes[81] << 8, 350);
  EXPECT_EQ(bytes[82], 1);
  EXPECT_EQ(bytes[83], 1);
}

TEST_F(GalaxyDialogTest, SensorPageShownIsPutBack) {
  // A scan on the sensor page, not yet saved into its image.
  RestoreWindow(windowRecords[6]);
  WriteAt(1, 1, "Sector scan row", 0x03);
  RestoreWindow(windowRecords[1]);
  Run("\r\r\r");
  EXPECT_EQ(ScreenText(2, 50, 64), "Sector scan row");
  EXPECT_EQ(currentWindow, 1);
}

TEST_F(GalaxyDialogTest, FailedSaveIsShownAndTheOldFileKept) {
  std::ofstream("vtrx2.cfg", std::ios::binary) << std::string(84, 'o');
  signal(SIGXFSZ, SIG_IGN);
  rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The last key answers "Press a key." under the message.
  for (unsigned char k : std::string("\r\r\r") + "q") KeyPush(k);
  sensorKind = 0;  // no page to put back: the dialog's text stays to be read
  GalaxyDialog();
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(KeyQueueLength(), 0);
  EXPECT_NE(DialogText().find("vtrx2.cfg NOT saved"), std::string::npos) << DialogText();
  std::ifstream f("vtrx2.cfg", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), std::string(84, 'o'));
}

}  // namespace
