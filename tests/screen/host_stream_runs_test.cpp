// Runs of host bytes: the same stream taken in runs of every length and
// one byte at a time leaves the same screen, capture buffer, log, ship
// state, tones and sent bytes, and fires the same reactions at the same
// characters, each seeing the same program, in both editions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/transcript.h"
#include "frame/replay.h"
#include "frame/start_screens.h"
#include "older/replay2.h"
#include "older/sensor2.h"
#include "older/ship2.h"
#include "platform/clock.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "recognition/recognise.h"
#include "screen/capture.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace {

uint64_t Fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

uint64_t VideoDigest() {
  uint64_t h = Fnv(&video.rows, sizeof video.rows);
  for (int r = 0; r < video.rows; r++) h = Fnv(VideoRow(r), video.cols * sizeof(Cell), h);
  return h;
}

// The capture buffer's counts when the stream began: they run on over
// the program's whole life.
uint64_t appendedBefore;
uint32_t emptiedBefore;

// What a reaction, or the end of the stream, finds.
std::string Seen() {
  std::ostringstream o;
  o << "at " << captureBuffer.appended - appendedBefore << " emptied " << captureBuffer.emptied - emptiedBefore << " window " << currentWindow
    << " cursor " << text.left << ',' << text.top << ',' << text.x << ',' << text.y << " attr " << int(text.attr)
    << " video " << VideoDigest() << " buffer [" << std::string(CaptureText(), CaptureLength())
    << "]";
  return o.str();
}

std::vector<std::string> seen;
void NoteReaction(int row) { seen.push_back("row " + std::to_string(row) + " " + Seen()); }

std::string Outcome(const std::string& logPath) {
  static const ShipState zero{};
  static const OlderShipState zero2{};
  std::ostringstream o;
  o << Seen() << "\nship " << ShipDifferences(zero, ship) << "\nolder " << OlderShipDifferences(zero2, ship2)
    << "\nlast " << int(hostStream.lastCharacter) << " wrapped " << hostStream.lineWrapped << " sensor "
    << hostStream.sensorRowOpen << hostStream.sensorTableSeen << " logging " << loggingOn << "\ntones";
  for (int i = 0; i < ToneRecordCount(); i++) o << ' ' << ToneRecordAt(i).fromHz << '/' << ToneRecordAt(i).ms;
  o << "\nsent [" << UartLoopbackTakeSent() << "]";
  if (!logPath.empty()) {
    std::ifstream f(logPath, std::ios::binary);
    o << "\nlog [" << std::string(std::istreambuf_iterator<char>(f), {}) << "]";
  }
  return o.str();
}

void FreshProgram(const EditionForms& e) {
  UseEdition(e);
  ResetProgram();
  settings.soundEnabled = 1;  // recorded, not played
  TimeOfDay noon = {12, 1, 2, 3};
  ClockSetForTest(&noon);
  RandomSeed(1);
  UartUseLoopback(true);
  PortOpen(1);
  if (&e == &kEdition2) {
    ResetScreen(25);
    DrawSensorPages2();
  } else {
    ResetScreen(50);
    DrawStartScreens();
  }
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
  UartLoopbackTakeSent();
  ToneRecordClear();
  seen.clear();
  appendedBefore = captureBuffer.appended;
  emptiedBefore = captureBuffer.emptied;
}

enum LogKind { NO_LOG, LOG_FILE, LOG_FAILS };

struct Stream {
  const char* name;
  const EditionForms* edition;
  std::string bytes;
  LogKind log;
};

struct Result {
  std::vector<std::string> reactions;
  std::string end;
};

// cuts: the run lengths, over and over; none: one byte at a time, as a
// burst took them before runs.
Result Take(const Stream& s, const std::vector<int>& cuts, const std::string& dir) {
  FreshProgram(*s.edition);
  std::string logPath;
  if (s.log == LOG_FILE) {
    logPath = dir + "/host.log";
    unlink(logPath.c_str());
    hostStream.logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    loggingOn = true;
  } else if (s.log == LOG_FAILS) {
    hostStream.logFd = open("/dev/full", O_WRONLY);
    loggingOn = true;
  }
  reactionObserver = NoteReaction;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s.bytes.data());
  int n = static_cast<int>(s.bytes.size());
  if (cuts.empty()) {
    for (int i = 0; i < n; i++) {
      if (currentWindow != edition->windows.terminal) SaveWindow(&windowRecords[currentWindow]);
      HostStreamByte(b[i]);
    }
  } else {
    for (int i = 0, c = 0; i < n; c = (c + 1) % static_cast<int>(cuts.size())) {
      int k = std::min(cuts[c], n - i);
      HostStreamRun(b + i, k);
      i += k;
    }
  }
  reactionObserver = nullptr;
  Result r{seen, Outcome(logPath)};
  LogClose();
  return r;
}

// Some of the benchmarks' transcript: chatter in colour, messages,
// reports, scan tables, session lines.
std::string TranscriptPiece(size_t bytes) {
  bench_transcript::Generator g{2463534242u, true, {}};
  while (g.out.size() < bytes) {
    int pick = g.Below(100);
    if (pick < 55) bench_transcript::Chatter(g);
    else if (pick < 88) bench_transcript::Message(g);
    else if (pick < 95) bench_transcript::Report(g);
    else if (pick < 98) bench_transcript::Scan(g);
    else bench_transcript::Session(g);
  }
  return g.out;
}

// Every phrase of the edition's table amid chatter: each "ends with"
// phrase followed by its further characters, each "contains" phrase
// ended by a line end soon, or only after long enough a line that it has
// left the buffer. ends: where each phrase ends in it.
std::string EveryPhrase(const EditionForms& e, std::vector<size_t>* ends = nullptr) {
  bench_transcript::Generator g{7u, true, {}};
  for (int row = 0; row < e.recognition.count; row++) {
    const Check& c = e.recognition.rows[row];
    for (int i = 0; i < c.phrases.count; i++) {
      bench_transcript::Chatter(g);
      g.out += "Sir ";
      g.out += c.phrases.list[i];
      if (ends) ends->push_back(g.out.size());
      if (c.kind == ENDS_WITH_MORE) g.out += std::string(c.more, '7');
      if (c.kind == CONTAINS) {
        g.out += g.Below(2) ? " 1234 (5)?" : std::string(190, 'x') + ")?";
        g.out += "\r\n";
      }
      // Out of the sensor window again, if a scan header took it there:
      // a table row, then the closing frame line and three characters.
      g.out += "\r|";
      g.out += kClosingFrameLine;
      g.out += "\r\n>\r\n";
    }
  }
  return g.out;
}

// Lines that fill the window to its last column and past it, ended
// alone or by CR LF.
std::string Wraps() {
  std::string s;
  for (int n : {80, 79, 81, 160, 75, 240, 1}) {
    s += std::string(n, static_cast<char>('a' + n % 26));
    s += n % 2 ? "\r\n" : "\r\n\r\n";
    s += std::string(n, 'W') + "\r";
    s += std::string(3, 'v') + "\n";
  }
  return s;
}

void ExpectSame(const Result& runs, const Result& one) {
  ASSERT_EQ(runs.reactions.size(), one.reactions.size());
  for (size_t i = 0; i < one.reactions.size(); i++) ASSERT_EQ(runs.reactions[i], one.reactions[i]) << i;
  EXPECT_EQ(runs.end, one.end);
}

// Run lengths that cut the stream `back` characters before each of the
// ends: a key's last characters fall at a run's start.
std::vector<int> CutsBefore(const std::vector<size_t>& ends, size_t back, size_t total) {
  std::vector<int> cuts;
  size_t from = 0;
  for (size_t end : ends) {
    if (end - back <= from) continue;
    cuts.push_back(static_cast<int>(end - back - from));
    from = end - back;
  }
  cuts.push_back(static_cast<int>(total - from));
  return cuts;
}

TEST(HostStreamRuns, AnyRunsAreOneByteAtATime) {
  TempDir dir;
  TempDirEnter(&dir);
  const std::string transcript = TranscriptPiece(200000);
  const std::string phrases3 = EveryPhrase(kEdition3);
  const std::string phrases2 = EveryPhrase(kEdition2);
  const Stream streams[] = {
      {"transcript, newer", &kEdition3, transcript, NO_LOG},
      {"transcript, older", &kEdition2, transcript, NO_LOG},
      {"every phrase, newer", &kEdition3, phrases3, NO_LOG},
      {"every phrase, older", &kEdition2, phrases2, NO_LOG},
      {"every phrase, newer, logged", &kEdition3, phrases3, LOG_FILE},
      {"every phrase, older, logged", &kEdition2, phrases2, LOG_FILE},
      {"wraps, logged", &kEdition3, Wraps() + transcript.substr(0, 4000), LOG_FILE},
      {"wraps, the log failing", &kEdition3, Wraps() + transcript.substr(0, 4000), LOG_FAILS},
  };
  for (const EditionForms* e : {&kEdition3, &kEdition2}) {
    // A run's first character ends a phrase, or its last but one does.
    std::vector<size_t> ends;
    const std::string phrases = EveryPhrase(*e, &ends);
    const Stream s{e == &kEdition3 ? "every phrase, newer" : "every phrase, older", e, phrases, NO_LOG};
    SCOPED_TRACE(s.name);
    Result one = Take(s, {}, dir.path);
    for (size_t back : {1, 2, 3}) {
      SCOPED_TRACE("cut " + std::to_string(back) + " before each phrase's end");
      Result runs = Take(s, CutsBefore(ends, back, phrases.size()), dir.path);
      ExpectSame(runs, one);
    }
  }
  // Whole bursts, and cuts that fall inside keys, phrases and lines.
  const std::vector<int> cuts[] = {{256}, {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}, {4096}, {1}, {79, 81}};
  for (const Stream& s : streams) {
    SCOPED_TRACE(s.name);
    Result one = Take(s, {}, dir.path);
    EXPECT_FALSE(one.reactions.empty());
    for (const std::vector<int>& c : cuts) {
      SCOPED_TRACE("runs of " + std::to_string(c[0]) + "...");
      Result runs = Take(s, c, dir.path);
      ExpectSame(runs, one);
    }
  }
  UseEdition(kEdition3);
  ClockSetForTest(nullptr);
  TempDirLeave(&dir);
}

}  // namespace
