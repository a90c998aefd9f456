// The ordered table of the recognition pass. Phrases are the game's text
// exactly; a guard written here is the game text's own pre-test, the rest
// of every guard is worked out from the phrases when the table is built.
#include "recognition/checks.h"

#include "recognition/check_builder.h"
#include "recognition/helm_messages.h"
#include "recognition/reports.h"
#include "recognition/sensor_display.h"
#include "recognition/session.h"
#include "recognition/ship_systems.h"

namespace {

using sv = std::string_view;
using namespace check_builder;

// Boarding, commander name, version query.
constexpr sv kBoarding[] = {"\r\nWelcome back Commander ", "\r\nWelcome aboard Commander "};
// Four characters, the shortest phrase the build accepts, since its key needs kKeyLength of them.
// The row waits for a carriage return and a buffer longer than 4, so the least it is tried on is
// this phrase and the return, 5 characters.
constexpr sv kIdentification[] = {"\nID:"};
// With no guard written, Completed works one out from these 19 characters: longer than 18, ending
// in a carriage return, and 'M' 4 places before the end. 'M' replaces the commoner 'u' next to the
// return, and 'V' further back is no rarer, so it changes nothing.
constexpr sv kGameMenu[] = {"\n   Vantarion Menu\r"};
constexpr sv kVersionQuery[] = {kVersionQueryLine};

// Scan headers.
constexpr sv kSectorScan[] = {"\n   Sector Scan mag:1x (s:"};
// The distance comes after these 20 characters, so a contains row uses them: it is tried at a
// carriage return once the buffer holds at least 30 characters.
constexpr sv kRangeScan[] = {"\n   Range Scan Dist:"};

// Ship systems and weapons.
constexpr sv kScanning[] = {"\nScanning The "};
// The row matches only on the pass where exactly six characters follow: 11 + 6 = 17, so the
// derived guard is "longer than 16". As the row has no fixed last character, the line feed 15
// places before the end may serve as its rare character.
constexpr sv kBearing[] = {"\r\nBearing: "};
// The last phrase is a refusal, but one that proves the shields are up, so it leads to the same
// reaction. The three share no character at one distance except the final carriage return, so the
// guard stays at that and a length above 24.
constexpr sv kShieldsRaised[] = {
    "Shields energizing, Sir!\r",
    "***\r\nShields are now fully charged, Sir!\r",
    "Sorry Sir, we cannot fire with the shields up.\r",
};
// Reacts on the blank after "at", before the level itself has arrived, so the reaction cannot read
// the level from the buffer.
constexpr sv kShieldLevel[] = {"***\r\nShields are at "};
// The shortest phrase, the first, has 27 characters, so the 26 written in the row is the highest
// length its guard may have. A shorter phrase added here stops the build until that number is
// lowered.
constexpr sv kShieldsDown[] = {
    "Shields are now down, Sir!\r",
    "***\r\nShields shut down, Sir.\r",
    "***\r\nThe shields are no longer functioning, Sir!!\r",
    "Damage Control is repairing the shields, Sir!\r",
    "The last hit damaged the shields Sir!! Damage Control notified.\r",
    "We don't have any shields on this tub, Sir!\r",
};
constexpr sv kShieldsRepaired[] = {"Damage Control reports the shields have been repaired, Sir.\r"};
// "done" and "down" are both needed, because a phrase matches only character for character.
constexpr sv kShieldsNoPower[] = {
    "***\r\nShields have come done due to lack of power, Sir!!!\r",
    "***\r\nShields have come down due to lack of power, Sir!!!\r",
    "We don't have enough power to raise the shields, Sir!\r",
};
// "Sir" and "sir" differ in case, so the guard cannot use that letter. It settles on the '!' just
// before the carriage return, with a length above 42 from the first phrase's 43 characters.
constexpr sv kWeaponsNoPower[] = {
    "\nThere is insufficient power to fire, Sir!\r",
    "\nThere is insufficient phaser power to fire sir!\r",
};
constexpr sv kFluxTooLowToFire[] = {"There is insufficient power in the Neutron Flux to fire, Sir!\r"};
// The line feed ties the phrase to the start of a line, so a line that opens with '>' needs a
// phrase of its own. Both end in the same four characters and add just one key to the dispatch.
constexpr sv kHyperPhaserFired[] = {"\nHyper-Phaser fired at bearing ", "\n>Hyper-Phaser fired at bearing "};
constexpr sv kPhasersFired[] = {"\nPhasers fired at ", "\n>Phasers fired at "};
// The "ON" line has 27 characters and so limits the row's guard to 26. When the line feed before
// that line is still in the buffer, kCloakLineOn matches earlier, at the carriage return; this
// phrase does not need that line feed.
constexpr sv kCloakUp[] = {
    "Cloaking device is now active, Sir!\r\n",
    "We cannot do that while the cloaking device is on, Sir!\r\n",
    "Cloak..................ON\r\n",
    "Cloaking device is now activating, Sir!\r\n",
    "We are now completely invisible, Sir!\r\n",
};
// The second phrase, 25 characters, is the shortest and sets the guard's limit of 24. The
// "Cloaking Device" phrase stops at a line end in mid-sentence, so the reaction does not wait for
// the rest of the message.
constexpr sv kCloakDown[] = {
    "Cloaking device is now off, Sir!\r\n",
    "***\r\nCloaking off, Sir.\r\n",
    "Cloak.................. OFF\r\n",
    "The Cloaking device is damaged and not functional Sir!\r\n",
    "***\r\nDamage Control reports that the Cloaking Device\r\n",
    "***\r\nThe cloaking system appears to be damaged, Sir!!\r\n",
    "HAHA! A cloaking system on this tub? Sorry Sir!\r\n",
    "Haha!  A cloaking system on this tub?  Sorry, sir.\r\n",
};
// Both phrases end in a line feed, so the guard search skips the carriage return before it, which
// would tell these lines from no others, and takes the '!' 2 places before the end.
constexpr sv kCloakNoPower[] = {
    "***\r\nCloaking device has shut down due to lack of power, Sir!!!\r\n",
    "We don't have enough power for cloaking, Sir!\r\n",
};
// A derived guard can rest on little: these two share only the 'e' 3 places before the end, in
// "set." and "removed!", besides the carriage return. The second phrase has 32 characters, so the
// length must be above 31.
constexpr sv kLockCleared[] = {"***\r\nFire Control has no lock set.\r", "***\r\nFire control Lock removed!\r"};
constexpr sv kTorpedoesFired[] = {"\nTorpedoes fired sir!\r"};
constexpr sv kMissileFired[] = {"\nMissile fired sir!\r"};
constexpr sv kEnginesShutDown[] = {"***\r\nNeutron Flux levels are too low. Engines shut down!\r"};
// Matches at the carriage return, so the line feed that ends the line arrives after the reaction.
constexpr sv kFluxPodLoaded[] = {"***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r"};
constexpr sv kOutOfFluxPods[] = {
    "\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r"};

// Report lines.
constexpr sv kReportRule[] = {"\r\n--------------------------------------\r\n"};
// One title is enough, but the rule and the ship line must be in the buffer too. A reaction that
// empties the buffer between title and ship line would keep the report row from matching.
constexpr sv kReportTitles[] = {
    "\r\nNavigational Report\r",
    "\r\nInventory Report\r",
    "\r\nAccounting Division report\r",
    "\r\nSystems Report\r",
};
// Far too common to stand alone, hence the row's two further conditions. The build does not
// compare a contains row's guard with its phrases, so a change to its length has to be checked by
// hand.
constexpr sv kShipLine[] = {": The "};
constexpr sv kNewShipName[] = {"\nYour ship is now named The "};
constexpr sv kNeutronFlux[] = {"\nNeutron Flux............ "};
constexpr sv kShieldsOut[] = {"\n   Shields out\r"};
// The mark stands between this label and the state, so no single phrase can cover the line: the
// row tests the end and asks for the label as well. Both rows that use it share one held phrase.
constexpr sv kShieldsMark[] = {"\nShields (Mark-"};
constexpr sv kShieldsMarkDown[] = {")...... DOWN\r"};
// Only 11 characters, yet the row's guard asks for more than 14. The build accepts that because
// the row also needs kShieldsMark, which has 15; without that condition it would stop.
constexpr sv kShieldsMarkUp[] = {")...... UP\r"};
// Two contains rows look for this label, and only their further conditions, off or on after it,
// tell them apart.
constexpr sv kCloakLabel[] = {"\nCloak.................."};
constexpr sv kCloakLineOff[] = {"\nCloak.................. OFF\r"};
constexpr sv kCloakingOut[] = {"\n   Cloaking system out\r"};
constexpr sv kCloakLineOn[] = {"\nCloak..................ON\r"};
constexpr sv kNavigating[] = {"\nNavigating SS# "};
constexpr sv kOrbiting[] = {"\nOrbiting Planet........  "};
constexpr sv kNavHyperspace[] = {"\nNav Hyperspace (SS# "};
constexpr sv kSpeedLine[] = {"\nSpeed..................Warp "};
constexpr sv kGalacticHeading[] = {"\nGalactic Heading.......  "};
// The leading line feed keeps this from matching inside the galactic heading line, where a blank
// stands before "Heading".
constexpr sv kHeadingLine[] = {"\nHeading.................... "};

// Helm and navigation.
constexpr sv kSpeedChange[] = {"***\r\nHelm reports speed is now warp "};
// Capitals keep this apart from the "warp" of kSpeedChange. Its 23 characters and the three that
// follow give a guard of "longer than 25".
constexpr sv kWarp[] = {"***\r\nHelm reports WARP "};
// The row's own guard wants '!' 2 places before the end, so every phrase added here must end in
// "!\r\n" or the build stops. The orbit refusal, 48 characters, is the shortest and allows the
// guard's 47.
constexpr sv kHyperspaceRefusals[] = {
    "Shields are not functional in Hyper space, Sir!\r\n",
    "We cannot operate the Cloaking device in hyperspace Sir!\r\n",
    "That would simply waste a torpedo in hyperspace Sir!\r\n",
    "We cannot obtain an orbit from hyperspace Sir!\r\n",
    "Sorry Sir! Impulse drives would be useless in Hyperspace!\r\n",
    "We would simply waste the decoy while in hyperspace Sir!\r\n",
};
constexpr sv kEnteringHyperspace[] = {"***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n"};
constexpr sv kEnginesFiring[] = {"\r\nHelm Reports Engines Firing - Ship coming to "};
constexpr sv kLeavingHyperspace[] = {
    "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n",
    "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n",
};
constexpr sv kLeavingOrbit[] = {"Leaving orbit Sir!\r\n"};
constexpr sv kAlreadyInOrbit[] = {"We are already in orbit, Sir!\r\n"};
constexpr sv kRepairsCompleted[] = {"***\r\nRepairs and general maintenance have been completed Sir!\r\n"};
constexpr sv kStationaryOrbit[] = {"\r\nWe are now in stationary orbit around planet "};
// Runs across a line end, so the first line must still be in the buffer when the second arrives.
constexpr sv kMaintenance[] = {"They are commencing the maintenance and repairs and should be\r\ncompleted in "};
constexpr sv kDeadStop[] = {"***\r\nHelm reports we are at a dead stop, Sir"};
constexpr sv kNewHeading[] = {"***\r\nHelm reports we are now heading "};
constexpr sv kEnteringSector[] = {" and entering Sector "};
// The sector left stands between this and kEnteringSector, so the two are separate phrases. The
// row asks that both occur and does not test their order.
constexpr sv kLeavingSector[] = {"***\r\nHelm reports leaving Sector "};
constexpr sv kEnergyCloud[] = {
    "Our ship has entered a strange energy cloud Sir!\r\n\r\nNavigation systems are acting erratically.\r"};
// "Navagation" must keep this spelling to match the received text.
constexpr sv kPerimeter[] = {
    "***\r\nWARNING! Navagation beyond the Galactic Perimeter is not permitted. Engines\r"};
// The row's guard also wants a carriage return as the last character, so the fifth character after
// the phrase must be one. The 71 characters here and those five make 76, just above the guard's
// 75.
constexpr sv kWormhole[] = {"***\r\n\r\n\r\nWARNING! WARNING! WARNING!\r\nWe are being pulled into Wormhole "};
// The second phrase is the shorter: 27 characters and the two after it make 29, which the guard's
// 28 just lets through.
constexpr sv kGravityPull[] = {"\nEntering gravity pull of planet ", "\nIn gravity pull of planet "};
constexpr sv kEscapeHorizon[] = {" we are dangerously close\r\nto the escape horizon of planet "};

// As a contains row's last character this also decides when the row is tried: BuildDispatch files
// it under that character, so it costs nothing until a line ends.
constexpr char kCR = '\r';
constexpr char kLF = '\n';

// clang-format off
constexpr std::array<Check, kCheckRows> kRawTable = {{
  Contains(1, "boarding text", MoreThan(160, kCR), Of(kBoarding), TakeBoardingName, THEN_EMPTY_REDRAW,
           BoardingNameEnds),
  Contains(1, "identification line", MoreThan(4, kCR), Of(kIdentification), TakeIdentificationName, THEN_EMPTY_REDRAW,
           IdentificationLineWanted),
  EndsWith(2, "game menu line", Of(kGameMenu), GameMenuLine, THEN_EMPTY_REDRAW),
  EndsWith(3, "version query line", Of(kVersionQuery), AnswerVersionQuery, THEN_EMPTY),
  Contains(4, "sector scan header", MoreThan(30, kCR), Of(kSectorScan), ScanHeader, THEN_EMPTY),
  Contains(5, "range scan header", MoreThan(29, kCR), Of(kRangeScan), ScanHeader, THEN_EMPTY),
  EndsWith(6, "missile volley", Of(kScanning), FireMissileVolley, THEN_EMPTY_REDRAW,
           kFromPhrases, MissileVolleyArmed),
  EndsWithMore(7, "bearing report", Of(kBearing), 6, BearingLine, THEN_EMPTY),
  EndsWith(8, "shields raised", Of(kShieldsRaised), ShieldsRaised, THEN_EMPTY_REDRAW),
  EndsWith(9, "shield level report", Of(kShieldLevel), ShieldsRaised, THEN_EMPTY_REDRAW),
  EndsWith(10, "shields down or damaged", Of(kShieldsDown), ShieldsDown, THEN_EMPTY_REDRAW, MoreThan(26, kCR)),
  EndsWith(11, "shields repaired", Of(kShieldsRepaired), ShieldsRepaired, THEN_EMPTY_REDRAW, MoreThan(26, kCR)),
  EndsWith(12, "shields lost for lack of power", Of(kShieldsNoPower), ShieldsLostForPower, THEN_EMPTY_REDRAW,
           MoreThan(26, kCR)),
  AlsoContains(Contains(13, "report header and ship line", MoreThan(75, kCR), Of(kShipLine), ReportShipLine,
                        THEN_EMPTY_REDRAW),
               Of(kReportRule), Of(kReportTitles)),
  Contains(14, "new ship name", MoreThan(31, kCR), Of(kNewShipName), NewShipName, THEN_EMPTY_REDRAW),
  EndsWith(15, "weapons lack power", Of(kWeaponsNoPower), WeaponsLackPower, THEN_EMPTY),
  EndsWith(16, "flux too low to fire", Of(kFluxTooLowToFire), FluxTooLowToFire, THEN_EMPTY),
  Contains(17, "neutron flux line", MoreThan(27, kCR), Of(kNeutronFlux), NeutronFluxLine, THEN_EMPTY),
  EndsWith(18, "shields line: out", Of(kShieldsOut), ShieldsDown, THEN_EMPTY_REDRAW, MoreThan(14, kCR)),
  AlsoContains(EndsWith(18, "shields line: down", Of(kShieldsMarkDown), ShieldsDown, THEN_EMPTY_REDRAW,
                        MoreThan(14, kCR)),
               Of(kShieldsMark)),
  AlsoContains(EndsWith(18, "shields line: up", Of(kShieldsMarkUp), ShieldsRaised, THEN_EMPTY_REDRAW,
                        MoreThan(14, kCR)),
               Of(kShieldsMark)),
  Contains(19, "cloak line: off after the label", MoreThan(23, kCR), Of(kCloakLabel), CloakDown, THEN_EMPTY_REDRAW,
           OffFollowsCloakLabel),
  EndsWith(19, "cloak line: off", Of(kCloakLineOff), CloakDown, THEN_EMPTY_REDRAW, MoreThan(23, kCR)),
  EndsWith(19, "cloak line: system out", Of(kCloakingOut), CloakDown, THEN_EMPTY_REDRAW, MoreThan(23, kCR)),
  Contains(19, "cloak line: on after the label", MoreThan(23, kCR), Of(kCloakLabel), CloakUp, THEN_EMPTY_REDRAW,
           OnFollowsCloakLabel),
  EndsWith(19, "cloak line: on", Of(kCloakLineOn), CloakUp, THEN_EMPTY_REDRAW, MoreThan(23, kCR)),
  Contains(20, "navigation line", MoreThan(19, kCR), Of(kNavigating), NavigationLine, THEN_EMPTY_REDRAW),
  Contains(21, "orbit line", MoreThan(36, kCR), Of(kOrbiting), OrbitLine, THEN_EMPTY_REDRAW),
  Contains(22, "hyperspace navigation line", MoreThan(25, kCR), Of(kNavHyperspace), HyperspaceNavigationLine,
           THEN_EMPTY_REDRAW),
  // The label, one character and the carriage return are 31 characters.
  Contains(23, "speed line", MoreThan(30, kCR), Of(kSpeedLine), SpeedLine, THEN_EMPTY_REDRAW),
  Contains(24, "galactic heading line", MoreThan(27, kCR), Of(kGalacticHeading), HeadingLine, THEN_EMPTY_REDRAW),
  Contains(24, "heading line", MoreThan(27, kCR), Of(kHeadingLine), HeadingLine, THEN_EMPTY_REDRAW),
  EndsWithMore(25, "speed change report", Of(kSpeedChange), 14, SpeedChangeReport, THEN_EMPTY_REDRAW),
  EndsWithMore(26, "warp report", Of(kWarp), 3, WarpReport, THEN_EMPTY_REDRAW),
  EndsWith(27, "hyperspace refusal", Of(kHyperspaceRefusals), HyperspaceRefusal, THEN_EMPTY_REDRAW,
           MoreThanAt(47, 2, '!')),
  EndsWith(27, "entering hyperspace", Of(kEnteringHyperspace), EnteringHyperspace, THEN_EMPTY_REDRAW,
           MoreThanAt(55, 2, '!')),
  EndsWith(28, "engines firing", Of(kEnginesFiring), EnginesFiring, THEN_EMPTY_REDRAW, kFromPhrases, NotAtWarp),
  EndsWith(29, "leaving hyperspace", Of(kLeavingHyperspace), LeavingHyperspace, THEN_EMPTY_REDRAW),
  EndsWith(30, "leaving orbit", Of(kLeavingOrbit), LeavingOrbit, THEN_EMPTY_REDRAW),
  EndsWith(31, "already in orbit", Of(kAlreadyInOrbit), AlreadyInOrbit, THEN_EMPTY_REDRAW),
  EndsWith(32, "repairs completed", Of(kRepairsCompleted), RepairsCompleted, THEN_EMPTY_REDRAW),
  EndsWithMore(33, "stationary orbit", Of(kStationaryOrbit), 2, StationaryOrbit, THEN_EMPTY_REDRAW),
  EndsWith(34, "maintenance begun", Of(kMaintenance), MaintenanceBegun, THEN_EMPTY_REDRAW),
  EndsWithMore(35, "dead stop", Of(kDeadStop), 3, DeadStop, THEN_EMPTY_REDRAW),
  EndsWithMore(36, "new heading", Of(kNewHeading), 5, NewHeading, THEN_EMPTY_REDRAW),
  AlsoContains(Contains(37, "sector change", MoreThan(60, kCR), Of(kEnteringSector), SectorChange, THEN_EMPTY_REDRAW),
               Of(kLeavingSector)),
  EndsWith(38, "energy cloud", Of(kEnergyCloud), EnergyCloud, THEN_EMPTY),
  EndsWith(39, "galactic perimeter", Of(kPerimeter), PerimeterOrWormhole, THEN_EMPTY, MoreThan(75, kCR)),
  EndsWithMore(39, "wormhole", Of(kWormhole), 5, PerimeterOrWormhole, THEN_EMPTY, MoreThan(75, kCR)),
  EndsWith(40, "hyper-phaser fired", Of(kHyperPhaserFired), HyperPhaserFired, THEN_EMPTY),
  EndsWith(41, "phasers fired", Of(kPhasersFired), PhasersFired, THEN_EMPTY),
  EndsWith(42, "cloak up", Of(kCloakUp), CloakUp, THEN_EMPTY_REDRAW, MoreThan(26, kLF)),
  EndsWith(42, "cloak down", Of(kCloakDown), CloakDown, THEN_EMPTY_REDRAW, MoreThan(24, kLF)),
  EndsWith(43, "cloak lost for lack of power", Of(kCloakNoPower), CloakLostForPower, THEN_EMPTY_REDRAW),
  // The "p" of "planet ": 8 places before the planet's last character.
  EndsWithMore(44, "gravity pull", Of(kGravityPull), 2, GravityPull, THEN_EMPTY_REDRAW, MoreThanAt(28, 8, 'p')),
  EndsWithMore(44, "escape horizon", Of(kEscapeHorizon), 2, EscapeHorizon, THEN_EMPTY_REDRAW, MoreThanAt(60, 8, 'p')),
  EndsWith(45, "fire-control lock cleared", Of(kLockCleared), FireLockCleared, THEN_EMPTY_REDRAW),
  EndsWith(46, "torpedoes fired", Of(kTorpedoesFired), TorpedoesFired, THEN_EMPTY_REDRAW),
  EndsWith(47, "missile fired", Of(kMissileFired), MissileFired, THEN_EMPTY_REDRAW),
  EndsWith(48, "flux too low, engines stopped", Of(kEnginesShutDown), EnginesShutDown, THEN_EMPTY),
  EndsWith(49, "flux pod loaded", Of(kFluxPodLoaded), FluxPodLoaded, THEN_EMPTY),
  EndsWith(50, "out of flux pods", Of(kOutOfFluxPods), OutOfFluxPods, THEN_EMPTY),
}};
// clang-format on

constexpr std::array<Check, kCheckRows> kTable = CompletedTable(kRawTable);
// Built from the completed rows, not the raw ones: a guard still at -1 makes EntryFor throw. A
// throw reached here is a compile error, so a bad row never gets as far as a running program.
constexpr CheckDispatch kDispatch = BuildDispatch(kTable);

}  // namespace

// Initialised from a constant, so the rows are in place before any start-up code runs.
const std::array<Check, kCheckRows> checkTable = kTable;
const CheckDispatch checkDispatch = kDispatch;
// Bit n of every row set in the dispatch means checkTable[n], so the two must come from the same
// table in the same order.
const CheckTable checkTable3 = {checkTable.data(), kCheckRows, &checkDispatch};
