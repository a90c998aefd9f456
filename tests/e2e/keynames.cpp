#include "keynames.h"

#include <cctype>
#include <cstring>

struct NamedKey {
  const char* name;
  const char* bytes;
};

// Keys whose sequence takes no modifier parameter.
static const NamedKey kPlainKeys[] = {
    {"Enter", "\r"},          {"Tab", "\t"},          {"Shift-Tab", "\x1b[Z"},
    {"Backspace", "\x7f"},    {"Escape", "\x1b"},     {"Space", " "},
    {"Ctrl-Enter", "\x1b[13;5u"}, {"Ctrl-J", "\n"},
};

// Cursor block and function keys: the unmodified sequence, and the number
// and final byte of the xterm form with a modifier, ESC [ number ; m final.
struct CursorKey {
  const char* name;
  const char* plain;
  const char* number;
  char final;
};

static const CursorKey kCursorKeys[] = {
    {"Up", "\x1b[A", "1", 'A'},      {"Down", "\x1b[B", "1", 'B'},
    {"Right", "\x1b[C", "1", 'C'},   {"Left", "\x1b[D", "1", 'D'},
    {"Home", "\x1b[H", "1", 'H'},    {"End", "\x1b[F", "1", 'F'},
    {"Insert", "\x1b[2~", "2", '~'}, {"Delete", "\x1b[3~", "3", '~'},
    {"PgUp", "\x1b[5~", "5", '~'},   {"PgDn", "\x1b[6~", "6", '~'},
    {"F1", "\x1bOP", "1", 'P'},      {"F2", "\x1bOQ", "1", 'Q'},
    {"F3", "\x1bOR", "1", 'R'},      {"F4", "\x1bOS", "1", 'S'},
    {"F5", "\x1b[15~", "15", '~'},   {"F6", "\x1b[17~", "17", '~'},
    {"F7", "\x1b[18~", "18", '~'},   {"F8", "\x1b[19~", "19", '~'},
    {"F9", "\x1b[20~", "20", '~'},   {"F10", "\x1b[21~", "21", '~'},
    {"F11", "\x1b[23~", "23", '~'},  {"F12", "\x1b[24~", "24", '~'},
};

// xterm's modifier parameter, longest prefix first.
struct Modifier {
  const char* prefix;
  char param;
};

static const Modifier kModifiers[] = {
    {"Ctrl-Alt-", '7'}, {"Ctrl-Shift-", '6'}, {"Alt-Shift-", '4'},
    {"Shift-", '2'},    {"Alt-", '3'},        {"Ctrl-", '5'},
};

// No terminal sends Ctrl-2 as such; these give NUL, which stands for it.
static const char* const kNulKeys[] = {"Ctrl-2", "Ctrl-Space", "Ctrl-@"};

static std::string PlainKey(const std::string& name) {
  for (const char* k : kNulKeys)
    if (name == k) return std::string(1, '\0');
  for (const NamedKey& k : kPlainKeys)
    if (name == k.name) return k.bytes;
  return "";
}

static std::string CursorKeySequence(const std::string& name) {
  for (const CursorKey& k : kCursorKeys)
    if (name == k.name) return k.plain;
  for (const Modifier& m : kModifiers) {
    size_t len = strlen(m.prefix);
    if (name.compare(0, len, m.prefix) != 0) continue;
    for (const CursorKey& k : kCursorKeys)
      if (name.substr(len) == k.name)
        return std::string("\x1b[") + k.number + ";" + m.param + k.final;
  }
  return "";
}

// One character, alone or with Alt (ESC then the key) or Ctrl (its control code).
static std::string CharacterKey(const std::string& name) {
  if (name.size() == 1) return name;
  if (name.size() == 5 && name.compare(0, 4, "Alt-") == 0) {
    char c = name[4];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return std::string("\x1b") + c;
  }
  if (name.size() == 6 && name.compare(0, 5, "Ctrl-") == 0 && isalpha((unsigned char)name[5]))
    return std::string(1, (char)(name[5] & 0x1f));
  return "";
}

std::string KeySequence(const std::string& name) {
  std::string seq = PlainKey(name);
  if (seq.empty()) seq = CursorKeySequence(name);
  if (seq.empty()) seq = CharacterKey(name);
  return seq;
}

