/*
 * Deals with the command line outside the game's own parameters and prints the texts that go with
 * it. The option lookup may end the process; otherwise the caller goes on to parse. Typed text is
 * turned into a printable form before it goes into a message. Nothing is remembered between calls,
 * and the tables are constant.
 */
#include "frame/options.h"

#include <cstdlib>
#include <cstring>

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

void TakeLinuxOptions(int argc, char** argv, const ProgramTexts& texts) {
  switch (FindLinuxOption(argc, argv)) {
    case LINUX_OPTION_NONE:
      return;
    case LINUX_OPTION_HELP:
      WriteLines(stdout, texts.usage, texts.usageCount - 1);
      std::fputc('\n', stdout);
      WriteLines(stdout, texts.linuxHelp, texts.linuxHelpCount);
      break;
    case LINUX_OPTION_VERSION:
      WriteLines(stdout, &texts.version, 1);
      break;
  }
  // WriteLines has flushed by now, so a failed write, such as one to a full disk, already shows in
  // ferror and becomes the exit status.
  std::exit(std::ferror(stdout) ? kExitFailure : 0);
}

bool IsBarePlace(const char* parameter) { return UartIsNetworkPlace(parameter); }

// Length of the UTF-8 sequence at p for a printable character (U+00A0
// and up, so no C1 control), or 0.
static int PrintableUtf8(const unsigned char* p) {
  int n;
  unsigned cp;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so these lead
  // bytes are refused at once.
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
  // Indexed by sequence length: the least code point that needs it. E0 80 AF decodes to 0x2F,
  // below 0x800, and is refused.
  static const unsigned kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, surrogate
  return cp >= 0xA0 ? n : 0;
}

std::string ShownParameter(const char* parameter) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(parameter);
  while (*p) {
    if (*p == '\\') {
      shown += "\\\\";
      p++;
    } else if (*p >= 0x20 && *p < 0x7F) {
      shown += static_cast<char>(*p++);
    } else if (int n = PrintableUtf8(p)) {
      shown.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      // Only one byte is consumed, so the scan picks up again at the next one. ESC comes out as
      // \x1B.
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
