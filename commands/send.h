// The one path to the host, and the helm and speed commands.
#pragma once
#include <cstdint>

constexpr int kCommandBufferMax = 128;
constexpr int kSendTextMax = 255;  // longer texts are cut before sending

// Where key handlers and recognisers build multi-part commands.
extern char commandBuffer[kCommandBufferMax + 1];

// Start values of the command buffer (empty) and of the turns awaited
// (none).
void SendInit();

// Types text to the host in the edition's wire form.
void SendCommand(const char* text);
// The newer edition's wire form: "^M" becomes a carriage return, and a
// final carriage return follows; text past kSendTextMax is cut. Needs
// room for kSendTextMax + 1 bytes; returns their number.
int WireText(const char* text, char* out, int room);
// Speed word for the desired speed, then the turn brought into -179..180.
// Sends nothing when the desired speed is negative, or zero while the
// reported speed is negative (an unreadable report).
void SendHelm(int16_t turn);

// A turn sent is answered by a heading report, but only after whatever the
// host had queued before it: a report read while a turn is awaited tells
// of a heading that turn is about to change. Steering by such a report
// would send the awaited turn a second time, so the reports wait for the
// answer (the player's entries and keys do not). A turn the host refuses
// gets no answer at all; the wait is given up when no heading report has
// been read within kTurnAnswerBoundMs of the latest turn sent or heading
// report, counting only time in which the program read the line
// (PortCaughtUpMs), or after kSectorsUnansweredLimit sector changes.
bool HelmTurnAwaited();
// A heading report came: the oldest awaited turn is answered.
void HelmTurnAnswered();
// A sector change came while a turn is awaited.
void HelmSectorWhileAwaited();
// At 2400 bit/s, 2400 characters of the host's text can go ahead of the
// answer within the bound: more than a full screen.
constexpr long kTurnAnswerBoundMs = 10000;
constexpr int kSectorsUnansweredLimit = 64;

// The helm command for the desired speed, with the autopilot's course
// from the heading held.
void ApplySpeed();
// The form a host report calls: while a turn is awaited the speed goes out
// with a turn of 0, and the course follows with the answer.
void ApplySpeedOnReport();
void TurnToward(int16_t direction);
void TurnBy(int16_t delta);
void Faster();
void Slower();
void WarpToggle();
void ImpulseToggle();
