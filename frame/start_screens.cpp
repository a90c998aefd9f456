#include "frame/start_screens.h"

#include <cstdlib>

#include "frame/frame.h"
#include "platform/video.h"
#include "screen/windows.h"

StartImages startImages;

void StartScreensInit() { startImages = StartImages{}; }

void DrawStartScreens() {
  currentWindow = 1;
  RestoreWindow(windowRecords[1]);
  TextClrScr();
}

void ReleaseStartScreens() {
  std::free(startImages.helpImage);
  for (uint8_t*& page : startImages.sensorPages) {
    std::free(page);
    page = nullptr;
  }
  startImages.helpImage = nullptr;
}
