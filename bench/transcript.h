// The benchmarks' game transcript: 20 MB of the phrases of every check
// with plausible numbers, reports, scan tables, chatter and ANSI colour,
// made by a small generator of its own so that it never changes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "recognition/session.h"

namespace bench_transcript {

// Builds pseudo-random game text in memory, the same kind of mix for every benchmark that includes
// it. Transcript and ChatterOnly start a Generator from a fixed seed and keep appending pieces to
// its string until it holds at least 20,971,520 bytes. The piece functions share that one
// Generator, and every draw moves its state on. Adding, removing or reordering a single draw, or
// an entry in a word list, therefore changes the text after it and makes earlier timings
// incomparable.
inline constexpr size_t kTranscriptBytes = 20u << 20;

// A small generator of its own, so the transcript never changes.
struct Generator {
  // Must not start at zero: shifting and xoring zero gives zero again, and every draw would then
  // be 0.
  uint32_t state;
  bool colour;  // ANSI colour in the chatter
  // The text so far; the pieces only ever append to it.
  std::string out;

  // A 32-bit xorshift step: the state is xored with shifted copies of itself, and the unsigned
  // left shifts drop the bits that overflow. From state 1 the three lines give 8193, 8193 and
  // 270369.
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Gives 0 to n - 1 by remainder, so 270369 with n = 100 gives 69. The argument must be positive,
  // as zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  // Appends the text as it stands, so a percent sign in it is harmless, and it has no length limit
  // as Printf has.
  void Add(const char* s) { out += s; }
  template <typename... T>
  void Printf(const char* format, T... values) {
    // Room for 255 characters and the terminator; snprintf cuts off anything longer, so a long
    // message has to be split over several calls.
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  }
};

// Chatter and Message draw from this list with a literal 20, which must be changed along with the
// number of entries.
inline const char* const kWords[] = {"the",   "Klingon", "sector", "shields", "warp",    "phaser", "Commander",
                              "Sir",   "bearing", "planet", "report",  "torpedo", "starbase", "fleet",
                              "cloak", "orbit",   "4523.3", "-120",    "engage",  "hailing"};
// Chatter picks with a literal 6, the number of entries. It adds no reset at the end of a line, so
// a colour or background stays on over the following text until another sequence changes it.
inline const char* const kColours[] = {"\x1b[1;31m", "\x1b[0;32m", "\x1b[33m", "\x1b[0m", "\x1b[1;36m", "\x1b[44m"};

inline void Chatter(Generator& g) {
  int words = 3 + g.Below(16);  // some lines run past 80 columns
  // About one line in three opens like a radio call, with a capital and two small letters, such as
  // "Kab: ".
  if (g.Below(3) == 0) g.Printf("%c%c%c: ", 'A' + g.Below(26), 'a' + g.Below(26), 'a' + g.Below(26));
  for (int w = 0; w < words; w++) {
    // Without colour the && stops before the draw, so the generator's state moves differently. The
    // plain transcript is thus different text from the coloured one, not the same text with the
    // sequences taken out.
    if (g.colour && g.Below(5) == 0) g.Add(kColours[g.Below(6)]);
    g.Add(kWords[g.Below(20)]);
    // The last word gets a full stop in place of the space: with three words, w = 2 gives w + 1 =
    // 3, which is not below 3.
    g.Add(w + 1 < words ? " " : ".");
  }
  g.Add("\r\n");
}

// One-line messages, each the game's phrase with its numbers.
inline const char* const kFixedMessages[] = {
    "Shields energizing, Sir!\r\n",
    "***\r\nShields are now fully charged, Sir!\r\n",
    "Sorry Sir, we cannot fire with the shields up.\r\n",
    "Shields are now down, Sir!\r\n",
    "***\r\nShields shut down, Sir.\r\n",
    "***\r\nThe shields are no longer functioning, Sir!!\r\n",
    "Damage Control is repairing the shields, Sir!\r\n",
    "The last hit damaged the shields Sir!! Damage Control notified.\r\n",
    "We don't have any shields on this tub, Sir!\r\n",
    "Damage Control reports the shields have been repaired, Sir.\r\n",
    "***\r\nShields have come down due to lack of power, Sir!!!\r\n",
    "We don't have enough power to raise the shields, Sir!\r\n",
    "\r\nThere is insufficient power to fire, Sir!\r\n",
    "\r\nThere is insufficient phaser power to fire sir!\r\n",
    "There is insufficient power in the Neutron Flux to fire, Sir!\r\n",
    "Cloaking device is now active, Sir!\r\n",
    "We cannot do that while the cloaking device is on, Sir!\r\n",
    "Cloaking device is now activating, Sir!\r\n",
    "We are now completely invisible, Sir!\r\n",
    "Cloaking device is now off, Sir!\r\n",
    "***\r\nCloaking off, Sir.\r\n",
    "The Cloaking device is damaged and not functional Sir!\r\n",
    "***\r\nDamage Control reports that the Cloaking Device\r\nhas been repaired.\r\n",
    "***\r\nThe cloaking system appears to be damaged, Sir!!\r\n",
    "HAHA! A cloaking system on this tub? Sorry Sir!\r\n",
    "Haha!  A cloaking system on this tub?  Sorry, sir.\r\n",
    "***\r\nCloaking device has shut down due to lack of power, Sir!!!\r\n",
    "We don't have enough power for cloaking, Sir!\r\n",
    "***\r\nFire Control has no lock set.\r\n",
    "***\r\nFire control Lock removed!\r\n",
    "\r\nTorpedoes fired sir!\r\n",
    "\r\nMissile fired sir!\r\n",
    "***\r\nNeutron Flux levels are too low. Engines shut down!\r\n",
    "***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r\n",
    "\r\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r\n",
    "Shields are not functional in Hyper space, Sir!\r\n",
    "We cannot operate the Cloaking device in hyperspace Sir!\r\n",
    "That would simply waste a torpedo in hyperspace Sir!\r\n",
    "We cannot obtain an orbit from hyperspace Sir!\r\n",
    "Sorry Sir! Impulse drives would be useless in Hyperspace!\r\n",
    "We would simply waste the decoy while in hyperspace Sir!\r\n",
    "***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n",
    "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n",
    "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n",
    "Leaving orbit Sir!\r\n",
    "We are already in orbit, Sir!\r\n",
    "***\r\nRepairs and general maintenance have been completed Sir!\r\n",
    "***\r\nHelm reports we are at a dead stop, Sir.\r\n",
    "Our ship has entered a strange energy cloud Sir!\r\n\r\nNavigation systems are acting erratically.\r\n",
    "***\r\nWARNING! Navagation beyond the Galactic Perimeter is not permitted. Engines\r\nhave been stopped.\r\n",
    "\r\n   Vantarion Menu\r\n",
};

// Sixteen equally likely draws: 0 to 14 each have a phrase of their own and 15 takes the default,
// so the whole fixed list shares one message in sixteen.
inline void Message(Generator& g) {
  switch (g.Below(16)) {
    case 0: g.Printf("***\r\nHelm reports speed is now warp %d point %03d, Sir.\r\n", g.Below(10), g.Below(1000)); break;
    case 1: g.Printf("***\r\nHelm reports WARP %d\r\n", 1 + g.Below(9)); break;
    case 2: g.Printf("***\r\nHelm reports we are now heading %d degrees.\r\n", g.Below(360)); break;
    case 3:
      // The four coordinates run from -100 to 99 and are drawn independently, so the sector being
      // left need not be the one entered last.
      g.Printf("***\r\nHelm reports leaving Sector %d %d and entering Sector %d %d\r\n", g.Below(200) - 100,
               g.Below(200) - 100, g.Below(200) - 100, g.Below(200) - 100);
      break;
    case 4: g.Printf("\r\nHelm Reports Engines Firing - Ship coming to warp %d.\r\n", g.Below(10)); break;
    case 5: g.Printf("\r\nWe are now in stationary orbit around planet %d.\r\n", 1 + g.Below(9)); break;
    case 6:
      g.Printf("They are commencing the maintenance and repairs and should be\r\ncompleted in %d centocks.\r\n",
               g.Below(500));
      break;
    case 7: g.Printf("\r\n%s gravity pull of planet %d\r\n", g.Below(2) ? "Entering" : "In", 1 + g.Below(9)); break;
    case 8:
      g.Printf("***\r\nCaptain, we are dangerously close\r\nto the escape horizon of planet %d!\r\n", 1 + g.Below(9));
      break;
    case 9:
      g.Printf("***\r\n\r\n\r\nWARNING! WARNING! WARNING!\r\nWe are being pulled into Wormhole W-%02d\r\n", g.Below(100));
      break;
    case 10: g.Printf("\r\nBearing: %-4d%s  Range %d\r\n", g.Below(360) - 179, g.Below(2) ? "H" : "-", g.Below(9000)); break;
    case 11: g.Printf("\r\nScanning The %s ship %c\r\n", kWords[g.Below(20)], 'A' + g.Below(26)); break;
    case 12: g.Printf("\r\n%sPhasers fired at %c, %d hits.\r\n", g.Below(2) ? ">" : "", 'A' + g.Below(26), g.Below(9)); break;
    case 13: g.Printf("\r\nHyper-Phaser fired at bearing %d\r\n", g.Below(360)); break;
    // The doubled percent sign prints as one, giving "Shields are at 0%" up to "Shields are at
    // 100%".
    case 14: g.Printf("***\r\nShields are at %d%%\r\n", g.Below(101)); break;
    // The range comes from the array's own size, so messages can be added to the list without
    // touching this line.
    default: g.Add(kFixedMessages[g.Below(sizeof kFixedMessages / sizeof kFixedMessages[0])]); break;
  }
}

// The optional lines vary a report's shape: orbit appears in about half of them, hyperspace in a
// quarter and the new ship name in an eighth.
inline void Report(Generator& g) {
  static const char* const kTitles[] = {"Navigational Report", "Inventory Report", "Accounting Division report",
                                        "Systems Report"};
  g.Printf("\r\n%s\r\n--------------------------------------\r\n", kTitles[g.Below(4)]);
  g.Add("Commander Jim Kirk: The Enterprise\r\n");
  g.Printf("Neutron Flux............ %d\r\n", g.Below(20000));
  // The outer draw is non-zero two times in three and then picks UP or DOWN evenly, so UP, DOWN
  // and 75% each come up about a third of the time. The percent sign in "75%" is in an argument,
  // not in the format, so it needs no doubling.
  g.Printf("Shields (Mark-%d)...... %s\r\n", 1 + g.Below(5), g.Below(3) ? (g.Below(2) ? "UP" : "DOWN") : "75%");
  g.Printf("Cloak.................. %s\r\n", g.Below(2) ? "OFF" : "ON");
  g.Printf("Navigating SS# %d %d\r\n", g.Below(2000) - 1000, g.Below(2000) - 1000);
  if (g.Below(2)) g.Printf("Orbiting Planet........  %d in SS# %d  %d\r\n", 1 + g.Below(9), g.Below(99), g.Below(99));
  if (g.Below(4) == 0) g.Printf("Nav Hyperspace (SS# %d %d)\r\n", g.Below(99), g.Below(99));
  g.Printf("Speed..................Warp %d.%d\r\n", g.Below(10), g.Below(10));
  g.Printf("Galactic Heading.......  %d\r\n", g.Below(360));
  g.Printf("Heading.................... %d\r\n", g.Below(360));
  if (g.Below(8) == 0) g.Add("\r\nYour ship is now named The Defiant.\r\n");
}

// Ends with a bare ">" and no line end, so a piece that does not open with a line break, such as
// chatter, carries on along the same line.
inline void Scan(Generator& g) {
  if (g.Below(2))
    g.Printf("\r\n   Sector Scan mag:1x (s:%d %d)\r\n", g.Below(200) - 100, g.Below(200) - 100);
  else
    g.Printf("\r\n   Range Scan Dist:%d (s:%d %d)\r\n", 100 * (1 + g.Below(9)), g.Below(200) - 100, g.Below(200) - 100);
  g.Add("   +------------------------------+\r\n");
  int rows = 2 + g.Below(8);
  for (int r = 0; r < rows; r++)
    g.Printf("   |%c  %6.1f  %4d  %3d  %2d    |\r\n", 'A' + r, g.Below(999) / 10.0, g.Below(360) - 179, g.Below(360),
             g.Below(10));
  g.Add("   +------------------------------+\r\n>");
}

inline void Session(Generator& g) {
  switch (g.Below(3)) {
    case 0: g.Printf("\r\nID:Player %d, Captain\r\n", g.Below(100)); break;
    // Takes the line from the recognition code's own header and not from a copy, so the transcript
    // follows any change made there.
    case 1: g.out.append(kVersionQueryLine); g.Add("\n"); break;
    default:
      g.Add("\r\nWelcome back Commander Jim Kirk, the con is yours.\r\n");
      break;
  }
}

// One draw from 0 to 99 picks the next piece: 55% chatter, 33% messages, 7% reports, 3% scans and
// 2% session lines. The shares count pieces, not bytes, and a report is much longer than most
// messages.
inline std::string Transcript(bool colour) {
  Generator g{2463534242u, colour, {}};
  // The loop tests the size only between pieces, so the last one can run past the target. The
  // extra 4096 bytes hold it without the string having to move.
  g.out.reserve(kTranscriptBytes + 4096);
  while (g.out.size() < kTranscriptBytes) {
    int pick = g.Below(100);
    if (pick < 55) Chatter(g);
    else if (pick < 88) Message(g);
    else if (pick < 95) Report(g);
    else if (pick < 98) Scan(g);
    else Session(g);
  }
  return g.out;
}

// Chatter only: no phrase of any check.
inline std::string ChatterOnly() {
  // The same seed as Transcript but a different text, because no draw is spent here on choosing
  // the kind of piece.
  Generator g{2463534242u, true, {}};
  g.out.reserve(kTranscriptBytes + 4096);
  while (g.out.size() < kTranscriptBytes) Chatter(g);
  return g.out;
}

}  // namespace bench_transcript
