// The host stream step: one received byte through the emulator to the
// current window, the capture buffer, the log and recognition; and the
// routing of a scan table into the sensor window.
#pragma once
#include <cstdint>

struct HostStream {
  bool lineWrapped;       // CR after a printable char at column 1
  bool sensorRowOpen;     // inside a "|" row of a scan table
  bool sensorTableSeen;   // a "|" came since the sensor window opened
  uint8_t lastCharacter;  // the byte taken in this step
  int logFd;              // open log, or -1
};

extern HostStream hostStream;
// Runs after each character taken while the terminal window is current;
// the frame installs the edition's recognition pass.
extern void (*hostCharacterHook)();
// How many leading characters of a run the hook would only note, noting
// them; installed with the hook, so that the two agree.
extern int (*hostQuietRunHook)(const char* s, int n);

// The closing frame line of the host's scan table.
extern const char kClosingFrameLine[];
constexpr int kClosingFrameLength = 37;

struct AnsiText;

// The newer edition's sensor forms: the row between its bars with the
// rest of the screen row cleared, and the switch back three characters
// after the closing frame line.
void ShowInSensor(const AnsiText& t);
void RouteSensorChar(char ch);

void HostStreamInit();
void HostStreamStep();
// Bytes a burst routes between two looks at the clock.
constexpr int kBurstRun = 256;
// Routes every waiting byte, one after the other, until the ring is empty
// or budgetNs of work has been done.
void HostStreamBurst(long budgetNs);
// Routes one byte as the step does after taking it from the port.
void HostStreamByte(uint8_t b);
// Routes n bytes as a burst does, the same as one HostStreamByte each.
void HostStreamRun(const uint8_t* s, int n);

// Logging: opens the log for appending (creating it), or closes it.
bool LogOpen();
bool LogClose();  // false when the close failed
