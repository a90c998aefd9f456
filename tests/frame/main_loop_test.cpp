#include <gtest/gtest.h>

#include "config/config.h"
#include "frame/frame.h"
#include "platform/keys.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "screen/capture.h"
#include "serial/port.h"
#include "support/screen_fixture.h"

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsDefaults();
    FreshScreen(50);
    UartUseLoopback(true);
    UartLoopbackSetCarrier(true);
    PortInit();
    ASSERT_TRUE(PortOpen(1));
    online = true;
    exitRequested = false;
    KeyQueueClear();
    ToneRecordClear();
  }
  void TearDown() override {
    PortClose();
    UartUseLoopback(false);
  }
};

static int CarrierTones() {
  int n = 0;
  for (int i = 0; i < ToneRecordCount(); i++) n += ToneRecordAt(i).fromHz == 2000;
  return n;
}

TEST_F(MainLoopTest, CarrierLossReopensAndGoesOffline) {
  int opens = UartLoopbackOpenCount();
  UartLoopbackSetCarrier(false);
  MainLoopPass();
  EXPECT_FALSE(online);
  EXPECT_FALSE(exitRequested);
  EXPECT_EQ(UartLoopbackOpenCount(), opens + 1);
  EXPECT_EQ(CarrierTones(), 1);

  UartLoopbackSetCarrier(true);
  MainLoopPass();
  EXPECT_TRUE(online);
  EXPECT_EQ(CarrierTones(), 2);
}

TEST_F(MainLoopTest, TonesSoundWithSoundOff) {
  settings.soundEnabled = 0;
  UartLoopbackSetCarrier(false);
  MainLoopPass();
  UartLoopbackSetCarrier(true);
  MainLoopPass();
  EXPECT_EQ(CarrierTones(), 2);
}

TEST_F(MainLoopTest, OneByteAPassWithKeysServedBetween) {
  UartLoopbackInject("abc");
  KeyPush('x');
  KeyPush('y');
  MainLoopPass();
  EXPECT_EQ(CaptureLength(), 1);
  EXPECT_EQ(KeyQueueLength(), 1);
  MainLoopPass();
  EXPECT_EQ(CaptureLength(), 2);
  EXPECT_EQ(KeyQueueLength(), 0);
  MainLoopPass();
  EXPECT_EQ(std::string(CaptureText(), CaptureLength()), "abc");
}
