// Fuzz target: the built-in modem's command interpreter and its dial
// target. Input pairs are (time step, byte): the byte is what the program
// writes to the COM port, or, for the top few values, an event of the
// connection. The interpreter never overruns its line, never sends the
// host anything while no connection is online, and asks only for dials
// of targets that parse. Odd-length inputs are also read as one dial
// target text, whose parse must be consistent.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/check.h"
#include "platform/modem.h"

static void CheckTarget(const std::string& text) {
  std::string host;
  int port = 0;
  if (!ModemParseTarget(text, &host, &port)) return;
  FuzzCheck(!host.empty() && port >= 1 && port <= 65535);
  FuzzCheck(text.find(host) != std::string::npos);
  for (char c : host)
    FuzzCheck(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':');
}

static void CheckStep(const ModemOutput& out, ModemMode before) {
  FuzzCheck(modem.lineLength >= 0 && modem.lineLength <= kModemLineMax);
  FuzzCheck(std::memchr(modem.lastTarget, 0, sizeof modem.lastTarget) != nullptr);
  if (before != MODEM_ONLINE) FuzzCheck(out.toHost.empty());
  if (out.actions & MODEM_DIAL) {
    std::string host;
    int port;
    FuzzCheck(ModemParseTarget(out.target, &host, &port));
    FuzzCheck(modem.mode == MODEM_DIALING);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size % 2) CheckTarget(std::string(reinterpret_cast<const char*>(data), size));
  ModemPowerOn();
  modem.guardMs = 50;
  long now = 1000;
  for (size_t i = 0; i + 1 < size; i += 2) {
    now += data[i] * 4;
    uint8_t b = data[i + 1];
    ModemOutput out{};
    ModemMode before = modem.mode;
    switch (b) {
      case 0xFC:
        if (modem.mode == MODEM_DIALING) ModemConnected(&out);
        break;
      case 0xFB:
        if (modem.mode == MODEM_DIALING) ModemDialFailed(static_cast<ModemCode>(data[i] % 2 ? MODEM_BUSY : MODEM_NO_ANSWER), &out);
        break;
      case 0xFA:
        ModemCarrierLost(&out);
        break;
      default:
        ModemFromDte(b, now, &out);
        break;
    }
    CheckStep(out, before);
    ModemOutput ticked{};
    before = modem.mode;
    ModemTick(now, &ticked);
    CheckStep(ticked, before);
  }
  return 0;
}
