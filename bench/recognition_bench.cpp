// Recognition throughput: the 20 MB game transcript (transcript.h)
// through the host stream headless, with the loopback line as the
// host; and the recognition pass alone over the same text, translated.
// The same for the older game's text through the older edition's pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/fresh_program.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "frame/startup.h"
#include "older/checks2.h"
#include "older/cipher.h"
#include "older/replay2.h"
#include "older/ship2.h"
#include "platform/clock.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "recognition/recognise.h"
#include "recognition/session.h"
#include "screen/ansi.h"
#include "screen/capture.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "transcript.h"

namespace {

using namespace bench_transcript;

// Each newer-edition benchmark calls this once, before its timed loop, and none undoes it
// afterwards: the next benchmark's call starts over. Iterations two and three therefore run on the
// state the one before them left, not on a fresh one.
void FreshProgram() { BenchFreshProgram(); }

// The host stream takes the text in runs, as a burst takes the receive
// ring's (at most 256 bytes; 0x10000 is a multiple).
constexpr size_t kRun = 256;
// The pointer reaches into the string itself, so the text must outlive the call; the callers pass
// static strings. The cast makes a byte above 127 arrive as 128 to 255 rather than as a negative
// char.
const uint8_t* Bytes(const std::string& text, size_t i) { return reinterpret_cast<const uint8_t*>(text.data() + i); }
// The last run is whatever remains: 600 bytes go as 256, 256 and 88. The offset must not pass the
// end, since the unsigned subtraction would wrap and a full run would be read from beyond the
// text.
int RunAt(const std::string& text, size_t i) { return static_cast<int>(std::min(kRun, text.size() - i)); }

const std::string& ColouredTranscript() {
  // Built on the first call and kept. The benchmarks fetch it before their loops, so generating it
  // is never part of the measured time.
  static const std::string t = Transcript(true);
  return t;
}

void BM_RecognitionThroughHostStream(benchmark::State& state) {
  const std::string& text = ColouredTranscript();
  FreshProgram();
  size_t sent = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i += kRun) {
      HostStreamRun(Bytes(text, i), RunAt(text, i));
      // The offset moves in steps of 256, so this holds at 0, 65536, 131072 and so on, once in 256
      // runs. A run length that does not divide 65536 would make it hold less often and let the
      // sent bytes pile up.
      if ((i & 0xFFFF) == 0) sent += UartLoopbackTakeSent().size();  // the host takes it
    }
    benchmark::ClobberMemory();
  }
  // Picks up what was sent after the last multiple of 65536, outside the timed loop; without it
  // the counter would come out too low.
  sent += UartLoopbackTakeSent().size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  // The sum covers all iterations, so it is divided by their number first and by the text's size
  // in units of 1048576 bytes second. With 3 iterations over 20 such units, 6,000,000 bytes sent
  // give 100,000.
  state.counters["sent_bytes_per_MB"] =
      static_cast<double>(sent) / static_cast<double>(state.iterations()) / (text.size() / 1048576.0);
}
BENCHMARK(BM_RecognitionThroughHostStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pass alone: each character of the uncoloured transcript appended and
// recognised; a scan header's switch to the sensor window is undone at once.
void BM_RecognitionPassAlone(benchmark::State& state) {
  static const std::string text = Transcript(false);
  FreshProgram();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      CaptureAppend(text[i]);
      Recognise();
      // Tested after every character, because any one of them may complete a header and the next
      // must already find the terminal window current.
      if (currentWindow != 1) {
        currentWindow = 1;
        RestoreWindow(windowRecords[1]);
      }
      // The offset moves by one here, so this comes round every 65536 characters. The bytes are
      // dropped uncounted; taking them only keeps the loopback line from holding a whole pass's
      // replies.
      if ((i & 0xFFFF) == 0) UartLoopbackTakeSent();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RecognitionPassAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where the limit is: the same host stream with chatter only (coloured, no
// phrase of any check), so that no reaction runs and every byte takes the
// plain path through the emulator, the window, the capture buffer and the
// pass.
const std::string& ChatterTranscript() {
  static const std::string t = ChatterOnly();
  return t;
}

void BM_ChatterThroughHostStream(benchmark::State& state) {
  const std::string& text = ChatterTranscript();
  FreshProgram();
  for (auto _ : state) {
    // Nothing is taken from the loopback line in this loop, as text that sets off no reaction
    // brings no replies to clear away.
    for (size_t i = 0; i < text.size(); i += kRun) HostStreamRun(Bytes(text, i), RunAt(text, i));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ChatterThroughHostStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// The chatter's share of the pass, so that the host stream's own cost is
// the difference: the chatter as the emulator hands it back, appended and
// recognised.
void BM_ChatterPassAlone(benchmark::State& state) {
  // Runs once, at the first call, and needs a program of its own set up because the translation
  // goes through the emulator.
  static const std::string text = [] {
    FreshProgram();
    std::string out;
    for (char c : ChatterTranscript()) {
      // The result is copied by its length before the next character is translated, so a byte that
      // yields no text adds nothing.
      const AnsiText& t = AnsiTranslate(static_cast<uint8_t>(c));
      out.append(t.s, t.n);
    }
    return out;
  }();
  // Set up again so that the timed pass does not start from the state the translation left behind.
  FreshProgram();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      CaptureAppend(text[i]);
      Recognise();
    }
    benchmark::ClobberMemory();
  }
  // Counts the coloured source, not the shorter text really passed, so that both chatter rates
  // refer to the same bytes and their times can be subtracted. For 20 MB, 100 MB/s through the
  // stream and 400 MB/s here mean 200 ms and 50 ms, leaving 150 ms for the stream itself.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ChatterTranscript().size()));
}
BENCHMARK(BM_ChatterPassAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the older game ----

// The older game's one-line messages, most ended by CR LF.
const char* const kOlderFixedMessages[] = {
    "Shields energizing, Sir!\r\n",
    "***\r\nShields are now fully charged, Sir!\r\n",
    "Shields are now down, Sir!\r\n",
    "The last hit knocked the shields down Sir, restoring them now.\r\n",
    "Damage Control reports the shields have been repaired, Sir.\r\n",
    "***\r\nShields have come down due to lack of power, Sir!!!\r\n",
    "\r\nThere is insufficient power to fire, Sir!\r\n",
    "There is insufficient power in the Neutron Flux to fire, Sir!\r\n",
    "Cloaking device is now active, Sir!\r\n",
    "Cloaking device is now off, Sir!\r\n",
    "HAHA! A cloaking system on this tub? Sorry Sir!\r\n",
    "***\r\nCloaking device has shut down due to lack of power, Sir!!!\r\n",
    "Shields are not functional in Hyperspace, Sir!\r\n",
    "We would simply waste the decoy while in hyperspace, Sir!\r\n",
    "***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n",
    "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n",
    "Leaving orbit, Sir!\r\n",
    "We are already in orbit, Sir!\r\n",
    "***\r\nRepairs and general maintenance have been completed Sir!\r\n",
    "***\r\nHelm reports we are at a dead stop, Sir!\r\n",
    "Our ship has entered a strange energy cloud Sir!\r\n\r\nNavigation systems are acting erratically.\r\n",
    "\r\n   Vantarion Menu\r\n",
};

// The held sector, so that some sector changes leave it.
int olderSector = 250;

// Values 0 to 6 each pick one message with numbers in it; 7, 8 and 9 fall to the default, so about
// three in ten come from the fixed list.
void OlderMessage(Generator& g) {
  switch (g.Below(10)) {
    case 0: g.Printf("***\r\nHelm reports speed is now warp %d point %03d, Sir.\r\n", g.Below(10), g.Below(1000)); break;
    case 1: g.Printf("***\r\nHelm reports we are now heading %d degrees.\r\n", g.Below(360)); break;
    case 2: {
      // About half the changes leave the held sector. The others start from a random one in 100 to
      // 499, which can still happen to be the held one.
      int from = g.Below(2) ? olderSector : 100 + g.Below(400);
      int to = 100 + g.Below(400);
      g.Printf("***\r\nHelm reports leaving Sector %d and entering Sector %d\r\n", from, to);
      // Follows the ship only when the report leaves the held sector. With 250 held, a change from
      // 250 to 312 makes it 312, and a later one from 140 to 200 leaves it at 312.
      if (from == olderSector) olderSector = to;
      break;
    }
    case 3: g.Printf("\r\nWe are now in stationary orbit around planet %d.\r\n", 1 + g.Below(9)); break;
    case 4: g.Printf("\r\nEntering gravity pull of planet %d\r\n", 1 + g.Below(9)); break;
    // The draw of 0 to 359 becomes -179 to 180. The number is padded on the right to four places,
    // so 5 is followed by three spaces before the letter, and -179 by none.
    case 5: g.Printf("\r\nBearing: %-4d%s  Range %d\r\n", g.Below(360) - 179, g.Below(2) ? "H" : "-", g.Below(9000)); break;
    case 6: g.Printf("\r\n%sPhasers fired at %c, %d hits.\r\n", g.Below(2) ? ">" : "", 'A' + g.Below(26), g.Below(9)); break;
    default:
      g.Add(kOlderFixedMessages[g.Below(sizeof kOlderFixedMessages / sizeof kOlderFixedMessages[0])]);
      break;
  }
}

void OlderReport(Generator& g) {
  static const char* const kTitles[] = {"Navigational Report", "Accounting Division report", "Systems Report"};
  g.Printf("\r\nCommander Jim Kirk of the Federation: The Enterprise / %c\r\n", 'A' + g.Below(3));
  g.Printf("--------------------------------------\r\n%s\r\n", kTitles[g.Below(3)]);
  g.Printf("Neutron Flux................ %d\r\n", g.Below(20000));
  g.Printf("Shields (Mark-%d).......... %s\r\n", 1 + g.Below(5), g.Below(2) ? "UP" : "DOWN");
  g.Printf("Cloak...................... %s\r\n", g.Below(2) ? "OFF" : "ON");
  g.Printf("Navigating in SS# %d\r\n", 100 + g.Below(400));
  // Present in about half the reports. Its sector is drawn apart from the one in the line above,
  // so the two usually differ.
  if (g.Below(2)) g.Printf("Orbiting Planet........... %d SS# %d\r\n", 1 + g.Below(9), 100 + g.Below(400));
  g.Printf("Speed..................Warp %d.%d\r\n", g.Below(10), g.Below(10));
  g.Printf("Heading.................... %d\r\n", g.Below(360));
}

void OlderScan(Generator& g) {
  if (g.Below(2))
    g.Printf("\r\n   Long Range Scan  (s:%d)\r\n", 100 + g.Below(400));
  else
    g.Printf("\r\n   Sector Scan mag:1x (s:%d)\r\n", 100 + g.Below(400));
  g.Add("   +------------------------------+\r\n");
  int rows = 2 + g.Below(8);
  for (int r = 0; r < rows; r++)
    g.Printf("   |%c  %6.1f  %4d  %3d  %2d    |\r\n", 'A' + r, g.Below(999) / 10.0, g.Below(360) - 179, g.Below(360),
             g.Below(10));
  g.Add("   +------------------------------+\r\n>");
}

// A radio line of another copy, enciphered, now and then.
void OlderRadio(Generator& g) {
  char line[kEncipheredMax + 1];
  const char* message = g.Below(2) ? "{*}*meet at the starbase" : "{*}^*ID";
  int n = Encipher(message, static_cast<int>(std::strlen(message)), line);
  g.Add("\r\n<A> The Defiant: ");
  // Appended by the returned length, so the enciphered text needs no terminator and may contain
  // zero bytes.
  g.out.append(line, n);
  g.Add(">\r\n>");
}

std::string OlderTranscript() {
  Generator g{2463534242u, false, {}};
  // Each older benchmark builds its own copy of the text, so the sector and the seeds are set back
  // here; otherwise the second copy would carry on from where the first ended.
  olderSector = 250;
  RandomSeed(1);
  // The size is tested only before a piece is added, so the last piece runs past the target; the
  // spare room is for that.
  g.out.reserve(kTranscriptBytes + 4096);
  while (g.out.size() < kTranscriptBytes) {
    // The shares are of pieces, not bytes: 55 chatter, 33 messages, 7 reports, 3 scans and 2 radio
    // lines in a hundred.
    int pick = g.Below(100);
    if (pick < 55) Chatter(g);
    else if (pick < 88) OlderMessage(g);
    else if (pick < 95) OlderReport(g);
    else if (pick < 98) OlderScan(g);
    else OlderRadio(g);
  }
  return g.out;
}

void FreshOlderProgram() {
  ReplayStart2();
  // Must equal the sector the transcript starts from, or its first change out of the held sector
  // would not match the ship's.
  ship2.currentSector = 250;
}

void BM_OlderRecognitionThroughHostStream(benchmark::State& state) {
  static const std::string text = OlderTranscript();
  FreshOlderProgram();
  size_t sent = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i += kRun) {
      HostStreamRun(Bytes(text, i), RunAt(text, i));
      if ((i & 0xFFFF) == 0) sent += UartLoopbackTakeSent().size();
    }
    benchmark::ClobberMemory();
  }
  sent += UartLoopbackTakeSent().size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["sent_bytes_per_MB"] =
      static_cast<double>(sent) / static_cast<double>(state.iterations()) / (text.size() / 1048576.0);
  // The edition is shared by the whole process, so it is put back for whatever benchmark runs
  // next.
  UseEdition(kEdition3);
}
BENCHMARK(BM_OlderRecognitionThroughHostStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OlderRecognitionPassAlone(benchmark::State& state) {
  static const std::string text = OlderTranscript();
  FreshOlderProgram();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i++) {
      CaptureAppend(text[i]);
      Recognise2();
      if (currentWindow != edition->windows.terminal) {
        // Assigned first, because the next line picks the window record by it.
        currentWindow = edition->windows.terminal;
        RestoreWindow(windowRecords[currentWindow]);
      }
      if ((i & 0xFFFF) == 0) UartLoopbackTakeSent();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  UseEdition(kEdition3);
}
BENCHMARK(BM_OlderRecognitionPassAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
