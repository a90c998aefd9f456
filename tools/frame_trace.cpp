// Traces the program's state at frame boundaries while a host transcript
// streams through the main loop, headless: one line per boundary with the
// bytes taken so far and digests of video memory, the text layer and
// window records, the ship state, the capture buffer, the tones and the
// bytes sent since the last boundary. Two traces that agree line for line
// show two ways of running the loop to be the same to the player.
//
//   frame_trace [--chatter] > burst.trace
//       the loop as the program runs it (host bytes in bursts); a
//       boundary after every pass, where the program may draw a frame
//   frame_trace [--chatter] --one-byte burst.trace > one.trace
//       one host byte a pass, traced at the boundaries of burst.trace
//   frame_trace [--chatter] [--one-byte burst.trace] --view N > view.trace
//       either of those, but at every Nth boundary a key of the history
//       view (opening, moving, closing it in turn) is served, and while the
//       view is open every boundary draws a frame of it. With --one-byte
//       the trace must be burst.trace, line for line. In bursts alone it
//       must agree at every boundary the two share: where a burst ends
//       goes by the machine's clock, so two runs of bursts may part ways.
//
// The transcript is the benchmarks' (bench/transcript.h); the clock is
// fixed and the random generator seeded, so the panel is the same too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/transcript.h"
#include "commands/history_view.h"
#include "commands/hotkeys.h"
#include "frame/frame.h"
#include "frame/replay.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/render.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/capture.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/settings.h"
#include "state/ship_state.h"

namespace {

struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  }
  void AddInt(long v) { Add(&v, sizeof v); }
};

uint64_t VideoDigest() {
  Digest d;
  d.AddInt(video.rows);
  for (int r = 0; r < video.rows; r++) {
    const Cell* row = VideoRow(r);
    for (int c = 0; c < video.cols; c++) {
      d.Add(&row[c].ch, 1);
      d.Add(&row[c].attr, 1);
    }
  }
  return d.h;
}

uint64_t WindowsDigest() {
  Digest d;
  for (long v : {text.left, text.top, text.right, text.bottom, text.x, text.y}) d.AddInt(v);
  d.AddInt(text.attr);
  d.AddInt(currentWindow);
  for (const WindowRecord& r : windowRecords) {
    const uint8_t f[] = {r.left, r.top, r.right, r.bottom, r.x, r.y, r.attr};
    d.Add(f, sizeof f);
  }
  return d.h;
}

uint64_t ShipDigest() {
  static const ShipState zero{};
  std::string s = ShipDifferences(zero, ship);
  Digest d;
  d.Add(s.data(), s.size());
  return d.h;
}

uint64_t CaptureDigest() {
  Digest d;
  d.AddInt(CaptureLength());
  d.Add(CaptureText(), static_cast<size_t>(CaptureLength()));
  return d.h;
}

uint64_t TonesDigest() {
  Digest d;
  d.AddInt(ToneRecordCount());
  for (int i = 0; i < ToneRecordCount(); i++) {
    ToneEvent e = ToneRecordAt(i);
    for (long v : {static_cast<long>(e.kind), static_cast<long>(e.fromHz), static_cast<long>(e.toHz),
                   static_cast<long>(e.ms)})
      d.AddInt(v);
  }
  ToneRecordClear();
  return d.h;
}

void PrintBoundary(long taken) {
  std::string sent = UartLoopbackTakeSent();
  Digest s;
  s.Add(sent.data(), sent.size());
  std::printf("%ld video %016llx windows %016llx ship %016llx capture %016llx tones %016llx sent %zu %016llx\n",
              taken, (unsigned long long)VideoDigest(), (unsigned long long)WindowsDigest(),
              (unsigned long long)ShipDigest(), (unsigned long long)CaptureDigest(),
              (unsigned long long)TonesDigest(), sent.size(), (unsigned long long)s.h);
}

std::vector<long> BoundariesOf(const char* path) {
  std::vector<long> at;
  FILE* f = std::fopen(path, "r");
  if (!f) return at;
  char line[512];
  while (std::fgets(line, sizeof line, f)) at.push_back(std::strtol(line, nullptr, 10));
  std::fclose(f);
  return at;
}

// The view's keys in turn: each opens, moves or closes it.
struct ViewKey {
  bool extended;
  uint8_t code;
};

const ViewKey kViewKeys[] = {
    {true, 34},              {true, kScanWheelUp},   {true, kScanShiftPgUp}, {false, 27},
    {true, kScanWheelUp},    {true, kScanShiftUp},   {true, kScanWheelDown}, {true, kScanWheelDown},
    {true, kScanShiftPgUp},  {true, kScanShiftPgDn}, {true, 34},             {true, kScanShiftUp},
    {true, kScanShiftDown},  {true, kScanShiftDown},
};

// A key served between passes, as a pass's key step serves it.
void PressViewKey(size_t* turn) {
  const ViewKey& k = kViewKeys[(*turn)++ % (sizeof kViewKeys / sizeof kViewKeys[0])];
  if (k.code == 27 && !historyView.open) return;  // closed, Escape clears the line
  if (k.extended)
    KeyPushExtended(k.code);
  else
    KeyPush(k.code);
  HandleKey();
}

// A frame as the terminal would draw it, into a terminal of its own.
void DrawViewFrame() {
  static RenderState rs;
  static RenderView view;
  static bool started = false;
  if (!started) RenderInit(&rs, 80, 50, false);
  started = true;
  TextLayer shown = text;
  HistoryViewFill(&view, &shown);
  std::string out;
  RenderFrameWith(&rs, video, shown, &view, &out);
}

}  // namespace

int main(int argc, char** argv) {
  bool chatter = false;
  const char* oneByteAt = nullptr;
  long viewEvery = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--chatter") == 0) {
      chatter = true;
    } else if (std::strcmp(argv[i], "--view") == 0 && i + 1 < argc) {
      viewEvery = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--one-byte") == 0 && i + 1 < argc) {
      oneByteAt = argv[++i];
    } else {
      std::fprintf(stderr, "usage: frame_trace [--chatter] [--one-byte BURST_TRACE] [--view N]\n");
      return 2;
    }
  }
  const std::string input = chatter ? bench_transcript::ChatterOnly() : bench_transcript::Transcript(true);
  std::vector<long> boundaries;
  if (oneByteAt) {
    boundaries = BoundariesOf(oneByteAt);
    if (boundaries.empty()) {
      std::fprintf(stderr, "frame_trace: no boundaries in %s\n", oneByteAt);
      return 2;
    }
  }

  UseEdition(kEdition3);
  ReplayStart();
  settings.soundEnabled = 1;  // the tones are traced, not played
  TimeOfDay noon = {12, 1, 2, 3};
  ClockSetForTest(&noon);
  RandomSeed(1);
  online = true;
  exitRequested = false;
  ToneRecordClear();
  UartLoopbackTakeSent();

  const long total = static_cast<long>(input.size());
  UartLoopbackInject(input);
  auto taken = [total] { return total - UartLoopbackPending() - static_cast<long>(port.count.load()); };
  size_t next = 0, turn = 0;
  long passes = 0, viewFrames = 0;
  while (taken() < total) {
    if (oneByteAt)
      MainLoopPass();
    else
      MainLoopBurstPass();
    UartLoopbackPump();  // the reader refills the ring between passes
    long t = taken();
    if (!oneByteAt) {
      if (viewEvery > 0 && ++passes % viewEvery == 0) PressViewKey(&turn);
      if (historyView.open) {
        DrawViewFrame();
        viewFrames++;
      }
      PrintBoundary(t);
      continue;
    }
    while (next < boundaries.size() && boundaries[next] < t) next++;
    if (next < boundaries.size() && boundaries[next] == t) {
      if (viewEvery > 0 && ++passes % viewEvery == 0) PressViewKey(&turn);
      if (historyView.open) {
        DrawViewFrame();
        viewFrames++;
      }
      PrintBoundary(t);
    }
  }
  if (viewEvery > 0) std::fprintf(stderr, "frame_trace: the view open at %ld of %ld boundaries\n", viewFrames, passes);
  return 0;
}
