// The first face of the screen, and the saved images it leaves for the
// run: the help screen and the sensor pages.
#pragma once
#include <cstdint>

constexpr int kMaxSensorPages = 4;

struct StartImages {
  uint8_t* helpImage;                        // the help window's cells
  uint8_t* sensorPages[kMaxSensorPages + 1]; // 1..4, the sensor interior
};

extern StartImages startImages;

void StartScreensInit();
void DrawStartScreens();
void ReleaseStartScreens();
