/*
 * Turns a scan header into a framed picture in the sensor window and keeps a saved interior for
 * each kind of scan. ScanHeader cuts the header out of the match; OpenSensorDisplay stores the
 * interior on screen under the old sensorKind, draws the new frame and brings back the new kind's
 * interior. SensorPagesTake needs the sensor window active, as it sizes and saves whatever area is
 * current.
 */
#include "recognition/sensor_display.h"

#include <cstdlib>
#include <cstring>

#include "panel/panel.h"
#include "platform/video.h"
#include "recognition/helm_messages.h"
#include "recognition/pieces.h"
#include "screen/capture.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "state/edition.h"

int sensorKind = 0;
uint8_t* sensorPages[kMaxSensorPages + 1];

void SensorPagesTake() {
  for (int kind = 1; kind <= edition->sensorPages; kind++) {
    sensorKind = kind;
    sensorPages[kind] = static_cast<uint8_t*>(std::malloc(AreaSize()));
    if (sensorPages[kind]) SaveArea(sensorPages[kind]);
  }
}

void SensorPagesRelease() {
  for (uint8_t*& page : sensorPages) {
    std::free(page);
    page = nullptr;
  }
}

constexpr int kHeaderMax = 255;
constexpr uint8_t kSensorFrameAttr = 0x13;  // cyan on blue
constexpr char kTitleLeft = '\xB8';         // the name sits between these
constexpr char kTitleRight = '\xD5';
constexpr char kTitlePad = '\xCD';
constexpr int kTitleNameWidth = 30;
constexpr char kColumnHeadings[] =
    "\xCD\xCD\xB8"
    "Shp Distance Bearing Heading Speed"
    "\xD5\xCD\xCD\xCD\xCD\xCD";

// An 11-character name makes len 13 with its two end marks, pad 8 and right 9, so the name part is
// 30 wide and the odd column goes to the right. Longer names widen the title. Returns 0 with out
// untouched when the title and its closing zero do not fit.
int SensorTitle(const char* header, int n, char* out, int size) {
  Piece h = Piece{header, n};
  int paren = IndexOf(h, "(");
  Piece name = Head(h, paren < 0 ? n : paren);  // no "(": the whole header
  while (name.n > 0 && name.s[name.n - 1] == ' ') name.n--;
  int len = name.n + 2;
  int pad = len < kTitleNameWidth - 1 ? (kTitleNameWidth - len) / 2 : 0;  // on each side
  int right = len + 2 * pad == kTitleNameWidth - 1 ? pad + 1 : pad;
  int total = pad + len + right + static_cast<int>(sizeof kColumnHeadings) - 1;
  if (total >= size) return 0;
  char* o = out;
  o = static_cast<char*>(std::memset(o, kTitlePad, pad)) + pad;
  *o++ = kTitleLeft;
  if (name.n > 0) o = static_cast<char*>(std::memcpy(o, name.s, name.n)) + name.n;
  *o++ = kTitleRight;
  o = static_cast<char*>(std::memset(o, kTitlePad, right)) + right;
  std::memcpy(o, kColumnHeadings, sizeof kColumnHeadings);
  return total;
}

// Null for kind 0, before any scan is shown, and for a page that could not be allocated; callers
// then skip the save or restore.
static uint8_t* SensorPage(int kind) {
  return kind >= 1 && kind <= edition->sensorPages ? sensorPages[kind] : nullptr;
}

// "(s:" is followed by X, a blank, Y and ")".
static void ReadHeaderSector(Piece h) {
  int p = IndexOf(h, "(s:") + 1;  // 1-based, 0 when missing
  Piece t = Tail(h, p + 2);
  SetSector(UpTo(t, " "), Between(t, " ", ")"));
}

void OpenSensorDisplay(const char* header, int n) {
  char h[kHeaderMax + 1];
  // Copied before CaptureClear, since a header from ScanHeader points into the capture buffer.
  CopyPiece(h, kHeaderMax, Piece{header, n});
  n = n < kHeaderMax ? n : kHeaderMax;
  CaptureClear();
  SaveWindow(&windowRecords[currentWindow]);
  currentWindow = edition->windows.sensor;
  RestoreWindow(windowRecords[currentWindow]);
  // The picture on screen becomes the stored picture of its kind.
  if (uint8_t* page = SensorPage(sensorKind)) SaveArea(page);
  UnframeWindow();
  char title[kHeaderMax + 64];
  SensorTitle(h, n, title, sizeof title);
  DrawBox(title, kDoubleFrame, kSensorFrameAttr, kSensorFrameAttr);
  // A header with neither first letter keeps sensorKind, so the interior just stored comes back.
  if (h[0] == 'S') sensorKind = 1;
  if (h[0] == 'R') sensorKind = 2;
  if (const uint8_t* page = SensorPage(sensorKind)) RestoreArea(page);
  TextGotoXY(1, 1);
  SaveWindow(&windowRecords[currentWindow]);
  hostStream.sensorRowOpen = false;
  ReadHeaderSector(Piece{h, n});
  DrawPanel();
}

void ScanHeader(const Match& m) {
  Piece fromName = Tail(Piece{m.found.s, m.found.n + m.more.n}, 4);
  Piece h = UpTo(fromName, "\r");
  OpenSensorDisplay(h.s, h.n);
}
