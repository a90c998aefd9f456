// What --speed and --frame put into a serial device's termios.
#include "platform/line_settings.h"

#include <termios.h>

#include <gtest/gtest.h>

namespace {

// A line found at 9600 7O2, with a bit beside the framing that must stay.
termios Found() {
  termios t = {};
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CREAD | CLOCAL;
  return t;
}

TEST(LineSettings, SpeedAndFramingGoIntoTheTermios) {
  struct Case {
    const char* frame;  // nullptr: framing not asked for
    int speed;
    speed_t wantSpeed;
    tcflag_t wantFrame;  // CSIZE, PARENB, PARODD, CSTOPB
  } cases[] = {
      {"8N1", 38400, B38400, CS8},
      {"7e1", 0, B9600, CS7 | PARENB},
      {"5O2", 115200, B115200, CS5 | PARENB | PARODD | CSTOPB},
      {"6n2", 0, B9600, CS6 | CSTOPB},
      {nullptr, 1200, B1200, CS7 | PARENB | PARODD | CSTOPB},
      {nullptr, 0, B9600, CS7 | PARENB | PARODD | CSTOPB},  // nothing asked: as found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame ? c.frame : "as found");
    LineSettings s = {c.speed, 0, 'N', 1};
    if (c.frame) {
      ASSERT_TRUE(LineReadFrame(c.frame, &s));
    }
    termios t = Found();
    LineSettingsApply(s, &t);
    EXPECT_EQ(cfgetospeed(&t), c.wantSpeed);
    EXPECT_EQ(cfgetispeed(&t), c.wantSpeed);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.wantFrame);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  }
}

TEST(LineSettings, OnlyTheSpeedsAndFramesALineHas) {
  for (long speed : {50L, 9600L, 38400L, 115200L, 4000000L}) EXPECT_TRUE(LineSpeedKnown(speed)) << speed;
  for (long speed : {0L, -9600L, 9601L, 12345L, 4000001L}) EXPECT_FALSE(LineSpeedKnown(speed)) << speed;
  LineSettings s = {};
  for (const char* frame : {"", "8N", "4N1", "9N1", "8X1", "8N0", "8N3", "8N11", "N81"})
    EXPECT_FALSE(LineReadFrame(frame, &s)) << frame;
}

}  // namespace
