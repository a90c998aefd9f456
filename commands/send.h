// The one path to the host, and the helm and speed commands.
#pragma once
#include <cstdint>

constexpr int kCommandBufferMax = 128;

// Where key handlers and recognisers build multi-part commands.
extern char commandBuffer[kCommandBufferMax + 1];

// Types text to the host: "^M" becomes a carriage return, and a final
// carriage return follows.
void SendCommand(const char* text);
void SendHelm(int16_t turn);
void ApplySpeed();
void TurnToward(int16_t direction);
void TurnBy(int16_t delta);
void Faster();
void Slower();
void WarpToggle();
void ImpulseToggle();
