#include "platform/line_settings.h"

#include <termios.h>

#include <cctype>
#include <cstring>

struct LineSpeed {
  long bits;      // bit/s
  speed_t code;   // termios' name for it
};

static const LineSpeed kLineSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

static const LineSpeed* FindSpeed(long bits) {
  for (const LineSpeed& s : kLineSpeeds)
    if (s.bits == bits) return &s;
  return nullptr;
}

bool LineSpeedKnown(long speed) { return FindSpeed(speed) != nullptr; }

struct LineParity {
  char letter;
  tcflag_t flags;  // PARENB, PARODD
};

static const LineParity kLineParities[] = {{'N', 0}, {'E', PARENB}, {'O', PARENB | PARODD}};
static const tcflag_t kLineDataBits[] = {CS5, CS6, CS7, CS8};  // 5..8

bool LineReadFrame(const char* text, LineSettings* settings) {
  if (std::strlen(text) != 3 || text[0] < '5' || text[0] > '8' || (text[2] != '1' && text[2] != '2')) return false;
  char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
  for (const LineParity& p : kLineParities) {
    if (p.letter != parity) continue;
    settings->dataBits = text[0] - '0';
    settings->parity = parity;
    settings->stopBits = text[2] - '0';
    return true;
  }
  return false;
}

void LineSettingsApply(const LineSettings& settings, termios* t) {
  if (const LineSpeed* s = FindSpeed(settings.speed)) {
    cfsetispeed(t, s->code);
    cfsetospeed(t, s->code);
  }
  if (settings.dataBits < 5 || settings.dataBits > 8) return;
  t->c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  t->c_cflag |= kLineDataBits[settings.dataBits - 5];
  for (const LineParity& p : kLineParities)
    if (p.letter == settings.parity) t->c_cflag |= p.flags;
  if (settings.stopBits == 2) t->c_cflag |= CSTOPB;
}
