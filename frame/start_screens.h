// The first face of the screen, and the saved images it leaves for the
// run: the help screen (hotkeys.h) and the sensor pages (sensor_display.h).
#pragma once
#include <cstdint>
#include <string>

void StartScreensInit();
// Help screen image, sensor and command frames, the panel, and the banner
// with the settings summary; leaves the terminal window current.
void DrawStartScreens();
void ReleaseStartScreens();
// The newer edition's help screen image.
void DrawHelpImage3();

// "$" and the value's low twelve bits as three upper-case hex digits.
std::string HexAddressText(uint16_t value);
