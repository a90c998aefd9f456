// The older edition's ordered table of the recognition pass: the older
// game's phrases exactly, most lines ended by CR LF. A guard written here
// is the game text's own pre-test; the rest is worked out from the
// phrases when the table is built.
#include "older/checks2.h"

#include "older/radio.h"
#include "older/recognition2.h"
#include "older/sensor2.h"
#include "recognition/check_builder.h"
#include "recognition/helm_messages.h"
#include "recognition/recognise.h"
#include "recognition/reports.h"
#include "recognition/ship_systems.h"

namespace {

using sv = std::string_view;
using namespace check_builder;

// Boarding, the game menu, the radio.
constexpr sv kTransported[] = {"\r\nYou are being transported to your waiting ship, Commander "};
// The menu title counts only with its three leading spaces and its line end, so the same words
// inside another line do not match.
constexpr sv kGameMenu[] = {"   Vantarion Menu\r\n"};
// A prompt, a line break and the next prompt. Such text says nothing of a radio by itself, so the
// radio row also asks RadioMarkerHeld before RecogniseRadio runs.
constexpr sv kPrompt[] = {">\r\n>"};

// Scan headers.
constexpr sv kLongRangeScan[] = {"   Long Range Scan  (s:"};
// Seven characters must follow the phrase before a row using it acts, as for the long-range
// header. The row has its own handler, HyperspaceScanHeader2, so the phrase cannot simply join
// that header's list.
constexpr sv kHyperspaceScan[] = {"   Hyperspace Scan  (s:"};
// The phrase stops at "mag:" because the magnification can differ. Its row therefore waits for 13
// further characters where the sector row waits for 7; the difference of 6 is the length of "1x
// (s:", which the sector phrase already holds. Lengthening this phrase means lowering that count
// by as much.
constexpr sv kRangeScan[] = {"   Range Scan mag:"};
constexpr sv kSectorScan[] = {"   Sector Scan mag:1x (s:"};

// Ship systems and weapons.
constexpr sv kScanningShip[] = {"\r\nScanning Ship "};
// The row waits for 3 characters after the phrase, and ScanningTarget2 must also agree, before
// this line sets off FireMissileVolley2.
constexpr sv kBearing[] = {"\r\nBearing: "};
// Ends at the label; the row waits for 6 more characters, so that BearingLine2 has the figures to
// read.
constexpr sv kShieldsRaised[] = {
    "Shields energizing, Sir!\r\n",
    "***\r\nShields are at ",
    "***\r\nShields are now fully charged, Sir!\r\n",
    "Sorry Sir, we cannot fire with the shields up.\r\n",
};
// Commands the game refuses stand beside plain reports, since either shows that the shields are
// not up. The shortest phrase, "Shields are now down, Sir!" with CR LF, is 28 characters, which
// just passes the row's MoreThan(27, kLF). A shorter phrase added here would need a lower limit,
// or it would never match.
constexpr sv kShieldsDown[] = {
    "Shields are now down, Sir!\r\n",
    "***\r\nShields shut down, Sir.\r\n",
    "***\r\nThe shields are no longer functioning, Sir!!\r\n",
    "Damage Control is repairing the shields, Sir!\r\n",
    "The last hit damaged the shields Sir!! Damage Control notified.\r\n",
    "We don't have any shields on this tub, Sir!\r\n",
};
// Kept apart from the phrases above because the game restores these shields itself: the row has
// its own handler and ends in THEN_NOTHING, where the plain shields-down row ends in
// THEN_EMPTY_REDRAW.
constexpr sv kShieldsKnockedDown[] = {"The last hit knocked the shields down Sir, restoring them now.\r\n"};
constexpr sv kShieldsRepaired[] = {"Damage Control reports the shields have been repaired, Sir.\r\n"};
// "come done" and "come down" are both texts to match. The phrases are compared as the game sends
// them, so correcting the first would lose that message.
constexpr sv kShieldsNoPower[] = {
    "***\r\nShields have come done due to lack of power, Sir!!!\r\n",
    "***\r\nShields have come down due to lack of power, Sir!!!\r\n",
    "We don't have enough power to raise the shields, Sir!\r\n",
};
constexpr sv kWeaponsNoPower[] = {
    "\r\nThere is insufficient power to fire, Sir!\r\n",
    "\r\nThere is insufficient phaser power to fire, Sir!\r\n",
};
constexpr sv kFluxPodLoaded[] = {"***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r\n"};
// One phrase across two lines, so the row acts only when the second line has ended. The quotes and
// the odd "Sir!," belong to the text to be matched.
constexpr sv kOutOfFluxPods[] = {
    "\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r\n"};
constexpr sv kFluxTooLowToFire[] = {"There is insufficient power in the Neutron Flux to fire, Sir!\r\n"};
// Each report is listed with and without a ">" because it can arrive straight after a prompt, and
// the ">" then stands between the line break and the words. The phrases end before the bearing, so
// the row acts before the bearing has arrived.
constexpr sv kPhasersFired[] = {
    "\r\nPhasers fired at ",
    "\r\n>Phasers fired at ",
    "\r\nHyper-Phaser fired at bearing ",
    "\r\n>Hyper-Phaser fired at bearing ",
};
constexpr sv kCloakUp[] = {
    "Cloaking device is now active, Sir!\r\n",
    "We cannot do that while the cloaking device is on, Sir!\r\n",
    "Cloak......................ON\r\n",
};
// The shortest phrase, "***", CR LF, "Cloaking off, Sir." and CR LF, is 25 characters and just
// passes the row's MoreThan(24, kLF). The "Damage Control reports" phrase is only the first line
// of its message; the row acts at that line's end without waiting for the rest.
constexpr sv kCloakDown[] = {
    "Cloaking device is now off, Sir!\r\n",
    "***\r\nCloaking off, Sir.\r\n",
    "Cloak...................... OFF\r\n",
    "The Cloaking device is damaged and not functional Sir!\r\n",
    "***\r\nDamage Control reports that the Cloaking Device\r\n",
    "***\r\nThe cloaking system appears to be damaged, Sir!!\r\n",
    "HAHA! A cloaking system on this tub? Sorry Sir!\r\n",
    "Haha!  A cloaking system on this tub?  Sorry, sir.\r\n",
};
constexpr sv kCloakNoPower[] = {
    "***\r\nCloaking device has shut down due to lack of power, Sir!!!\r\n",
    "We don't have enough power for cloaking, Sir!\r\n",
};

// Report lines.
constexpr sv kReportRule[] = {"\r\n--------------------------------------\r\n"};
// The rule followed by the first 8 characters of each report's title. The row before this one
// matches the rule alone, but only under ShipLetterKnown2; while the letter is unknown, this row
// waits for the title and TakeShipLetter2 runs instead. The two guards keep the rows from
// competing for the same report.
constexpr sv kReportTitles[] = {
    "\r\n--------------------------------------\r\nNavigati",
    "\r\n--------------------------------------\r\nAccounti",
    "\r\n--------------------------------------\r\nSystems ",
};
constexpr sv kNeutronFlux[] = {"\r\nNeutron Flux................ "};
constexpr sv kShieldsOut[] = {"\n   Shields out\r"};
// Starts at the closing bracket because what stands inside the brackets varies. So short a text
// could occur elsewhere, which is why AfterShieldsMark2 checks what comes before it.
constexpr sv kShieldsMarkDown[] = {").......... DOWN\r"};
// With its CR this is 15 characters, the least that passes MoreThan(14, kCR) on the three shields
// rows.
constexpr sv kShieldsMarkUp[] = {").......... UP\r"};
// Only the label, shared by two rows that search for it anywhere in the text once a CR arrives.
// OffFollowsCloakLabel and OnFollowsCloakLabel2 then decide by what comes after it, so neither row
// may lose its guard.
constexpr sv kCloakLabel[] = {"Cloak......................"};
// There is a space before OFF here but none before ON in the matching line below; the phrases must
// keep that difference.
constexpr sv kCloakLineOff[] = {"\nCloak...................... OFF\r"};
constexpr sv kCloakingOut[] = {"\n   Cloaking system out\r"};
// Ends at the CR, one character before the similar phrase in kCloakUp, which ends at the LF.
constexpr sv kCloakLineOn[] = {"\nCloak......................ON\r"};
constexpr sv kNavigating[] = {"\r\nNavigating in SS# "};
constexpr sv kOrbiting[] = {"\r\nOrbiting Planet........... "};
// Its row is tested at the closing bracket, not at the CR as the other navigation rows are. The
// phrase is 29 characters; one more for the sector and the ")" make 31, the least that passes
// MoreThan(30, ')').
constexpr sv kNavHyperspace[] = {"\r\nNavigating Hyperspace (SS# "};
constexpr sv kSpeedLine[] = {"\nSpeed..................Warp "};
// The second label ends in two spaces and the first in one. Both share a row that waits for 5 more
// characters, so the spaces decide where HeadingLine2's figures begin.
constexpr sv kHeadingLines[] = {"\nHeading.................... ", "\nGalactic Heading...........  "};

// Helm and navigation.
constexpr sv kSpeedChange[] = {"***\r\nHelm reports speed is now warp "};
// Capitals set this apart from the speed change report, which has "warp". This row waits for 3
// characters after the phrase, that one for 14.
constexpr sv kWarp[] = {"***\r\nHelm reports WARP "};
// The game refuses these commands only in hyperspace, so a refusal tells where the ship is. The
// shortest phrase is 48 characters, just over the 47 its row demands, and each ends in "!", CR LF,
// which puts the "!" 2 places before the last character as the guard requires.
constexpr sv kHyperspaceRefusals[] = {
    "Shields are not functional in Hyperspace, Sir!\r\n",
    "We cannot operate the Cloaking device in hyperspace Sir!\r\n",
    "We would simply waste the decoy while in hyperspace, Sir!\r\n",
};
constexpr sv kEnteringHyperspace[] = {"***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n"};
// Ends before the new heading, so the row acts as soon as the words are in. NotAtWarp must also
// hold.
constexpr sv kEnginesFiring[] = {"\r\nHelm Reports Engines Firing - Ship coming to "};
// The game words this in two orders, "are leaving" and "are now leaving"; both lead to the same
// handler.
constexpr sv kLeavingHyperspace[] = {
    "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n",
    "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n",
};
constexpr sv kLeavingOrbit[] = {"Leaving orbit, Sir!\r\n"};
constexpr sv kAlreadyInOrbit[] = {"We are already in orbit, Sir!\r\n"};
constexpr sv kRepairsCompleted[] = {"***\r\nRepairs and general maintenance have been completed Sir!\r\n"};
constexpr sv kStationaryOrbit[] = {"\r\nWe are now in stationary orbit around planet "};
// Runs over a line break and stops before the time, so MaintenanceBegun runs before the figure has
// arrived.
constexpr sv kMaintenance[] = {"They are commencing the maintenance and repairs and should be\r\ncompleted in "};
constexpr sv kDeadStop[] = {"***\r\nHelm reports we are at a dead stop, Sir!\r\n"};
constexpr sv kNewHeading[] = {"***\r\nHelm reports we are now heading "};
// Begins in mid-sentence, since what precedes it varies. The row waits for 5 more characters, and
// LeavesHeldSector2 has a say as well.
constexpr sv kEnteringSector[] = {" and entering Sector "};
constexpr sv kEnergyCloud[] = {
    "Our ship has entered a strange energy cloud Sir!\r\n\r\nNavigation systems are acting erratically.\r\n"};
constexpr sv kGravityPull[] = {"\r\nEntering gravity pull of planet "};
// The phrase is 59 characters and its row wants 2 more, so 61 in all pass the guard's limit of 60.
// Changing either the words or that count moves the "p" the guard looks for, 8 places back.
constexpr sv kEscapeHorizon[] = {" we are dangerously close\r\nto the escape horizon of planet "};

// The guards name the character that must have come last, so a row is tried only when its line has
// got that far: CR for most report lines, LF for whole messages.
constexpr char kCR = '\r';
constexpr char kLF = '\n';

// clang-format off
constexpr std::array<Check, kCheckRows2> kRawTable2 = {{
  Contains(1, "boarding text", MoreThan(110, '?'), Of(kTransported), TakeBoardingName2, THEN_EMPTY_REDRAW,
           BoardingWelcomes2),
  EndsWith(2, "game menu line", Of(kGameMenu), GameMenuLine2, THEN_EMPTY_REDRAW),
  EndsWith(3, "radio message", Of(kPrompt), RecogniseRadio, THEN_NOTHING, kFromPhrases, RadioMarkerHeld),
  EndsWithMore(4, "long-range scan header", Of(kLongRangeScan), 7, ScanHeader2, THEN_NOTHING),
  EndsWithMore(4, "hyperspace scan header", Of(kHyperspaceScan), 7, HyperspaceScanHeader2, THEN_NOTHING),
  WithAlso(EndsWithMore(4, "range scan header", Of(kRangeScan), 13, ScanHeader2, THEN_NOTHING), RangeScanHeader2),
  EndsWithMore(4, "sector scan header", Of(kSectorScan), 7, ScanHeader2, THEN_NOTHING),
  WithAlso(EndsWithMore(5, "missile volley", Of(kScanningShip), 3, FireMissileVolley2,
                        THEN_EMPTY_REDRAW), ScanningTarget2),
  EndsWithMore(6, "bearing report", Of(kBearing), 6, BearingLine2, THEN_EMPTY),
  EndsWith(7, "shields raised", Of(kShieldsRaised), ShieldsRaised, THEN_EMPTY_REDRAW),
  EndsWith(8, "shields down or damaged", Of(kShieldsDown), ShieldsDown, THEN_EMPTY_REDRAW, MoreThan(27, kLF)),
  EndsWith(8, "shields knocked down and restored", Of(kShieldsKnockedDown), ShieldsKnockedDown2, THEN_NOTHING,
           MoreThan(27, kLF)),
  EndsWith(8, "shields repaired", Of(kShieldsRepaired), ShieldsRepaired2, THEN_EMPTY_REDRAW, MoreThan(27, kLF)),
  EndsWith(8, "shields lost for lack of power", Of(kShieldsNoPower), ShieldsLostForPower2, THEN_EMPTY_REDRAW,
           MoreThan(27, kLF)),
  EndsWith(9, "report ship line", Of(kReportRule), ReportShipName2, THEN_EMPTY_REDRAW,
           kFromPhrases, ShipLetterKnown2),
  EndsWith(10, "first report's ship letter", Of(kReportTitles), TakeShipLetter2, THEN_EMPTY_REDRAW,
           kFromPhrases, ShipLetterUnknown2),
  EndsWith(11, "weapons lack power", Of(kWeaponsNoPower), WeaponsLackPower2, THEN_EMPTY),
  EndsWith(12, "flux too low to fire", Of(kFluxTooLowToFire), FluxTooLowToFire, THEN_EMPTY),
  EndsWithMore(13, "neutron flux line", Of(kNeutronFlux), 6, NeutronFluxLine2, THEN_EMPTY),
  EndsWith(14, "shields line: out", Of(kShieldsOut), ShieldsDown, THEN_EMPTY_REDRAW, MoreThan(14, kCR)),
  EndsWith(14, "shields line: down", Of(kShieldsMarkDown), ShieldsDown, THEN_EMPTY_REDRAW,
           MoreThan(14, kCR), AfterShieldsMark2),
  EndsWith(14, "shields line: up", Of(kShieldsMarkUp), ShieldsRaised, THEN_EMPTY_REDRAW,
           MoreThan(14, kCR), AfterShieldsMark2),
  Contains(15, "cloak line: off after the label", MoreThan(23, kCR), Of(kCloakLabel), CloakDown, THEN_EMPTY_REDRAW,
           OffFollowsCloakLabel),
  EndsWith(15, "cloak line: off", Of(kCloakLineOff), CloakDown, THEN_EMPTY_REDRAW, MoreThan(23, kCR)),
  EndsWith(15, "cloak line: system out", Of(kCloakingOut), CloakDown, THEN_EMPTY_REDRAW, MoreThan(23, kCR)),
  Contains(15, "cloak line: on after the label", MoreThan(23, kCR), Of(kCloakLabel), CloakUp, THEN_EMPTY_REDRAW,
           OnFollowsCloakLabel2),
  EndsWith(15, "cloak line: on", Of(kCloakLineOn), CloakUp, THEN_EMPTY_REDRAW, MoreThan(23, kCR)),
  Contains(16, "navigation line", MoreThan(21, kCR), Of(kNavigating), NavigationLine2, THEN_EMPTY_REDRAW),
  Contains(16, "orbit line", MoreThan(36, kCR), Of(kOrbiting), OrbitLine2, THEN_EMPTY_REDRAW),
  Contains(16, "hyperspace navigation line", MoreThan(30, ')'), Of(kNavHyperspace), HyperspaceNavigationLine2,
           THEN_EMPTY_REDRAW),
  // The label, one character and the carriage return are 31 characters.
  Contains(17, "speed line", MoreThan(30, kCR), Of(kSpeedLine), SpeedLine, THEN_EMPTY_REDRAW),
  EndsWithMore(18, "heading line", Of(kHeadingLines), 5, HeadingLine2, THEN_EMPTY_REDRAW),
  EndsWithMore(19, "speed change report", Of(kSpeedChange), 14, SpeedChangeReport, THEN_EMPTY_REDRAW),
  EndsWithMore(20, "warp report", Of(kWarp), 3, WarpReport, THEN_EMPTY_REDRAW),
  // The "!" of "!\r\n".
  EndsWith(21, "hyperspace refusal", Of(kHyperspaceRefusals), HyperspaceRefusal, THEN_EMPTY_REDRAW,
           MoreThanAt(47, 2, '!')),
  EndsWith(21, "entering hyperspace", Of(kEnteringHyperspace), EnteringHyperspace, THEN_EMPTY_REDRAW,
           MoreThanAt(55, 2, '!')),
  EndsWith(22, "engines firing", Of(kEnginesFiring), EnginesFiring, THEN_EMPTY_REDRAW, kFromPhrases, NotAtWarp),
  EndsWith(23, "leaving hyperspace", Of(kLeavingHyperspace), LeavingHyperspace2, THEN_EMPTY_REDRAW),
  EndsWith(24, "leaving orbit", Of(kLeavingOrbit), LeavingOrbit, THEN_EMPTY_REDRAW),
  EndsWith(25, "already in orbit", Of(kAlreadyInOrbit), AlreadyInOrbit, THEN_EMPTY_REDRAW),
  EndsWith(26, "repairs completed", Of(kRepairsCompleted), RepairsCompleted2, THEN_EMPTY_REDRAW),
  EndsWithMore(27, "stationary orbit", Of(kStationaryOrbit), 2, StationaryOrbit, THEN_EMPTY_REDRAW),
  EndsWith(28, "maintenance begun", Of(kMaintenance), MaintenanceBegun, THEN_EMPTY_REDRAW),
  EndsWith(29, "dead stop", Of(kDeadStop), DeadStop2, THEN_EMPTY_REDRAW),
  EndsWithMore(30, "new heading", Of(kNewHeading), 5, NewHeading2, THEN_EMPTY_REDRAW),
  WithAlso(EndsWithMore(31, "sector change", Of(kEnteringSector), 5, SectorChange2,
                        THEN_EMPTY_REDRAW), LeavesHeldSector2),
  EndsWith(32, "energy cloud", Of(kEnergyCloud), EnergyCloud, THEN_EMPTY),
  EndsWith(33, "phasers fired", Of(kPhasersFired), HyperPhaserFired, THEN_EMPTY),
  EndsWith(34, "cloak up", Of(kCloakUp), CloakUp, THEN_EMPTY_REDRAW, MoreThan(24, kLF)),
  EndsWith(34, "cloak down", Of(kCloakDown), CloakDown, THEN_EMPTY_REDRAW, MoreThan(24, kLF)),
  EndsWith(35, "cloak lost for lack of power", Of(kCloakNoPower), CloakLostForPower2, THEN_EMPTY_REDRAW),
  // The "p" of "planet ": 8 places before the planet's last character.
  EndsWithMore(36, "gravity pull", Of(kGravityPull), 2, GravityPull, THEN_EMPTY_REDRAW, MoreThanAt(28, 8, 'p')),
  EndsWithMore(36, "escape horizon", Of(kEscapeHorizon), 2, EscapeHorizon, THEN_EMPTY_REDRAW, MoreThanAt(60, 8, 'p')),
  EndsWith(37, "flux pod loaded", Of(kFluxPodLoaded), FluxPodLoaded, THEN_EMPTY),
  EndsWith(38, "out of flux pods", Of(kOutOfFluxPods), OutOfFluxPods, THEN_EMPTY),
}};
// clang-format on

constexpr std::array<Check, kCheckRows2> kTable2 = CompletedTable(kRawTable2);
// Built from the completed table, not the raw one, because only there have the guards left as
// kFromPhrases been worked out. It is computed at compile time and follows any change to the rows.
constexpr CheckDispatch kDispatch2 = BuildDispatch(kTable2);

}  // namespace

// The header's extern declaration gives this constant external linkage, which a const at namespace
// scope would otherwise not have.
const std::array<Check, kCheckRows2> checkTable2 = kTable2;
static const CheckDispatch checkDispatch2 = kDispatch2;
// Holds pointers to the two objects above, so both need static storage. The row count is the
// array's declared size: if rows are removed without lowering kCheckRows2, the array is filled up
// with blank rows that still count.
const CheckTable checkTableOlder = {checkTable2.data(), kCheckRows2, &checkDispatch2};

void Recognise2() { RecogniseWith(checkTableOlder); }
// Must use the same table as Recognise2; with another, it could pass over characters on which that
// pass would have acted.
int QuietRun2(const char* s, int n) { return QuietRunWith(checkTableOlder, s, n); }
