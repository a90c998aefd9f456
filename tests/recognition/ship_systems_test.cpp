// Shields, cloak, weapons and power messages, and the commands they send.
#include "recognition/ship_systems.h"

#include "recognition_fixture.h"

namespace {

// What an armed volley must send: a flux pod first, then three missiles, and the shields last. The
// bytes are compared as one string, so the order and the carriage return after each command both
// count. 50000 is the loading a fresh program has; the cloaked row sets 1234 and expects that
// number in all three missile commands.
const std::string kVolley = "flu\rmis @ 50000\rmis @ 50000\rmis @ 50000\rshi up\r";

// Mode 'P' fires with a spread, so a bearing of 45 must give "pha 45 3", with "shi up" after it.
void PhasersArmed() {
  ship.fireMode = 'P';
  ship.phaserSpread = '3';
}
// Mode 'H' sends the bearing without a spread, "pha 45", and no "shi up" follows, cloaked or not.
void HyperPhaserArmed() { ship.fireMode = 'H'; }
// From this state an attack must be wrapped in "clo off" and "clo on". The cloak-down rows start
// here too, so that clearing the flag shows as a change.
void Cloaked() { ship.cloakOn = true; }
// Without pods the power-loss rows expect nothing to be sent. The pod-loaded row starts here so
// that the flag's return to true shows.
void NoPods() { ship.fluxPodsAvailable = false; }

// RunCase applies a row's expect function to a copy of the ship taken after the given function
// ran, so a field the row leaves out must stay as it was. The bearing rows end exactly six
// characters after "Bearing: ", because the reaction must come at the last character fed and not
// before; "45 H  " and "-30 H " are both padded to six for that.
const CheckCase kWeaponCases[] = {
    {"missile volley", [] { ship.missileVolleyArmed = true; }, "", "\r\nScanning The ", 6,
     [](ShipState& s) { s.missileVolleyArmed = false; }, kVolley, true},
    {"missile volley with its own loading, cloaked",
     [] {
       ship.missileVolleyArmed = true;
       ship.cloakOn = true;
       settings.missileFluxLoading = 1234;
     },
     "", "\r\nScanning The ", 6, [](ShipState& s) { s.missileVolleyArmed = false; },
     "clo off\rflu\rmis @ 1234\rmis @ 1234\rmis @ 1234\rshi up\rclo on\r", true},
    {"scanning while no volley is armed keeps the phrase", nullptr, "", "\r\nScanning The ", 0, nullptr, "", false},
    {"bearing with phasers armed", PhasersArmed, "", "\r\nBearing: 45 H  ", 7,
     [](ShipState& s) {
       // The number ends at the first blank, giving 45, and the H after it lets the armed weapon
       // fire. Firing also takes the mode from 'P' to 'D'.
       s.lastBearing = 45;
       s.fireMode = 'D';
     },
     "pha 45 3\rshi up\r", true},
    {"bearing with the hyper-phaser armed", HyperPhaserArmed, "", "\r\nBearing: 45 H  ", 7,
     [](ShipState& s) {
       s.lastBearing = 45;
       s.fireMode = 'D';
     },
     "pha 45\r", true},
    {"bearing with phasers armed, cloaked",
     [] {
       PhasersArmed();
       Cloaked();
     },
     "", "\r\nBearing: 45 H  ", 7,
     [](ShipState& s) {
       s.lastBearing = 45;
       s.fireMode = 'D';
     },
     "clo off\rpha 45 3\rshi up\rclo on\r", true},
    {"bearing with the hyper-phaser armed, cloaked",
     [] {
       HyperPhaserArmed();
       Cloaked();
     },
     "", "\r\nBearing: 45 H  ", 7,
     [](ShipState& s) {
       s.lastBearing = 45;
       s.fireMode = 'D';
     },
     "clo off\rpha 45\rclo on\r", true},
    {"negative bearing", PhasersArmed, "", "\r\nBearing: -30 H ", 7,
     [](ShipState& s) {
       s.lastBearing = -30;
       s.fireMode = 'D';
     },
     "pha -30 3\rshi up\r", true},
    {"bearing with a lower-case h fires nothing", PhasersArmed, "", "\r\nBearing: 45 h  ", 7,
     [](ShipState& s) { s.lastBearing = 45; }, "", true},
    {"bearing without H fires nothing but steers by the bearing lock",
     [] {
       // The turn sent is the bearing read minus the lock: 30 - 0 gives "imp 0 30" here, and 30 -
       // 90 gives -60 in the next row. Without the H the mode must stay 'P', which the row states
       // by leaving fireMode out of its changes.
       PhasersArmed();
       ship.bearingLock = 0;
     },
     "", "\r\nBearing: 30    ", 7, [](ShipState& s) { s.lastBearing = 30; }, "imp 0 30\r", true},
    {"bearing lock 90 and a bearing of 30 turn by -60", [] { ship.bearingLock = 90; }, "", "\r\nBearing: 30    ", 7,
     [](ShipState& s) { s.lastBearing = 30; }, "imp 0 -60\r", true},
    {"bearing with no blank in its six characters reads as failed",
     [] {
       // Weapon, lock and an old bearing are all set so that a failed reading has something to
       // disturb: the 99 must become 0, and neither a shot nor a turn may go out on that 0.
       PhasersArmed();
       ship.bearingLock = 0;
       ship.lastBearing = 99;
     },
     "", "\r\nBearing: 123456", 7, [](ShipState& s) { s.lastBearing = 0; }, "", true},
    // The six characters may run into the next line; only the reading fails.
    {"bearing followed by a line end",
     [] {
       // The six characters are "7", CR, LF and "Hel". They hold an H, but no blank ends the
       // number, so the hyper-phaser must not fire and stays armed.
       HyperPhaserArmed();
       ship.lastBearing = 99;
     },
     "", "\r\nBearing: 7\r\nHel", 7, [](ShipState& s) { s.lastBearing = 0; }, "", true},
    {"phasers fired", nullptr, "", "\r\nPhasers fired at ", 41, nullptr, "shi up\r", true},
    {"hyper-phaser fired", nullptr, "", "\r\n>Hyper-Phaser fired at bearing ", 40, nullptr, "", true},
    {"torpedoes fired", nullptr, "", "\r\nTorpedoes fired sir!\r", 46, nullptr, "shi up\r", true},
    {"missile fired", nullptr, "", "\r\nMissile fired sir!\r", 47, nullptr, "shi up\r", true},
    {"weapons lack power", nullptr, "", "\r\nThere is insufficient phaser power to fire sir!\r", 15, nullptr,
     "shi up\r", true},
    {"flux too low to fire", nullptr, "", "There is insufficient power in the Neutron Flux to fire, Sir!\r", 16,
     nullptr, "flu\r", true},
    {"fire-control lock cleared", [] { ship.target = 'C'; }, "", "***\r\nFire control Lock removed!\r", 45,
     [](ShipState& s) { s.target = ' '; }, "", true},
};

// A plain TEST is enough, since RunCase starts a fresh program for each row and arrival. A failed
// ASSERT returns from that one call only, so the later rows still run.
TEST(ShipSystemChecks, Weapons) { RunCases(kWeaponCases); }

// Raising the shields turns motionState 'W' into 'I' but leaves 'O' and 'M' alone. The rows that
// lose the shields begin with shieldsUp true, otherwise clearing it would not show.
const CheckCase kShieldCases[] = {
    {"shields raised while stopped", nullptr, "", "***\r\nShields energizing, Sir!\r", 8,
     [](ShipState& s) {
       s.shieldsUp = true;
       s.motionState = 'I';
     },
     "", true},
    {"shields raised at warp", [] { ship.motionState = 'W'; }, "", "***\r\nShields are now fully charged, Sir!\r", 8,
     [](ShipState& s) {
       s.shieldsUp = true;
       s.motionState = 'I';
     },
     "", true},
    {"shields raised in orbit", [] { ship.motionState = 'O'; }, "",
     "Sorry Sir, we cannot fire with the shields up.\r", 8, [](ShipState& s) { s.shieldsUp = true; }, "", true},
    {"shields raised under repair", [] { ship.motionState = 'M'; }, "", "Shields energizing, Sir!\r", 8,
     [](ShipState& s) { s.shieldsUp = true; }, "", true},
    // Taken at its last blank; the level that follows starts a new buffer.
    {"shield level report before its digits", nullptr, "", "***\r\nShields are at ", 9,
     [](ShipState& s) {
       s.shieldsUp = true;
       s.motionState = 'I';
     },
     "", true},
    {"shields down", [] { ship.shieldsUp = true; }, "", "\r\nShields are now down, Sir!\r", 10,
     [](ShipState& s) { s.shieldsUp = false; }, "", true},
    {"shields repaired", [] { ship.shieldsUp = true; }, "",
     "Damage Control reports the shields have been repaired, Sir.\r", 11, [](ShipState& s) { s.shieldsUp = false; },
     "shi up\r", true},
    {"shields lost for lack of power", [] { ship.shieldsUp = true; }, "",
     "***\r\nShields have come down due to lack of power, Sir!!!\r", 12, [](ShipState& s) { s.shieldsUp = false; },
     "flu\rshi up\r", true},
    {"shields lost for lack of power, no pods left",
     [] {
       // With no pods left both "flu" and the "shi up" that would follow it are withheld, yet
       // shieldsUp must still go false.
       ship.shieldsUp = true;
       NoPods();
     },
     "", "We don't have enough power to raise the shields, Sir!\r", 12, [](ShipState& s) { s.shieldsUp = false; },
     "", true},
};

TEST(ShipSystemChecks, Shields) { RunCases(kShieldCases); }

// Check 42 serves both directions, and the wording decides which way cloakOn goes. Its phrases are
// complete only at the line feed, one character later than a message such as "Shields are now
// down, Sir!". Going invisible sets motionState to 'I' except in orbit, as raising the shields
// does. The engine row sets desiredSpeed to 5 so that the value can be found again in "war 5 0".
const CheckCase kCloakAndPowerCases[] = {
    {"cloak up", nullptr, "", "Cloaking device is now active, Sir!\r\n", 42,
     [](ShipState& s) {
       s.cloakOn = true;
       s.motionState = 'I';
     },
     "", true},
    {"cloak up in orbit", [] { ship.motionState = 'O'; }, "", "We are now completely invisible, Sir!\r\n", 42,
     [](ShipState& s) { s.cloakOn = true; }, "", true},
    {"cloak down", Cloaked, "", "Cloaking device is now off, Sir!\r\n", 42, [](ShipState& s) { s.cloakOn = false; },
     "", true},
    // 25 characters: found only by the cloak-down step's own guard.
    {"cloaking off, alone in an emptied buffer", Cloaked, "", "***\r\nCloaking off, Sir.\r\n", 42,
     [](ShipState& s) { s.cloakOn = false; }, "", true},
    {"cloak down at its carriage return is not yet taken", Cloaked, "", "***\r\nCloaking off, Sir.\r", 0, nullptr, "",
     false},
    {"cloak lost for lack of power", Cloaked, "", "We don't have enough power for cloaking, Sir!\r\n", 43,
     [](ShipState& s) { s.cloakOn = false; }, "flu\rclo on\r", true},
    {"cloak lost for lack of power, no pods left",
     [] {
       Cloaked();
       NoPods();
     },
     "", "***\r\nCloaking device has shut down due to lack of power, Sir!!!\r\n", 43,
     [](ShipState& s) { s.cloakOn = false; }, "", true},
    {"flux too low, engines stopped: flux pod and the desired speed again", [] { ship.desiredSpeed = 5; }, "",
     "***\r\nNeutron Flux levels are too low. Engines shut down!\r", 48, nullptr, "flu\rwar 5 0\r", true},
    {"flux too low, engines stopped, no pods left", NoPods, "",
     "***\r\nNeutron Flux levels are too low. Engines shut down!\r", 48, nullptr, "", true},
    {"out of flux pods", nullptr, "",
     "\r\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r", 50,
     [](ShipState& s) { s.fluxPodsAvailable = false; }, "", true},
    {"flux pod loaded", NoPods, "", "***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r", 49,
     [](ShipState& s) { s.fluxPodsAvailable = true; }, "", true},
};

TEST(ShipSystemChecks, CloakAndPower) { RunCases(kCloakAndPowerCases); }

// Two firings of three tones each make the six expected; both kinds of phaser must sound alike.
TEST_F(RecognitionTest, FiredWeaponsSweepThreeTimes) {
  Feed("\r\nPhasers fired at ");
  Feed("\r\nHyper-Phaser fired at bearing ");
  // The loop below reads entries 0 to 5, so the test has to stop here if fewer were recorded.
  ASSERT_EQ(ToneRecordCount(), 6);
  for (int i = 0; i < 6; i++) EXPECT_EQ(ToneRecordAt(i).fromHz, 4500) << i;  // falling

  settings.soundEnabled = 0;
  // Drops the six earlier tones, so that a count of 0 speaks for the third firing alone.
  ToneRecordClear();
  Feed("\r\nPhasers fired at ");
  EXPECT_EQ(ToneRecordCount(), 0);
}

// A host that keeps refusing for power and says nothing of its pods gets
// a couple of answers, not an endless exchange; a pod report, or the game
// menu, lets the answers go out again.
TEST_F(RecognitionTest, PowerRefusalsWithoutPodReportsEndTheAnswers) {
  const std::string shields = "We don't have enough power to raise the shields, Sir!\r";
  const std::string cloak = "We don't have enough power for cloaking, Sir!\r\n";
  const std::string engines = "***\r\nNeutron Flux levels are too low. Engines shut down!\r";
  std::string sent;
  for (int i = 0; i < 20; i++) {
    // Shields at i = 0, cloak at 1, engines at 2, then over again. The first two are answered; the
    // engine message at i = 2 already gets nothing, although on its own it would send "flu" and a
    // speed command.
    Feed(i % 3 == 0 ? shields : i % 3 == 1 ? cloak : engines);
    sent += UartLoopbackTakeSent();
  }
  EXPECT_EQ(sent, "flu\rshi up\rflu\rclo on\r");
  struct Reopens {
    const char* what;
    std::string text;
  } reopens[] = {{"pod loaded", "***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r"},
                 {"game menu", "\r\n   Vantarion Menu\r"}};
  // Each pass begins with the answers used up, first by the 20 refusals above, then by the third
  // refusal of the pass before. Two of its three refusals are answered again, and the reopening
  // text itself sends nothing.
  for (const Reopens& r : reopens) {
    Feed(r.text);
    Feed(shields);
    Feed(shields);
    Feed(shields);
    EXPECT_EQ(UartLoopbackTakeSent(), "flu\rshi up\rflu\rshi up\r") << r.what;
  }
}

}  // namespace
