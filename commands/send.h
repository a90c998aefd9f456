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

// Every turn sent gets one heading report back, but only after whatever
// the host had queued before it: a report read while a turn is awaited
// tells of a heading that turn is about to change. Steering by such a
// report would send the awaited turn a second time, so the autopilot
// waits for the answer.
bool HelmTurnAwaited();
// A heading report came: the oldest awaited turn is answered.
void HelmTurnAnswered();
// A sector change came while a turn is awaited. A host that refuses a
// turn sends no heading report for it; after kSectorsUnansweredLimit
// sector changes with no answer the awaited turns are given up.
void HelmSectorWhileAwaited();
constexpr int kSectorsUnansweredLimit = 64;

// Without a turn awaited the helm command carries the autopilot's course;
// with one, only the speed (the course follows with the answer).
void ApplySpeed();
void TurnToward(int16_t direction);
void TurnBy(int16_t delta);
void Faster();
void Slower();
void WarpToggle();
void ImpulseToggle();
