/*
 * Handles the Linux-side words of the command line and ends the program when they are wrong or ask
 * for information. Two name tables drive the matching: one for help and version, one that pairs
 * each settings option with its handler. Settings are taken out of argv in place, so later parsing
 * no longer meets them. ApplyLinuxSettings has to run before UseFilesDirectory, because the
 * directory waits between them in a static string.
 */
#include "frame/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/uart.h"

struct OptionName {
  const char* name;
  LinuxOption option;
};

static const OptionName kOptionNames[] = {
    {"--help", LINUX_OPTION_HELP},
    {"-h", LINUX_OPTION_HELP},
    {"--version", LINUX_OPTION_VERSION},
    {"-V", LINUX_OPTION_VERSION},
};

LinuxOption FindLinuxOption(int argc, char** argv) {
  for (int i = 1; i < argc; i++)
    for (const OptionName& o : kOptionNames)
      if (std::strcmp(argv[i], o.name) == 0) return o.option;
  return LINUX_OPTION_NONE;
}

void WriteLines(FILE* out, const char* const* lines, int count) {
  for (int i = 0; i < count; i++) {
    std::fputs(lines[i], out);
    std::fputc('\n', out);
  }
  std::fflush(out);
}

const char kHelpOptions[] = "(the options)";
const char kHelpEnvironment[] = "(the environment and the exit statuses)";

static const char* const kOptionLines[] = {
    "Options:",
    "  --dir DIR        keep the game's files in DIR, made when missing (default:",
    "                   $VTRX_DIR, else the working directory)",
    "  --speed N        a serial device's speed in bit/s, such as 9600 or 38400",
    "  --frame DPS      a serial device's framing, such as 8N1 or 7E1",
    "                   without these, and on any line that is no serial device,",
    "                   the line is left as found (stty sets it beforehand)",
    "  -h, --help       this text",
    "  -V, --version    the version",
};

static const char* const kEnvironmentLines[] = {
    "Environment: VTRX_DIR the files' directory; COLORTERM=truecolor or 24bit",
    "shows the exact VGA colours.",
    "Exit status: 0 done, 1 failed (the line in use, a file, the terminal), 2 usage",
    "error, 128+N ended by signal N.",
};

struct SharedHelp {
  const char* standIn;  // the line that stands for the block
  const char* const* lines;
  int count;
};

static const SharedHelp kSharedHelp[] = {
    {kHelpOptions, kOptionLines, sizeof kOptionLines / sizeof kOptionLines[0]},
    {kHelpEnvironment, kEnvironmentLines, sizeof kEnvironmentLines / sizeof kEnvironmentLines[0]},
};

// An edition's help lines, each stand-in replaced by its shared block.
static void WriteHelp(FILE* out, const char* const* lines, int count) {
  for (int i = 0; i < count; i++) {
    const SharedHelp* block = nullptr;
    // Compares addresses, not text: an edition has to list kHelpOptions or kHelpEnvironment itself
    // to get the block, not a copy of its words.
    for (const SharedHelp& h : kSharedHelp)
      if (lines[i] == h.standIn) block = &h;
    if (block)
      WriteLines(out, block->lines, block->count);
    else
      WriteLines(out, &lines[i], 1);
  }
}

void TakeLinuxOptions(int argc, char** argv, const ProgramTexts& texts) {
  switch (FindLinuxOption(argc, argv)) {
    case LINUX_OPTION_NONE:
      return;
    case LINUX_OPTION_HELP:
      WriteHelp(stdout, texts.linuxHelp, texts.linuxHelpCount);
      WriteLines(stdout, texts.usage, texts.usageCount - 1);
      break;
    case LINUX_OPTION_VERSION:
      WriteLines(stdout, &texts.version, 1);
      break;
  }
  // WriteLines has flushed by now, so a write that failed, such as one to a full disk, shows in
  // ferror and changes the exit status.
  std::exit(std::ferror(stdout) ? kExitFailure : 0);
}

// What each settings option does with its value; false with message.
static bool TakeDir(const char* value, LinuxSettings* s, std::string* message) {
  // Reached with an empty value by "--dir=". It is refused because UseFilesDirectory reads an
  // empty string as "not given".
  if (*value == 0) {
    *message = "--dir needs a directory";
    return false;
  }
  s->dir = value;
  return true;
}

static bool TakeSpeed(const char* value, LinuxSettings* s, std::string* message) {
  char* end;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse a
  // good number.
  errno = 0;
  long speed = std::strtol(value, &end, 10);
  // strtol alone would take leading blanks and a sign, so the first character has to be a digit;
  // this turns away "", " 9600" and "-1". A tail as in "9600x" leaves *end nonzero.
  if (*value < '0' || *value > '9' || *end != 0 || errno != 0 || !LineSpeedKnown(speed)) {
    *message = "Bad line speed: " + ShownParameter(value) + " (bit/s, such as 9600, 38400 or 115200)";
    return false;
  }
  s->line.speed = static_cast<int>(speed);
  return true;
}

static bool TakeFrame(const char* value, LinuxSettings* s, std::string* message) {
  if (!LineReadFrame(value, &s->line)) {
    *message = "Bad line framing: " + ShownParameter(value) +
               " (data bits 5-8, parity N, E or O, stop bits 1 or 2, such as 8N1)";
    return false;
  }
  return true;
}

struct SettingsOption {
  const char* name;
  bool (*take)(const char* value, LinuxSettings* s, std::string* message);
};

static const SettingsOption kSettingsOptions[] = {
    {"--dir", TakeDir},
    {"--speed", TakeSpeed},
    {"--frame", TakeFrame},
};

// The option argv[*i] names, its value taken (from "=VALUE" or the next
// word); null when it is none of them.
static const SettingsOption* MatchSettingsOption(int argc, char** argv, int* i, const char** value) {
  for (const SettingsOption& o : kSettingsOptions) {
    // With "--speed=9600" n is 7 and the value starts at index 8. A longer word such as "--speedy"
    // shares the first 7 characters but has neither '=' nor its end there, so it is passed over.
    size_t n = std::strlen(o.name);
    if (std::strncmp(argv[*i], o.name, n) != 0) continue;
    if (argv[*i][n] == '=') {
      *value = argv[*i] + n + 1;
      return &o;
    }
    // Past this test the value is the next word. *i moves on to it, so the caller's loop does not
    // read it again; at the end of the line the value is null.
    if (argv[*i][n] != 0) continue;
    *value = *i + 1 < argc ? argv[++*i] : nullptr;
    return &o;
  }
  return nullptr;
}

bool TakeLinuxSettings(int* argc, char** argv, LinuxSettings* settings, std::string* message) {
  *settings = LinuxSettings{"", {0, 0, 'N', 1}};
  int kept = 1;
  for (int i = 1; i < *argc; i++) {
    const char* value = nullptr;
    const SettingsOption* o = MatchSettingsOption(*argc, argv, &i, &value);
    if (!o) {
      // kept is at most i, so this closes the gaps without overwriting a word still to be read.
      // "prog --dir d 1" becomes "prog 1" with a count of 2.
      argv[kept++] = argv[i];
      continue;
    }
    if (!value) {
      *message = std::string(o->name) + " needs a value";
      return false;
    }
    if (!o->take(value, settings, message)) return false;
  }
  *argc = kept;
  // argv has a null at its old count and kept is no larger, so this slot exists; the shortened
  // list ends in a null as C promises.
  argv[kept] = nullptr;
  return true;
}

static std::string askedDirectory;  // --dir, between the line and its use

void ApplyLinuxSettings(int* argc, char** argv, const char* name) {
  LinuxSettings s;
  std::string message;
  if (!TakeLinuxSettings(argc, argv, &s, &message)) UsageErrorHalt(name, message);
  askedDirectory = s.dir;
  UartSetLineSettings(s.line);
}

void UseFilesDirectory() {
  std::string dir = askedDirectory;
  const char* fromEnvironment = std::getenv("VTRX_DIR");
  if (dir.empty() && fromEnvironment) dir = fromEnvironment;
  std::string message;
  if (FilesUseDirectory(dir, &message)) return;
  std::fprintf(stderr, "%s\n", ShownParameter(message.c_str()).c_str());
  std::exit(kExitFailure);
}

bool IsBarePlace(const char* parameter) { return UartIsNetworkPlace(parameter); }

// Length of the UTF-8 sequence at p for a printable character (U+00A0
// and up, so no C1 control), or 0.
static int PrintableUtf8(const unsigned char* p) {
  int n;
  unsigned cp;
  // C0 and C1 could begin only overlong forms and F5 upward lies beyond U+10FFFF, so neither is
  // taken as a lead byte.
  if (p[0] >= 0xC2 && p[0] <= 0xDF) {
    n = 2;
    cp = p[0] & 0x1F;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    n = 3;
    cp = p[0] & 0x0F;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    n = 4;
    cp = p[0] & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < n; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating NUL
    cp = cp << 6 | (p[i] & 0x3F);
  }
  // The least code point that needs n bytes, indexed by n. E0 80 AF decodes to 0x2F, below 0x800,
  // and is refused.
  static const unsigned kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, surrogate
  return cp >= 0xA0 ? n : 0;
}

std::string ShownParameter(const char* parameter) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(parameter);
  while (*p) {
    // Doubled so that a backslash the player typed can be told from one that begins a \xHH.
    if (*p == '\\') {
      shown += "\\\\";
      p++;
    } else if (*p >= 0x20 && *p < 0x7F) {
      shown += static_cast<char>(*p++);
    } else if (int n = PrintableUtf8(p)) {
      shown.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      // One byte is consumed and reading resumes at the next: C2 85, a C1 control, comes out as
      // \xC2\x85.
      shown += "\\x";
      shown += kHex[*p >> 4];
      shown += kHex[*p & 15];
      p++;
    }
  }
  return shown;
}

void WriteHelpPointer(FILE* out, const char* name) {
  std::fprintf(out, "Try '%s --help' for the usage.\n", name);
  std::fflush(out);
}

void UsageErrorHalt(const char* name, const std::string& message) {
  TerminalClose();
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  WriteHelpPointer(stderr, name);
  std::exit(kExitUsage);
}
