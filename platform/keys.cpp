#include "platform/keys.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/terminal.h"

// A PC code in the tables: a character, or kExt | scan for an extended key
// (read as 0 then the scan code). kNone: the key gives nothing.
constexpr uint16_t kExt = 0x100;
constexpr uint16_t kNone = 0xFFFF;
static constexpr uint16_t Ext(int scan) { return static_cast<uint16_t>(kExt | scan); }

// ---------------------------------------------------------------- tables

// Named keys of the terminal, each with its PC codes plain, with Shift,
// Ctrl and Alt. The BIOS gives the grey cursor keys the same code with
// Shift as without; Shift with Up, Down, PgUp and PgDn reads the history.
enum TermKey : uint8_t {
  TK_UP, TK_DOWN, TK_RIGHT, TK_LEFT, TK_HOME, TK_END, TK_PGUP, TK_PGDN, TK_INSERT, TK_DELETE,
  TK_F1, TK_F2, TK_F3, TK_F4, TK_F5, TK_F6, TK_F7, TK_F8, TK_F9, TK_F10, TK_F11, TK_F12,
  TK_BACKTAB,
  TK_COUNT
};

enum Modifier : uint8_t { MOD_NONE, MOD_SHIFT, MOD_CTRL, MOD_ALT };

struct KeyCodes {
  uint16_t plain, shift, ctrl, alt;
};

static const KeyCodes kKeyCodes[TK_COUNT] = {
    {Ext(72), Ext(kScanShiftUp), Ext(141), Ext(152)},    // Up
    {Ext(80), Ext(kScanShiftDown), Ext(145), Ext(160)},  // Down
    {Ext(77), Ext(77), Ext(116), Ext(157)},    // Right
    {Ext(75), Ext(75), Ext(115), Ext(155)},    // Left
    {Ext(71), Ext(71), Ext(119), Ext(151)},    // Home
    {Ext(79), Ext(79), Ext(117), Ext(159)},    // End
    {Ext(73), Ext(kScanShiftPgUp), Ext(132), Ext(153)},  // PgUp
    {Ext(81), Ext(kScanShiftPgDn), Ext(118), Ext(161)},  // PgDn
    {Ext(82), Ext(82), Ext(146), Ext(162)},    // Insert
    {Ext(83), Ext(83), Ext(147), Ext(163)},    // Delete
    {Ext(59), Ext(84), Ext(94), Ext(104)},     // F1
    {Ext(60), Ext(85), Ext(95), Ext(105)},     // F2
    {Ext(61), Ext(86), Ext(96), Ext(106)},     // F3
    {Ext(62), Ext(87), Ext(97), Ext(107)},     // F4
    {Ext(63), Ext(88), Ext(98), Ext(108)},     // F5
    {Ext(64), Ext(89), Ext(99), Ext(109)},     // F6
    {Ext(65), Ext(90), Ext(100), Ext(110)},    // F7
    {Ext(66), Ext(91), Ext(101), Ext(111)},    // F8
    {Ext(67), Ext(92), Ext(102), Ext(112)},    // F9
    {Ext(68), Ext(93), Ext(103), Ext(113)},    // F10
    {Ext(133), Ext(135), Ext(137), Ext(139)},  // F11
    {Ext(134), Ext(136), Ext(138), Ext(140)},  // F12
    {Ext(15), Ext(15), Ext(148), Ext(165)},    // Shift-Tab
};

// Sequences ending in a letter: CSI or SS3, the final byte, the key. A row
// with a modifier of its own is a form where the final byte carries it.
enum Intro : uint8_t { INTRO_CSI, INTRO_SS3, INTRO_LINUX };

struct LetterRow {
  Intro intro;
  uint8_t final;
  TermKey key;
  Modifier mod;  // MOD_NONE: from the parameter
};

static const LetterRow kLetterKeys[] = {
    {INTRO_CSI, 'A', TK_UP, MOD_NONE},      // CUU
    {INTRO_CSI, 'B', TK_DOWN, MOD_NONE},    // CUD
    {INTRO_CSI, 'C', TK_RIGHT, MOD_NONE},   // CUF
    {INTRO_CSI, 'D', TK_LEFT, MOD_NONE},    // CUB
    {INTRO_CSI, 'H', TK_HOME, MOD_NONE},
    {INTRO_CSI, 'F', TK_END, MOD_NONE},
    {INTRO_CSI, 'P', TK_F1, MOD_NONE},      // modified F1-F4: CSI 1 ; m P
    {INTRO_CSI, 'Q', TK_F2, MOD_NONE},
    {INTRO_CSI, 'R', TK_F3, MOD_NONE},
    {INTRO_CSI, 'S', TK_F4, MOD_NONE},
    {INTRO_CSI, 'Z', TK_BACKTAB, MOD_NONE}, // CBT
    {INTRO_CSI, 'a', TK_UP, MOD_SHIFT},     // rxvt's shifted cursor keys
    {INTRO_CSI, 'b', TK_DOWN, MOD_SHIFT},
    {INTRO_CSI, 'c', TK_RIGHT, MOD_SHIFT},
    {INTRO_CSI, 'd', TK_LEFT, MOD_SHIFT},
    {INTRO_SS3, 'A', TK_UP, MOD_NONE},      // application cursor keys
    {INTRO_SS3, 'B', TK_DOWN, MOD_NONE},
    {INTRO_SS3, 'C', TK_RIGHT, MOD_NONE},
    {INTRO_SS3, 'D', TK_LEFT, MOD_NONE},
    {INTRO_SS3, 'H', TK_HOME, MOD_NONE},
    {INTRO_SS3, 'F', TK_END, MOD_NONE},
    {INTRO_SS3, 'P', TK_F1, MOD_NONE},
    {INTRO_SS3, 'Q', TK_F2, MOD_NONE},
    {INTRO_SS3, 'R', TK_F3, MOD_NONE},
    {INTRO_SS3, 'S', TK_F4, MOD_NONE},
    {INTRO_SS3, 'a', TK_UP, MOD_CTRL},      // rxvt's Ctrl cursor keys
    {INTRO_SS3, 'b', TK_DOWN, MOD_CTRL},
    {INTRO_SS3, 'c', TK_RIGHT, MOD_CTRL},
    {INTRO_SS3, 'd', TK_LEFT, MOD_CTRL},
    {INTRO_LINUX, 'A', TK_F1, MOD_NONE},    // the Linux console's ESC [ [ A..E
    {INTRO_LINUX, 'B', TK_F2, MOD_NONE},
    {INTRO_LINUX, 'C', TK_F3, MOD_NONE},
    {INTRO_LINUX, 'D', TK_F4, MOD_NONE},
    {INTRO_LINUX, 'E', TK_F5, MOD_NONE},
};

// Sequences CSI number ; m ~ (VT220 editing and function keys).
struct TildeRow {
  uint8_t number;
  TermKey key;
};

static const TildeRow kTildeKeys[] = {
    {1, TK_HOME},   {2, TK_INSERT}, {3, TK_DELETE}, {4, TK_END},   {5, TK_PGUP},  {6, TK_PGDN},
    {7, TK_HOME},   {8, TK_END},    // rxvt
    {11, TK_F1},    {12, TK_F2},    {13, TK_F3},    {14, TK_F4},   // rxvt, old xterm
    {15, TK_F5},    {17, TK_F6},    {18, TK_F7},    {19, TK_F8},   {20, TK_F9},   {21, TK_F10},
    {23, TK_F11},   {24, TK_F12},
};

// Final bytes of the number forms; rxvt puts its modifier there.
struct TildeFinalRow {
  uint8_t final;
  Modifier mod;  // MOD_NONE: from the parameter
};

static const TildeFinalRow kTildeFinals[] = {
    {'~', MOD_NONE}, {'^', MOD_CTRL}, {'$', MOD_SHIFT}, {'@', MOD_CTRL},
};

// Alt+key arrives as ESC and the key; the BIOS gives each its scan code.
struct AltRow {
  uint8_t ch;
  uint8_t scan;
};

static const AltRow kAltKeys[] = {
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},
    {'i', 23},  {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},
    {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},  {'l', 38},  {'z', 44},  {'x', 45},
    {'c', 46},  {'v', 47},  {'b', 48},  {'n', 49},  {'m', 50},
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126},
    {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
    {']', 27},  {';', 39},  {'\'', 40}, {'`', 41},  {'\\', 43}, {',', 51},  {'.', 52},
    {'/', 53},
    {'\r', 28}, {'\t', 165}, {0x7F, 14}, {0x08, 14},  // Alt-Enter, Alt-Tab, Alt-Backspace
};

// Characters whose modified forms are not the plain rule (CSI-u and
// xterm's CSI 27 ; m ; c ~ report a character with its modifiers).
struct CharRow {
  uint32_t ch;
  KeyCodes codes;
};

static const CharRow kModifiedChars[] = {
    {13, {13, 13, 10, Ext(28)}},             // Enter: Ctrl-Enter is 10
    {9, {9, Ext(15), Ext(148), Ext(165)}},   // Tab
    {27, {27, 27, 27, Ext(1)}},              // Escape
    {127, {8, 8, 127, Ext(14)}},             // Backspace
    {8, {8, 8, 127, Ext(14)}},
    {' ', {' ', ' ', Ext(3), ' '}},          // Ctrl-Space is NUL: Ctrl-2
    {'2', {'2', '@', Ext(3), Ext(121)}},
    {'@', {'@', '@', Ext(3), Ext(121)}},
};

// Single bytes that are not their own code.
struct ByteRow {
  uint8_t byte;
  uint16_t code;
};

static const ByteRow kBytes[] = {
    {0x00, Ext(3)},  // Ctrl-Space, Ctrl-@, Ctrl-2: read as Ctrl-2
    {0x7F, 8},       // DEL is the Backspace key
};

// ---------------------------------------------------------------- queue

constexpr int kQueueSize = 256;

struct KeyQueue {
  uint8_t codes[kQueueSize];  // ring of PC codes
  int head;                   // next to read
  int count;                  // codes held
};

static KeyQueue keyQueue;

int KeyQueueLength() { return keyQueue.count; }
int KeyQueueRoom() { return kQueueSize - keyQueue.count; }
void KeyQueueClear() { keyQueue.head = keyQueue.count = 0; }

static void QueuePut(uint8_t code) {
  keyQueue.codes[(keyQueue.head + keyQueue.count) % kQueueSize] = code;
  keyQueue.count++;
}

static uint8_t QueueTake() {
  uint8_t code = keyQueue.codes[keyQueue.head];
  keyQueue.head = (keyQueue.head + 1) % kQueueSize;
  keyQueue.count--;
  return code;
}

// An extended key goes in whole or not at all: a full queue drops the key.
// A character 0 cannot be read as one (0 leads an extended key): whatever
// decodes to NUL is Ctrl-2, like the NUL byte itself.
static void QueueCode(uint16_t code) {
  if (code == kNone) return;
  if (code == 0) code = Ext(3);
  if (code & kExt) {
    if (KeyQueueRoom() < 2) return;
    QueuePut(0);
    QueuePut(static_cast<uint8_t>(code));
    return;
  }
  if (KeyQueueRoom() < 1) return;
  QueuePut(static_cast<uint8_t>(code));
}

// Tests may push an extended key as its two codes.
void KeyPush(uint8_t code) {
  if (KeyQueueRoom() > 0) QueuePut(code);
}
void KeyPushExtended(uint8_t scan) { QueueCode(Ext(scan)); }

// ---------------------------------------------------------------- decoder

enum DecodeState : uint8_t {
  DS_GROUND,  // between keys
  DS_ESC,     // ESC seen
  DS_ESC_ESC, // ESC ESC: the Escape key, or rxvt's Alt before a sequence
  DS_CSI,     // ESC [ and parameters
  DS_SS3,     // ESC O and parameters
  DS_LINUX,   // ESC [ [
  DS_UTF8,    // inside a multi-byte character
  DS_X10,     // ESC [ M: the three bytes of a mouse report in the old form
};

constexpr int kMaxParams = 4;
constexpr int kMaxParamValue = 99999;

struct KeyDecoder {
  DecodeState state;
  long escMs;               // when the ESC of the pending sequence arrived
  int params[kMaxParams];   // numeric parameters read so far
  int paramCount;           // parameters begun; 0 when none
  bool inSubParam;          // after ':', digits of a sub-parameter (ignored)
  bool notAKey;             // private marker, intermediate, too many params
  bool altPrefix;           // the sequence came after an extra ESC: Alt
  bool mouse;               // ESC [ <: an SGR mouse report
  bool query;               // ESC [ ?: a private sequence, such as a mode report
  bool dollar;              // the intermediate $ came
  uint32_t utf8Value;       // code point being assembled
  int utf8Left;             // continuation bytes still expected
  uint8_t x10[3];           // the old form's button and place bytes
  int x10Have;              // of them read so far
};

static KeyDecoder decoder;

struct WheelArea {
  int left, top, right, bottom;  // 0-based screen cells, inclusive
};

static WheelArea wheelArea = {0, 0, INT_MAX, INT_MAX};

void KeyDecoderReset() { decoder = KeyDecoder{}; }

void KeyWheelArea(int left, int top, int right, int bottom) { wheelArea = WheelArea{left, top, right, bottom}; }

static void BeginSequence(DecodeState state) {
  decoder.state = state;
  decoder.paramCount = 0;
  decoder.inSubParam = false;
  decoder.notAKey = false;
  decoder.altPrefix = false;
  decoder.mouse = false;
  decoder.query = false;
  decoder.dollar = false;
  decoder.x10Have = 0;
  for (int& p : decoder.params) p = 0;
}

static void BeginEscape(long nowMs) {
  BeginSequence(DS_ESC);
  decoder.escMs = nowMs;
}

static void EndSequence() { decoder.state = DS_GROUND; }

static Modifier ModifierOf(int xtermParam) {
  int bits = xtermParam > 1 ? xtermParam - 1 : 0;  // 1 Shift, 2 Alt, 4 Ctrl, 8 Meta
  if (bits & 4) return MOD_CTRL;
  if (bits & (2 | 8)) return MOD_ALT;
  if (bits & 1) return MOD_SHIFT;
  return MOD_NONE;
}

static uint16_t CodeWith(const KeyCodes& codes, Modifier mod) {
  if (decoder.altPrefix) mod = MOD_ALT;
  switch (mod) {
    case MOD_SHIFT: return codes.shift;
    case MOD_CTRL: return codes.ctrl;
    case MOD_ALT: return codes.alt;
    default: return codes.plain;
  }
}

static uint16_t AltCode(uint32_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  for (const AltRow& row : kAltKeys)
    if (row.ch == ch) return Ext(row.scan);
  return kNone;
}

static uint16_t CharCode(uint32_t cp) {
  int byte = Cp437FromUnicode(cp);
  return byte < 0 ? kNone : static_cast<uint16_t>(byte);
}

// A character reported with an xterm modifier parameter.
static uint16_t ModifiedCharCode(uint32_t ch, int xtermParam) {
  Modifier mod = ModifierOf(xtermParam);
  for (const CharRow& row : kModifiedChars)
    if (row.ch == ch) return CodeWith(row.codes, mod);
  bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  switch (mod) {
    case MOD_CTRL: return ch >= 0x40 && ch < 0x7F ? static_cast<uint16_t>(ch & 0x1F) : kNone;
    case MOD_ALT: return AltCode(ch);
    case MOD_SHIFT: return letter && ch >= 'a' ? static_cast<uint16_t>(ch - 'a' + 'A') : CharCode(ch);
    default: return CharCode(ch);
  }
}

static int Param(int i, int fallback) {
  return i < decoder.paramCount && decoder.params[i] != 0 ? decoder.params[i] : fallback;
}

static uint16_t LetterCode(Intro intro, uint8_t final) {
  for (const LetterRow& row : kLetterKeys) {
    if (row.intro != intro || row.final != final) continue;
    if (row.mod != MOD_NONE) return CodeWith(kKeyCodes[row.key], row.mod);
    // CSI 1 ; m A carries m second; SS3's old form ESC O m P carries it alone.
    int m = decoder.paramCount >= 2 ? Param(1, 1) : intro == INTRO_SS3 ? Param(0, 1) : 1;
    return CodeWith(kKeyCodes[row.key], ModifierOf(m));
  }
  return kNone;
}

static uint16_t TildeCode(uint8_t final) {
  for (const TildeFinalRow& fin : kTildeFinals) {
    if (fin.final != final) continue;
    if (final == '~' && Param(0, 0) == 27 && decoder.paramCount >= 3)
      return ModifiedCharCode(static_cast<uint32_t>(Param(2, 0)), Param(1, 1));  // modifyOtherKeys
    Modifier mod = fin.mod != MOD_NONE ? fin.mod : ModifierOf(Param(1, 1));
    for (const TildeRow& row : kTildeKeys)
      if (row.number == Param(0, 0)) return CodeWith(kKeyCodes[row.key], mod);
    return kNone;
  }
  return kNone;
}

static uint16_t CsiCode(uint8_t final) {
  if (decoder.notAKey) return kNone;
  if (final == 'u') return ModifiedCharCode(static_cast<uint32_t>(Param(0, 0)), Param(1, 1));  // CSI-u
  uint16_t code = LetterCode(INTRO_CSI, final);
  return code != kNone ? code : TildeCode(final);
}

// Parameter bytes of CSI and SS3; false when b is no parameter byte.
static bool TakeParamByte(uint8_t b) {
  if (b >= '0' && b <= '9') {
    if (decoder.paramCount == 0) decoder.paramCount = 1;
    int& p = decoder.params[decoder.paramCount - 1];
    if (!decoder.inSubParam) p = p * 10 + (b - '0') > kMaxParamValue ? kMaxParamValue : p * 10 + (b - '0');
    return true;
  }
  if (b == ';') {
    if (decoder.paramCount == 0) decoder.paramCount = 1;
    if (decoder.paramCount == kMaxParams)
      decoder.notAKey = true;
    else
      decoder.paramCount++;
    decoder.inSubParam = false;
    return true;
  }
  if (b == ':') {
    decoder.inSubParam = true;
    return true;
  }
  if (b == '<' && decoder.state == DS_CSI && decoder.paramCount == 0 && !decoder.notAKey && !decoder.mouse) {
    decoder.mouse = true;  // SGR mouse report
    return true;
  }
  if ((b >= '<' && b <= '?') || (b >= 0x20 && b <= 0x2F)) {  // private marker, intermediate
    if (b == '?' && decoder.paramCount == 0 && !decoder.notAKey) decoder.query = true;
    if (b == '$') decoder.dollar = true;
    decoder.notAKey = true;
    return true;
  }
  return false;
}

static void GroundByte(uint8_t b, long nowMs);

// A byte that cannot continue the sequence: the sequence is dropped and
// the byte read afresh (an ESC begins the next one).
static void AbandonSequence(uint8_t b, long nowMs) {
  EndSequence();
  GroundByte(b, nowMs);
}

static void EscByte(uint8_t b, long nowMs) {
  switch (b) {
    case '[': BeginSequence(DS_CSI); return;
    case 'O': BeginSequence(DS_SS3); return;
    case 0x1B:
      decoder.state = DS_ESC_ESC;
      decoder.escMs = nowMs;
      return;
    default: break;
  }
  if (b >= 0x80) {  // Alt with a non-ASCII character: the character alone
    AbandonSequence(b, nowMs);
    return;
  }
  QueueCode(AltCode(b));
  EndSequence();
}

// rxvt sends Alt with a function or cursor key as ESC and the key's own
// sequence; before anything else the first ESC was the Escape key.
static void EscEscByte(uint8_t b, long nowMs) {
  if (b == '[' || b == 'O') {
    BeginSequence(b == '[' ? DS_CSI : DS_SS3);
    decoder.altPrefix = true;
    return;
  }
  QueueCode(27);
  BeginEscape(nowMs);
  EscByte(b, nowMs);
}

// ---------------------------------------------------------------- mouse

// Button bits of a mouse report: the wheel (64) with 0 up or 1 down,
// motion (32), Shift, Alt and Ctrl (4, 8, 16), buttons 8 and up (128).
constexpr int kMouseWheel = 64;
constexpr int kMouseMotion = 32;
constexpr int kMouseModifiers = 4 | 8 | 16;

// A press of the wheel over the wheel area is a key; anything else a
// mouse reports is dropped.
static void MouseReport(int button, int col, int row, bool press) {
  if (!press || (button & kMouseMotion) || (button & ~(kMouseWheel | kMouseMotion | kMouseModifiers | 3)))
    return;
  if (!(button & kMouseWheel) || (button & 3) > 1) return;
  if (col < wheelArea.left || col > wheelArea.right || row < wheelArea.top || row > wheelArea.bottom) return;
  QueueCode(Ext((button & 3) == 0 ? kScanWheelUp : kScanWheelDown));
}

// CSI < button ; column ; row M (a press) or m (a release), 1-based.
static void SgrMouseEnd(uint8_t final) {
  if (decoder.notAKey || decoder.paramCount != 3 || (final != 'M' && final != 'm')) return;
  MouseReport(decoder.params[0], decoder.params[1] - 1, decoder.params[2] - 1, final == 'M');
}

// CSI M and three bytes, each 32 more than its value; place 1-based. The
// wheel only ever presses.
static void X10Byte(uint8_t b, long nowMs) {
  if (b < 0x20) {  // no such report: a control is a key again
    AbandonSequence(b, nowMs);
    return;
  }
  decoder.x10[decoder.x10Have++] = b;
  if (decoder.x10Have < 3) return;
  EndSequence();
  MouseReport(decoder.x10[0] - 32, decoder.x10[1] - 33, decoder.x10[2] - 33, true);
}

static void CsiByte(uint8_t b, long nowMs) {
  if (TakeParamByte(b)) return;
  if (b < 0x40 || b > 0x7E) {
    AbandonSequence(b, nowMs);
    return;
  }
  if (decoder.mouse) {
    SgrMouseEnd(b);
    EndSequence();
    return;
  }
  if (decoder.query && decoder.dollar && b == 'y' && decoder.paramCount == 2) {
    TerminalModeReported(decoder.params[0], decoder.params[1]);  // CSI ? mode ; value $ y
    EndSequence();
    return;
  }
  if (b == 'M' && decoder.paramCount == 0 && !decoder.notAKey) {
    decoder.state = DS_X10;
    decoder.x10Have = 0;
    return;
  }
  if (b == '[' && decoder.paramCount == 0 && !decoder.notAKey) {
    decoder.state = DS_LINUX;
    return;
  }
  QueueCode(CsiCode(b));
  EndSequence();
}

static void Ss3Byte(uint8_t b, long nowMs) {
  if (TakeParamByte(b)) return;
  if (b < 0x40 || b > 0x7E) {
    // ESC O and a control: Alt-Shift-O, then that key.
    if (decoder.paramCount == 0 && !decoder.notAKey) QueueCode(AltCode('o'));
    AbandonSequence(b, nowMs);
    return;
  }
  QueueCode(decoder.notAKey ? kNone : LetterCode(INTRO_SS3, b));
  EndSequence();
}

static void LinuxByte(uint8_t b, long nowMs) {
  if (b < 0x40 || b > 0x7E) {
    AbandonSequence(b, nowMs);
    return;
  }
  QueueCode(LetterCode(INTRO_LINUX, b));
  EndSequence();
}

static void Utf8Byte(uint8_t b, long nowMs) {
  if ((b & 0xC0) != 0x80) {  // the character broke off
    AbandonSequence(b, nowMs);
    return;
  }
  decoder.utf8Value = (decoder.utf8Value << 6) | (b & 0x3F);
  if (--decoder.utf8Left > 0) return;
  EndSequence();
  // A code point below 0x80 here is an overlong form: not a character.
  if (decoder.utf8Value >= 0x80) QueueCode(CharCode(decoder.utf8Value));
}

static void BeginUtf8(uint8_t b) {
  int more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
  if (more == 0) return;  // a stray continuation or an invalid lead byte
  decoder.state = DS_UTF8;
  decoder.utf8Left = more;
  decoder.utf8Value = b & (0x3F >> more);
}

static void GroundByte(uint8_t b, long nowMs) {
  if (b == 0x1B) {
    BeginEscape(nowMs);
    return;
  }
  if (b >= 0x80) {
    BeginUtf8(b);
    return;
  }
  for (const ByteRow& row : kBytes) {
    if (row.byte == b) {
      QueueCode(row.code);
      return;
    }
  }
  QueueCode(b);
}

static void DecodeByte(uint8_t b, long nowMs) {
  switch (decoder.state) {
    case DS_GROUND: GroundByte(b, nowMs); return;
    case DS_ESC: EscByte(b, nowMs); return;
    case DS_ESC_ESC: EscEscByte(b, nowMs); return;
    case DS_CSI: CsiByte(b, nowMs); return;
    case DS_SS3: Ss3Byte(b, nowMs); return;
    case DS_LINUX: LinuxByte(b, nowMs); return;
    case DS_UTF8: Utf8Byte(b, nowMs); return;
    case DS_X10: X10Byte(b, nowMs); return;
  }
}

// A mouse report is never given up for lateness: its rest would be read
// as keys. It ends at its final byte, or where a byte breaks it.
static bool EscapePending() {
  if (decoder.state == DS_X10 || (decoder.state == DS_CSI && decoder.mouse)) return false;
  return decoder.state != DS_GROUND && decoder.state != DS_UTF8;
}

// Below this much room the terminal is not read whole, so the rest of a
// pending sequence may still wait there, behind the keys in the queue:
// its time starts again once there is room.
constexpr int kRoomToSettle = 40;

// The pending sequence has waited long enough: a lone ESC is the Escape
// key, ESC O alone is Alt-Shift-O, anything longer unfinished is dropped.
static void ResolveTimedOut() {
  if (decoder.state == DS_ESC_ESC) QueueCode(27);
  if (decoder.state == DS_ESC || decoder.state == DS_ESC_ESC) QueueCode(27);
  if (decoder.state == DS_SS3 && decoder.paramCount == 0 && !decoder.notAKey) QueueCode(AltCode('o'));
  EndSequence();
}

int KeyDecoderTick(long nowMs) {
  if (!EscapePending()) return -1;
  if (KeyQueueRoom() < kRoomToSettle) {
    decoder.escMs = nowMs;
    return -1;
  }
  long waited = nowMs - decoder.escMs;
  if (waited < kEscDelayMs) return static_cast<int>(kEscDelayMs - waited);
  ResolveTimedOut();
  return -1;
}

void KeyDecoderFeed(const uint8_t* bytes, int n, long nowMs) {
  if (n <= 0) return;
  KeyDecoderTick(nowMs);  // bytes that come late do not belong to the ESC
  for (int i = 0; i < n; i++) DecodeByte(bytes[i], nowMs);
}

// ---------------------------------------------------------------- reads

bool KeyPressed() {
  if (TerminalIsOpen()) TerminalReadKeys();
  return keyQueue.count > 0;
}

uint8_t ReadKey() {
  for (;;) {
    if (keyQueue.count > 0) return QueueTake();
    if (!TerminalIsOpen()) {
      std::fputs("ReadKey: the key queue is empty and no terminal is open\n", stderr);
      std::abort();
    }
    if (PlatformQuitRequested()) PlatformQuit();
    TerminalRender();
    TerminalWaitKey(KeyDecoderTick(ClockMonotonicMs()));
  }
}
