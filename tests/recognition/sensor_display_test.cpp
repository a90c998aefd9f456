// Scan headers open the tactical sensor display; the scan's rows go there
// and each kind of scan keeps its last picture.
#include "recognition/sensor_display.h"

#include "recognition_fixture.h"

namespace {

const std::string kHeadings = "\xCD\xCD\xB8Shp Distance Bearing Heading Speed\xD5\xCD\xCD\xCD\xCD\xCD";
const std::string kClosingFrame = "\r\n   +------------------------------+";

std::string Pads(int n) { return std::string(n, '\xCD'); }

std::string Title(const std::string& header) {
  char out[400];
  int n = SensorTitle(header.data(), static_cast<int>(header.size()), out, sizeof out);
  return std::string(out, n);
}

TEST(SensorTitle, NameCentredToThirtyThenTheHeadings) {
  struct Case {
    std::string header, title;
  } cases[] = {
      {"Sector Scan mag:1x (s:12 -7)", Pads(5) + "\xB8Sector Scan mag:1x\xD5" + Pads(5) + kHeadings},
      {"Range Scan Dist:1000   (s:1 2)", Pads(4) + "\xB8Range Scan Dist:1000\xD5" + Pads(4) + kHeadings},
      {"A 27-character scan name ok (s:1 2)", "\xB8" "A 27-character scan name ok\xD5" + Pads(1) + kHeadings},
      {"A 28-character scan name, ok(s:", "\xB8" "A 28-character scan name, ok\xD5" + kHeadings},
      {"(s:1 2)", Pads(14) + "\xB8\xD5" + Pads(14) + kHeadings},
      {"No parenthesis at all", Pads(3) + "\xB8No parenthesis at all\xD5" + Pads(4) + kHeadings},
  };
  for (const Case& c : cases) EXPECT_EQ(Title(c.header), c.title) << c.header;
}

class SensorDisplayTest : public RecognitionTest {
 protected:
  // Row r of the sensor window's interior, as far as the row text goes.
  static std::string SensorRow(int r, int width = 30) { return ScreenText(1 + r, 2, 1 + width); }
};

TEST_F(SensorDisplayTest, SectorScanHeaderOpensTheDisplay) {
  Feed("\r\n   Sector Scan mag:1x (s:12 -7)\r");
  EXPECT_EQ(ReactedChecks(), std::vector<int>{4});
  EXPECT_EQ(currentWindow, 5);
  EXPECT_EQ(sensorKind, 1);
  EXPECT_EQ(ship.sectorX, 12);
  EXPECT_EQ(ship.sectorY, -7);
  EXPECT_TRUE(ship.sectorKnown);
  EXPECT_FALSE(hostStream.sensorRowOpen);
  EXPECT_EQ(Captured(), "");
  std::string title = Pads(5) + "\xB8Sector Scan mag:1x\xD5" + Pads(5) + kHeadings;
  EXPECT_EQ(ScreenText(1, 1, 74), "\xC9" + title);  // the indicator column's frame joins at 75
  EXPECT_EQ(ScreenAttr(10, 1), 0x13);
  EXPECT_EQ(text.x, 1);  // the rows start at the interior's top left
  EXPECT_EQ(text.y, 1);
  EXPECT_EQ(text.left, 1);
  EXPECT_EQ(text.top, 1);
}

TEST_F(SensorDisplayTest, OtherMagnificationIsNotAScanHeader) {
  Feed("\r\n   Sector Scan mag:2x (s:12 -7)\r");
  EXPECT_EQ(ReactedChecks(), std::vector<int>{});
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(sensorKind, 2);
}

TEST_F(SensorDisplayTest, RangeScanHeaderWithABlankBeforeX) {
  ship.sectorKnown = true;
  Feed("\r\n   Range Scan Dist:1000 (s: 12 -7)\r");
  EXPECT_EQ(ReactedChecks(), std::vector<int>{5});
  EXPECT_EQ(currentWindow, 5);
  EXPECT_EQ(sensorKind, 2);
  EXPECT_FALSE(ship.sectorKnown);
  EXPECT_EQ(ship.sectorX, 0);
}

TEST_F(SensorDisplayTest, HeaderWithoutSectorStillOpens) {
  ship.sectorKnown = true;
  Feed("\r\n   Range Scan Dist:1000 around Rigel\r");
  EXPECT_EQ(currentWindow, 5);
  EXPECT_FALSE(ship.sectorKnown);
}

// A scan: header, opening frame, rows, closing frame and three more
// characters, after which the terminal window is current again. The
// closing frame counts only after a row.
void OpenScan(const std::string& header) { Feed("\r\n   " + header + "\r"); }
void FinishScan(const std::string& rows) {
  Feed("\n   +------------------------------+" + rows + kClosingFrame + "\r\n>");
}

TEST_F(SensorDisplayTest, RowsGoToTheSensorWindowAndTheStreamComesBack) {
  ship.target = 'C';
  OpenScan("Sector Scan mag:1x (s:12 -7)");
  FinishScan(
      "\r\n   |A   12.3   45  090  5   |"
      "\r\n   |B    3.0  270  180  0   |"
      // Game text inside the scan is not recognised.
      "\r\n***\r\nFire control Lock removed!\r");
  EXPECT_EQ(ReactedChecks(), std::vector<int>{4});
  EXPECT_EQ(ship.target, 'C');
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(Captured(), "");
  EXPECT_EQ(SensorRow(1), "A   12.3   45  090  5   |     ");
  EXPECT_EQ(SensorRow(2), "B    3.0  270  180  0   |     ");

  Feed("***\r\nFire control Lock removed!\r");
  EXPECT_EQ(ship.target, ' ');
}

TEST_F(SensorDisplayTest, EachKindKeepsItsLastPicture) {
  OpenScan("Sector Scan mag:1x (s:1 1)");
  FinishScan("\r\n   |S1 sector row|");
  EXPECT_EQ(SensorRow(1, 13), "S1 sector row");

  // A second sector scan saves the picture and shows it again until its
  // own rows overwrite it.
  OpenScan("Sector Scan mag:1x (s:1 1)");
  EXPECT_EQ(SensorRow(1, 13), "S1 sector row");
  FinishScan("\r\n   |S2 sector row|");

  // A range scan: the range page, blank so far, is shown.
  OpenScan("Range Scan Dist:500 (s:1 1)");
  EXPECT_EQ(sensorKind, 2);
  EXPECT_EQ(SensorRow(1, 13), "             ");
  FinishScan("\r\n   |R1 range row|");

  // Each kind comes back with its own picture.
  OpenScan("Sector Scan mag:1x (s:1 1)");
  EXPECT_EQ(SensorRow(1, 13), "S2 sector row");
  FinishScan("\r\n   |S3 sector row|");
  OpenScan("Range Scan Dist:500 (s:1 1)");
  EXPECT_EQ(SensorRow(1, 12), "R1 range row");
}

}  // namespace
