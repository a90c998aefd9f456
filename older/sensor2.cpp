/*
 * Keeps one saved picture per scan type and shares a single sensor window among them. A scan
 * header swaps the pictures and makes that window current, the text of the table's rows is then
 * written into it, and the closing frame line hands control back to the terminal window.
 * sensorKind names the picture on display, and sensorRowOpen tells whether the stream is between
 * two bars.
 */
#include "older/sensor2.h"

#include <cstdlib>
#include <cstring>

#include "frame/start_screens.h"
#include "older/recognition2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/video.h"
#include "recognition/pieces.h"
#include "recognition/recognise.h"
#include "recognition/sensor_display.h"
#include "screen/capture.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "state/edition.h"
#include "state/ship_state.h"

constexpr int kHeaderMax = 255;
constexpr uint8_t kSensorFrameAttr = 0x13;  // cyan on blue
constexpr char kTitleLeft = '\xB8';
constexpr char kTitleRight = '\xD5';
constexpr uint8_t kBoxBar = 0xBA;           // the box-drawing table's row bar

// Null for a kind outside the four pages, which makes the callers skip saving or restoring.
static uint8_t* PageImage(int page) {
  return page >= PAGE_RANGE && page <= PAGE_HYPERSPACE ? sensorPages[page] : nullptr;
}

struct PageLetter {
  char first;  // the header's first character
  int page;
};
static const PageLetter kPageLetters[] = {
    {'R', PAGE_RANGE}, {'S', PAGE_SECTOR}, {'L', PAGE_LONG_RANGE}, {'H', PAGE_HYPERSPACE}};

void DrawSensorPages2() {
  currentWindow = edition->windows.sensor;
  RestoreWindow(windowRecords[currentWindow]);
  TextClrScr();
  DrawBox("\xB8Tactical Sensor Display\xD5", kDoubleFrame, kSensorFrameAttr, kSensorFrameAttr);
  SaveWindow(&windowRecords[currentWindow]);
  SensorPagesTake();
}

void OpenSensorPage(const char* header, int n) {
  char h[kHeaderMax + 1];
  // The header may point into the capture, so it is copied before CaptureClear.
  CopyPiece(h, kHeaderMax, Piece{header, n});
  n = n < kHeaderMax ? n : kHeaderMax;
  CaptureClear();
  SaveWindow(&windowRecords[currentWindow]);
  currentWindow = edition->windows.sensor;
  RestoreWindow(windowRecords[currentWindow]);
  // The outgoing picture must be saved while sensorKind still names it, before the new frame and
  // page replace it.
  if (uint8_t* page = PageImage(sensorKind)) SaveArea(page);
  UnframeWindow();
  char title[kHeaderMax + 3];
  title[0] = kTitleLeft;
  std::memcpy(title + 1, h, n);
  title[n + 1] = kTitleRight;
  title[n + 2] = 0;
  DrawBox(title, kDoubleFrame, kSensorFrameAttr, kSensorFrameAttr);
  // An unlisted first letter leaves sensorKind alone, and the page just saved comes back.
  for (const PageLetter& p : kPageLetters)
    if (h[0] == p.first) sensorKind = p.page;
  if (const uint8_t* page = PageImage(sensorKind)) RestoreArea(page);
  TextGotoXY(1, 1);
  SaveWindow(&windowRecords[currentWindow]);
  hostStream.sensorRowOpen = false;
  // A header holding "(s:42)" sets sector 42; a number that cannot be read gives kNoSector.
  ship2.currentSector = ReadSector2(Between(Piece{h, n}, "(s:", ")"));
  DrawPanel();
}

bool RangeScanHeader2(const Match& m) { return m.more.s[3] == '('; }

constexpr int kHeaderEndWithin = 8;  // the ")" stands among the last 8

void ScanHeader2(const Match& m) {
  Piece b = BufferPiece();
  const char* from = m.found.s + 3;  // past the three blanks
  const char* end = b.s + b.n;
  // Whatever follows the ")" is cut off, so a buffer ending in ")\r\n" loses its line end; without
  // a ")" the header runs to the end of the buffer.
  const char* close = static_cast<const char*>(std::memchr(end - kHeaderEndWithin, ')', kHeaderEndWithin));
  if (close) end = close + 1;
  OpenSensorPage(from, static_cast<int>(end - from));
}

void HyperspaceScanHeader2(const Match& m) {
  // Set before ScanHeader2, whose path ends in DrawPanel, so the panel is drawn with the new
  // state.
  ship.motionState = 'W';
  ship.shieldsUp = false;
  ship.cloakOn = false;
  ScanHeader2(m);
}

static bool AtLastCell() { return TextWhereX() == TextWidth() && TextWhereY() == TextHeight(); }

void ShowInSensor2(const AnsiText& t) {
  // The bars delimit the text and are not shown themselves.
  if (hostStream.lastCharacter == '|' || hostStream.lastCharacter == kBoxBar) return;
  for (int i = 0; i < t.n; i++) {
    uint8_t c = static_cast<uint8_t>(t.s[i]);
    if (i == t.n - 1 && AtLastCell()) {
      // The last cell is written without scrolling the window.
      if (c >= 0x20) FillAt(TextWhereX(), TextWhereY(), 1, c, text.attr);
      TextWriteChar('\r');
    } else {
      TextWriteChar(c);
    }
  }
}

// The two closing frame lines of the host's scan table, and how many
// characters follow each when the scan has ended.
static const char kPlainClosing[] = "|\r\n   +------------------------------+";
static const char kBoxClosing[] =
    "\xBA\r\n   \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
struct ClosingFrame {
  const char* line;
  int n;
  int after;
};
static const ClosingFrame kClosingFrames[] = {
    {kPlainClosing, sizeof kPlainClosing - 1, 3},
    {kBoxClosing, sizeof kBoxClosing - 1, 2},
};
static_assert(sizeof kPlainClosing - 1 == 38 && sizeof kBoxClosing - 1 == 38);

static bool ScanEnded() {
  int length = CaptureLength();
  for (const ClosingFrame& f : kClosingFrames) {
    // With 120 characters held and 3 after the frame, the 38 compared start at 79 and end at 116.
    // A capture too short gives a negative start and no match.
    int from = length - f.after - f.n;
    if (from >= 0 && std::memcmp(CaptureText() + from, f.line, f.n) == 0) return true;
  }
  return false;
}

void RouteSensorChar2(char ch) {
  if (ch == '|' || static_cast<uint8_t>(ch) == kBoxBar) hostStream.sensorRowOpen = !hostStream.sensorRowOpen;
  // Tested on each character, because a frame matches only when exactly its count of characters
  // has followed it.
  if (!ScanEnded()) return;
  CaptureClear();
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
}
