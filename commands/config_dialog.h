// The settings dialog over the sensor display (Ctrl-2).
#pragma once

void ConfigDialog();
