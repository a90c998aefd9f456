/*
 * Feeds terminal byte sequences to the key decoder and compares the codes that come out of the key
 * queue, where an ordinary key is one code and an extended key is a 0 followed by its scan code.
 * Time is handed in as a number, so the tests step past the ESC delay without sleeping. Table rows
 * go through ExpectRows, which decodes each sequence as one read and again byte by byte. The later
 * tests drive timing, cut reads and a full queue by hand. Decoder, queue and wheel area are global
 * state, so a test resets the first two before feeding and sets the area where it matters.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<int>;

// Feed and tick times here are this plus an offset in milliseconds, so only the distances between
// them matter.
constexpr long kStart = 1000;

// Asks for the length before each read, because ReadKey on an empty queue ends the process here,
// as the death test at the end shows.
Codes TakeAll() {
  Codes codes;
  while (KeyQueueLength() > 0) codes.push_back(ReadKey());
  return codes;
}

// Drops both a half-read sequence and codes not yet taken, so one row cannot leak into the next.
// The wheel area survives this, which lets a test set it once before its rows.
void Reset() {
  KeyDecoderReset();
  KeyQueueClear();
}

// Feeds the bytes as one read, lets the ESC delay pass, and returns the
// codes the program would read.
Codes Decode(const std::string& bytes) {
  Reset();
  KeyDecoderFeed(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), kStart);
  // A tick exactly at the delay is enough to settle what is still pending. Without it a lone ESC
  // would stay in the decoder and its 27 would be missing from the result.
  KeyDecoderTick(kStart + kEscDelayMs);
  return TakeAll();
}

// The same bytes one read per byte, all within the ESC delay.
Codes DecodeBytewise(const std::string& bytes) {
  Reset();
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    // All bytes carry the same time, so none is late and any difference from Decode comes from the
    // split into reads alone.
    KeyDecoderFeed(&b, 1, kStart);
  }
  KeyDecoderTick(kStart + kEscDelayMs);
  return TakeAll();
}

// The two codes of an extended key: Ext(72), the Up key, is {0, 72}.
Codes Ext(int scan) { return {0, scan}; }

// Joins expected codes, which std::vector has no operator for: Ext(45) + Codes{'x'} is {0, 45,
// 'x'}. The left side is taken by value, so the caller's list stays unchanged.
Codes operator+(Codes a, const Codes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Empty codes mean the bytes must produce no key at all. A literal ends at its first NUL when it
// becomes a std::string, so the NUL row builds its string by count.
struct Row {
  const char* what;
  std::string bytes;
  Codes codes;
};

void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(Decode(row.bytes), row.codes) << row.what;
    EXPECT_EQ(DecodeBytewise(row.bytes), row.codes) << row.what << " (byte by byte)";
  }
}

// Being a std::string, it makes E + "[A" a concatenation. It also keeps ESC apart from what
// follows: in a single literal, a hex digit after \x1b would be taken into the escape.
const std::string E = "\x1b";

// NUL cannot be passed on as a plain 0, since 0 announces an extended key, so it comes out as
// Ctrl-2. Codes 10 and 13 stay distinct, while DEL and Ctrl-H both become 8.
TEST(KeyDecoder, SingleBytesAndTheirStandIns) {
  ExpectRows({
      {"letter", "a", {'a'}},
      {"Enter", "\r", {13}},
      {"Ctrl-J is Ctrl-Enter", "\n", {10}},
      {"Tab", "\t", {9}},
      {"DEL is Backspace", "\x7f", {8}},
      {"Ctrl-H is Backspace", "\x08", {8}},
      {"NUL is Ctrl-2", std::string(1, '\0'), Ext(3)},
      {"Ctrl-Q arrives", "\x11", {17}},
      {"Ctrl-S arrives", "\x13", {19}},
      {"lone ESC", E, {27}},
      {"two ESCs", E + E, {27, 27}},
  });
}

TEST(KeyDecoder, AltLettersGiveTheirBiosScanCodesInEitherCase) {
  // The BIOS numbers the letter keys along the keyboard's rows.
  const struct { const char* keys; int firstScan; } kRows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  for (const auto& r : kRows) {
    for (int i = 0; r.keys[i]; i++) {
      char lower = r.keys[i];
      char upper = static_cast<char>(lower - 'a' + 'A');
      // The scan code is the row's first plus the position in the row: x is at index 1 of the
      // third row, so Alt-X is 44 + 1 = 45.
      EXPECT_EQ(Decode(E + lower), Ext(r.firstScan + i)) << "Alt-" << lower;
      EXPECT_EQ(Decode(E + upper), Ext(r.firstScan + i)) << "Alt-" << upper;
      EXPECT_EQ(DecodeBytewise(E + upper), Ext(r.firstScan + i)) << "Alt-" << upper;
    }
  }
}

TEST(KeyDecoder, AltDigitsMinusAndEquals) {
  // Alt-1 is 120 and Alt-9 is 128. Zero sits after 9 on the keyboard, so it continues with 129 and
  // needs a row of its own.
  for (int d = 1; d <= 9; d++) EXPECT_EQ(Decode(E + char('0' + d)), Ext(119 + d)) << "Alt-" << d;
  ExpectRows({
      {"Alt-0", E + "0", Ext(129)},
      {"Alt-minus", E + "-", Ext(130)},
      {"Alt-equals", E + "=", Ext(131)},
      {"Alt-Enter", E + "\r", Ext(28)},
  });
}

// The modifier number is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 2 means Shift. Shift
// gives Up, Down, PgUp and PgDn codes of their own, but on Left and Insert it is dropped.
TEST(KeyDecoder, CursorBlockInEveryForm) {
  ExpectRows({
      {"Up", E + "[A", Ext(72)},          {"Up SS3", E + "OA", Ext(72)},
      {"Down", E + "[B", Ext(80)},        {"Down SS3", E + "OB", Ext(80)},
      {"Right", E + "[C", Ext(77)},       {"Right SS3", E + "OC", Ext(77)},
      {"Left", E + "[D", Ext(75)},        {"Left SS3", E + "OD", Ext(75)},
      {"Home", E + "[H", Ext(71)},        {"Home SS3", E + "OH", Ext(71)},
      {"Home VT", E + "[1~", Ext(71)},    {"Home rxvt", E + "[7~", Ext(71)},
      {"End", E + "[F", Ext(79)},         {"End SS3", E + "OF", Ext(79)},
      {"End VT", E + "[4~", Ext(79)},     {"End rxvt", E + "[8~", Ext(79)},
      {"PgUp", E + "[5~", Ext(73)},       {"PgDn", E + "[6~", Ext(81)},
      {"Insert", E + "[2~", Ext(82)},     {"Delete", E + "[3~", Ext(83)},
      {"Shift-Left is Left", E + "[1;2D", Ext(75)},
      {"Shift-Up reads the history", E + "[1;2A", Ext(kScanShiftUp)},
      {"Shift-Down", E + "[1;2B", Ext(kScanShiftDown)},
      {"rxvt Shift-Up", E + "[a", Ext(kScanShiftUp)},
      {"Shift-PgUp", E + "[5;2~", Ext(kScanShiftPgUp)},
      {"Shift-PgDn", E + "[6;2~", Ext(kScanShiftPgDn)},
      {"Shift-Insert is Insert", E + "[2;2~", Ext(82)},
  });
}

// Modifier 6 is 1 + 1 + 4, Shift with Ctrl, and Ctrl wins. The Ctrl codes keep no fixed distance
// from the plain ones (Left 75 to 115, Home 71 to 119), so they cannot be computed by an offset.
TEST(KeyDecoder, CtrlCursorKeys) {
  ExpectRows({
      {"Ctrl-Left", E + "[1;5D", Ext(115)},
      {"Ctrl-Right", E + "[1;5C", Ext(116)},
      {"Ctrl-End", E + "[1;5F", Ext(117)},
      {"Ctrl-PgDn", E + "[6;5~", Ext(118)},
      {"Ctrl-Home", E + "[1;5H", Ext(119)},
      {"Ctrl-PgUp", E + "[5;5~", Ext(132)},
      {"Ctrl-Up (not a game key)", E + "[1;5A", Ext(141)},
      {"Ctrl-Shift-Left counts as Ctrl", E + "[1;6D", Ext(115)},
      {"rxvt Ctrl-Left", E + "Od", Ext(115)},
      {"rxvt Ctrl-PgUp", E + "[5^", Ext(132)},
      {"Alt-Up (not a game key)", E + "[1;3A", Ext(152)},
  });
}

TEST(KeyDecoder, FunctionKeysWithEveryModifier) {
  // F1-F4 are SS3 P..S plain and CSI 1 ; m P..S modified; F5-F10 are CSI n ~.
  const int kFiveToTen[] = {15, 17, 18, 19, 20, 21};
  // Here param is the modifier number sent in the sequence, 1 for none, and firstScan is the code
  // of F1 with that modifier. Alt-F6 has i = 5, is sent as ESC [17;3~ and must give 104 + 5 = 109.
  const struct { int param; int firstScan; const char* name; } kMods[] = {
      {1, 59, "F"}, {2, 84, "Shift-F"}, {5, 94, "Ctrl-F"}, {3, 104, "Alt-F"}};
  for (const auto& m : kMods) {
    for (int i = 0; i < 10; i++) {
      std::string seq = E;
      std::string mod = std::to_string(m.param);
      if (i < 4) {
        if (m.param == 1) {
          seq += "O";
        } else {
          seq += "[1;";
          seq += mod;
        }
        seq += char('P' + i);
      } else {
        seq += "[";
        // The numbers skip 16 between F5 and F6, hence a table instead of a sum.
        seq += std::to_string(kFiveToTen[i - 4]);
        if (m.param != 1) {
          seq += ";";
          seq += mod;
        }
        seq += "~";
      }
      EXPECT_EQ(Decode(seq), Ext(m.firstScan + i)) << m.name << i + 1;
      EXPECT_EQ(DecodeBytewise(seq), Ext(m.firstScan + i)) << m.name << i + 1;
    }
  }
  // A leading ESC means Alt even when the sequence has a modifier of its own: ESC [5^ alone is
  // Ctrl-PgUp, 132, but with another ESC before it the code is 153.
  ExpectRows({
      {"F1 old xterm", E + "[11~", Ext(59)},
      {"F1 Linux console", E + "[[A", Ext(59)},
      {"F5 Linux console", E + "[[E", Ext(63)},
      {"Shift-F1 SS3 with modifier", E + "O2P", Ext(84)},
      {"F11 (not a game key)", E + "[23~", Ext(133)},
      // rxvt's Alt is an ESC before the key's own sequence.
      {"Alt-F1 rxvt", E + E + "[11~", Ext(104)},
      {"Alt-F10 rxvt", E + E + "[21~", Ext(113)},
      {"Alt-Up rxvt", E + E + "[A", Ext(152)},
      {"Alt-Home rxvt", E + E + "OH", Ext(151)},
      {"Alt over a modifier of its own", E + E + "[5^", Ext(153)},
      {"Shift-F12 (not a game key)", E + "[24;2~", Ext(136)},
  });
}

// Terminals report a character as CSI code;modifier u or as CSI 27;modifier;code ~. Ctrl turns 97
// into 1, that is 97 & 31. For 96 and 32 the same sum gives 0, which has to leave as Ctrl-2 and
// not as a bare 0.
TEST(KeyDecoder, ShiftTabCtrlEnterAndReportedCharacters) {
  ExpectRows({
      {"Shift-Tab", E + "[Z", Ext(15)},
      {"Ctrl-Enter CSI-u", E + "[13;5u", {10}},
      {"Ctrl-Enter xterm", E + "[27;5;13~", {10}},
      {"Shift-Enter is Enter", E + "[13;2u", {13}},
      {"Shift-Tab CSI-u", E + "[9;2u", Ext(15)},
      {"Ctrl-Space CSI-u is Ctrl-2", E + "[32;5u", Ext(3)},
      {"Ctrl-2 xterm", E + "[27;5;50~", Ext(3)},
      {"Ctrl-A CSI-u", E + "[97;5u", {1}},
      {"Alt-A CSI-u", E + "[97;3u", Ext(30)},
      {"Shift-a CSI-u with sub-parameters", E + "[97:65;2u", {'A'}},
      {"plain Escape CSI-u", E + "[27u", {27}},
      {"Ctrl-` CSI-u is NUL: Ctrl-2", E + "[96;5u", Ext(3)},
      {"NUL reported as a character", E + "[0u", Ext(3)},
  });
}

// A letter after a sequence shows that swallowing stops right at the final byte: a byte too few
// would type part of the sequence, a byte too many would lose the letter.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  ExpectRows({
      {"unknown number", E + "[99~x", {'x'}},
      {"device attributes reply", E + "[?1;2c", {}},
      {"secondary attributes reply", E + "[>0;95;0cz", {'z'}},
      {"paste bracket", E + "[200~", {}},
      {"unknown final", E + "[1;5X", {}},
      {"focus report", E + "[I", {}},
      {"unknown SS3", E + "Ox", {}},
      {"too many parameters", E + "[1;2;3;4;5;6A", {}},
      {"huge number", E + "[99999999999999~", {}},
      {"intermediate byte", E + "[1 q", {}},
      {"Alt with an unmapped key", E + "!", {}},
      {"unknown Linux console key", E + "[[Z", {}},
  });
}

// A new ESC or a control character ends the unfinished sequence and is then handled in its own
// right. In ESC [1 CR the first three bytes vanish and Enter still arrives.
TEST(KeyDecoder, BrokenSequencesGiveWayToWhatFollows) {
  ExpectRows({
      {"ESC ESC then a letter is Escape then Alt", E + E + "x", {27, 0, 45}},
      {"ESC ESC alone is two Escapes", E + E, {27, 27}},
      {"sequence cut by another", E + "[1;" + E + "[B", Ext(80)},
      {"control inside a sequence", E + "[1\r", {13}},
      {"ESC O then a control is Alt-O then the key", E + "O\r", {0, 24, 13}},
      {"ESC O alone is Alt-O", E + "O", Ext(24)},
      {"keys after keys", E + "[A" + E + "[5~q", {0, 72, 0, 73, 'q'}},
  });
}

// Malformed bytes and characters without a glyph give nothing, but an ASCII byte that cuts a
// character short is kept as a key.
TEST(KeyDecoder, TypedUtf8BecomesCodePage437) {
  ExpectRows({
      {"e acute", "\xc3\xa9", {0x82}},
      {"light shade", "\xe2\x96\x91", {0xB0}},
      {"no such glyph", "\xe2\x82\xac", {}},
      {"overlong slash", "\xc0\xaf", {}},
      {"stray continuation", "\x80x", {'x'}},
      {"cut character", "\xc3x", {'x'}},
      {"Alt with a non-ASCII character gives the character", E + "\xc3\xa9", {0x82}},
  });
}

TEST(KeyDecoder, LoneEscapeWaitsForTheDelay) {
  Reset();
  // The tick returns the milliseconds left until a pending ESC is due, or -1 when there is no
  // deadline to wait for.
  EXPECT_EQ(KeyDecoderTick(kStart), -1);
  KeyDecoderFeed(reinterpret_cast<const uint8_t*>("\x1b"), 1, kStart);
  EXPECT_EQ(KeyDecoderTick(kStart + 10), kEscDelayMs - 10);
  EXPECT_EQ(KeyQueueLength(), 0);
  EXPECT_EQ(KeyDecoderTick(kStart + kEscDelayMs), -1);
  EXPECT_EQ(TakeAll(), Codes{27});
}

TEST(KeyDecoder, ByteAfterTheDelayIsAKeyOfItsOwn) {
  const uint8_t esc = 0x1b, x = 'x', bracket = '[', a = 'A';
  Reset();
  KeyDecoderFeed(&esc, 1, kStart);
  // The feed itself must settle the overdue ESC before it takes the new byte; otherwise the two
  // would join into Alt-X, {0, 45}.
  KeyDecoderFeed(&x, 1, kStart + kEscDelayMs + 5);  // no tick in between
  EXPECT_EQ(TakeAll(), (Codes{27, 'x'}));

  Reset();  // within the delay, across reads: Alt-X
  KeyDecoderFeed(&esc, 1, kStart);
  KeyDecoderFeed(&x, 1, kStart + kEscDelayMs - 1);
  EXPECT_EQ(TakeAll(), Ext(45));

  Reset();  // an unfinished sequence is given up: the late letter is typed
  KeyDecoderFeed(&esc, 1, kStart);
  KeyDecoderFeed(&bracket, 1, kStart + 1);
  // The result is -1 and not 1, so the bracket fed at +1 did not renew the deadline: it counts
  // from the ESC.
  EXPECT_EQ(KeyDecoderTick(kStart + kEscDelayMs), -1);
  KeyDecoderFeed(&a, 1, kStart + 100);
  EXPECT_EQ(TakeAll(), Codes{'A'});
}

// Mouse reports. Each row ends in a typed letter: the report, whatever it
// was, must leave nothing behind but its own code.
TEST(KeyDecoder, MouseReportsGiveTheWheelAloneAndNeverAKey) {
  // Opens the wheel area to every cell, so the rows do not depend on an area set earlier.
  KeyWheelArea(0, 0, INT_MAX, INT_MAX);
  // Button 64 is wheel up and 65 wheel down; Shift adds 4, Ctrl 16 and motion 32, so 84 still
  // counts as up while 96 is ignored. The old form sends each number plus 32 as one byte: the
  // backquote is 96, thus button 64, and '!' is cell 1. A coordinate too large for an int must
  // still land inside the area.
  ExpectRows({
      {"SGR wheel up", E + "[<64;10;5Mx", Ext(kScanWheelUp) + Codes{'x'}},
      {"SGR wheel down", E + "[<65;80;50Mx", Ext(kScanWheelDown) + Codes{'x'}},
      {"wheel with Shift and Ctrl", E + "[<84;1;1Mx", Ext(kScanWheelUp) + Codes{'x'}},
      {"wheel as a release", E + "[<64;1;1mx", {'x'}},
      {"left press and release", E + "[<0;3;4M" + E + "[<0;3;4mx", {'x'}},
      {"right press", E + "[<2;3;4Mx", {'x'}},
      {"drag", E + "[<32;3;4Mx", {'x'}},
      {"wheel with motion", E + "[<96;3;4Mx", {'x'}},
      {"wheel left, right", E + "[<66;3;4M" + E + "[<67;3;4Mx", {'x'}},
      {"button 8", E + "[<128;3;4Mx", {'x'}},
      {"two numbers", E + "[<64;3Mx", {'x'}},
      {"four numbers", E + "[<64;3;4;5Mx", {'x'}},
      {"no numbers", E + "[<Mx", {'x'}},
      {"other final", E + "[<64;3;4Ax", {'x'}},
      {"huge numbers", E + "[<64;999999999;99999999999Mx", Ext(kScanWheelUp) + Codes{'x'}},
      {"intermediate", E + "[<64;3;4 Mx", {'x'}},
      {"second marker", E + "[<<64;3;4Mx", {'x'}},
      {"broken by a control", E + "[<64;3\r", {13}},
      {"broken by the next report", E + "[<64;3" + E + "[<65;1;1Mx", Ext(kScanWheelDown) + Codes{'x'}},
      {"old form wheel up", E + "[M`!!x", Ext(kScanWheelUp) + Codes{'x'}},
      {"old form wheel down", E + "[Ma\xff\xff" "x", Ext(kScanWheelDown) + Codes{'x'}},
      {"old form click and release", E + "[M !!" + E + "[M#!!x", {'x'}},
      {"old form broken by a control", E + "[M`\rx", {13, 'x'}},
  });
}

TEST(KeyDecoder, AMouseReportCutAtAnyByteIsReadWhole) {
  KeyWheelArea(0, 0, INT_MAX, INT_MAX);
  const struct {
    std::string bytes;
    Codes codes;
  } kReports[] = {
      {E + "[<65;12;34M", Ext(kScanWheelDown)},
      {E + "[<0;12;34m", {}},
      {E + "[M`!!", Ext(kScanWheelUp)},
  };
  for (const auto& r : kReports) {
    for (size_t cut = 1; cut < r.bytes.size(); cut++) {
      std::string head = r.bytes.substr(0, cut), tail = r.bytes.substr(cut) + "x";
      // The rest comes in the next read, soon; or, once the report has
      // shown itself (ESC [ < or ESC [ M), however late.
      for (long late : {1L, 10L * kEscDelayMs}) {
        // With fewer than three bytes the head is only ESC or ESC [, which does expire, so the
        // late round would see the rest typed as plain keys.
        if (late > kEscDelayMs && cut < 3) continue;
        Reset();
        KeyDecoderFeed(reinterpret_cast<const uint8_t*>(head.data()), static_cast<int>(head.size()), kStart);
        // A report that has shown itself has no deadline.
        EXPECT_EQ(KeyDecoderTick(kStart + late), cut >= 3 ? -1 : kEscDelayMs - late);
        KeyDecoderFeed(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<int>(tail.size()), kStart + late);
        KeyDecoderTick(kStart + late + kEscDelayMs);
        EXPECT_EQ(TakeAll(), r.codes + Codes{'x'}) << "cut after " << cut << " bytes, rest " << late << " ms later";
      }
    }
  }
}

TEST(KeyDecoder, TheWheelCountsOnlyOverItsArea) {
  KeyWheelArea(0, 22, 79, 46);  // a terminal window's cells, 0-based
  // Reports count cells from 1 and the area from 0, with both ends included: 80;47 is cell 79,46,
  // the last one inside, while row 22 becomes 21 and falls just above.
  ExpectRows({
      {"first row", E + "[<64;1;23M", Ext(kScanWheelUp)},
      {"last cell", E + "[<65;80;47M", Ext(kScanWheelDown)},
      {"above", E + "[<64;40;22M", {}},
      {"below", E + "[<64;40;48M", {}},
      {"right of it", E + "[<64;81;30M", {}},
  });
  // The area outlives the test, and the next one expects a wheel report at cell 1;1 without
  // setting an area.
  KeyWheelArea(0, 0, INT_MAX, INT_MAX);
}

TEST(KeyDecoder, APendingSequenceWaitsWhileTheQueueIsTooFullToReadItsRest) {
  Reset();
  while (KeyQueueRoom() > 8) KeyPush('z');
  KeyDecoderFeed(reinterpret_cast<const uint8_t*>("\x1b["), 2, kStart);
  // Ten delays have passed, yet the sequence is neither given up nor given a deadline while so
  // little room is left in the queue.
  EXPECT_EQ(KeyDecoderTick(kStart + 10 * kEscDelayMs), -1);
  KeyQueueClear();  // the keys were read; the rest comes with the next read
  KeyDecoderFeed(reinterpret_cast<const uint8_t*>("<65;1;1M"), 8, kStart + 10 * kEscDelayMs + 1);
  EXPECT_EQ(TakeAll(), Ext(kScanWheelDown));
}

TEST(KeyQueue, PushedCodesComeOutInOrderAndAFullQueueDropsKeysWhole) {
  Reset();
  KeyPush('a');
  KeyPushExtended(72);
  KeyPush(0);  // an extended key pushed as its two codes
  KeyPush(80);
  KeyPush(13);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(TakeAll(), (Codes{'a', 0, 72, 0, 80, 13}));
  EXPECT_FALSE(KeyPressed());

  while (KeyQueueRoom() > 1) KeyPush('z');
  int before = KeyQueueLength();
  // An extended key goes in as a pair or not at all. A lone 0 at the end would make the next code
  // pushed read as its scan code.
  KeyPushExtended(59);  // needs two places, one is left
  EXPECT_EQ(KeyQueueLength(), before);
  KeyPush('y');
  EXPECT_EQ(KeyQueueRoom(), 0);
  Codes codes = TakeAll();
  EXPECT_EQ(codes.back(), 'y');
  // Only 'z' may precede the final 'y', which proves that the refused key left no stray 0 behind.
  for (size_t i = 0; i + 1 < codes.size(); i++) ASSERT_EQ(codes[i], 'z');
}

// EXPECT_DEATH runs the read in a child process, so the test program survives, and matches the
// text against the child's stderr.
TEST(KeyQueueDeathTest, ReadingAnEmptyQueueWithoutATerminalFailsLoudly) {
  Reset();
  EXPECT_DEATH(ReadKey(), "queue is empty");
}

}  // namespace
