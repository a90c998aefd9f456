// A serial device's speed and framing as the player asks for them
// (--speed 38400, --frame 8N1), and how they go into the line's termios.
#pragma once

struct termios;

struct LineSettings {
  int speed;      // bit/s; 0: as found
  int dataBits;   // 5..8; 0: framing as found
  char parity;    // 'N', 'E' or 'O'
  int stopBits;   // 1 or 2
};

// A speed the line can be set to.
bool LineSpeedKnown(long speed);
// Framing as serial terminals' users write it: data bits, parity, stop
// bits ("8N1", "7e2"). false for anything else.
bool LineReadFrame(const char* text, LineSettings* settings);
// Puts what was asked for into t; what was not asked for stays.
void LineSettingsApply(const LineSettings& settings, struct termios* t);
