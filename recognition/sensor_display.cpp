#include "recognition/sensor_display.h"

int sensorKind = 0;
