// The one path to the host, and the helm and speed commands.
#pragma once
#include <cstdint>

constexpr int kCommandBufferMax = 128;
constexpr int kSendTextMax = 255;  // longer texts are cut before sending

// Where key handlers and recognisers build multi-part commands.
extern char commandBuffer[kCommandBufferMax + 1];

// Start value of the command buffer (empty).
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
void ApplySpeed();
void TurnToward(int16_t direction);
void TurnBy(int16_t delta);
void Faster();
void Slower();
void WarpToggle();
void ImpulseToggle();
