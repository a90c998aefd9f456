/*
 * Turns a phrase id into the text that goes to the player. PhraseText searches the older release's
 * table first when galaxy.options.older is set, then the table here. Many rows are printf-style
 * formats, so the number, order and types of a row's conversions form a contract with each call
 * that sends it, and the two must change together. ScanPlanet, SectorScan and RangeScan pass one
 * SectorNumber value in older mode where they otherwise pass two coordinates, so SAY_SCAN_PLANET,
 * SAY_SECTOR_SCAN_HEADER and SAY_RANGE_SCAN_HEADER need matching rows of their own in the older
 * table.
 */
#include "host/phrases.h"

#include "host/sim.h"

// Where a text is the game's exact wording (the players' programs read
// it), every character counts: dots, spaces, the odd spelling included.
const PhraseRow kPhraseTable[] = {
    {SAY_BANNER,
     "\r\n=============================================\r\n"
     "    V A N T A R I O N   -   node %d\r\n"
     "    space combat for the dial-up fleet\r\n"
     "=============================================\r\n"},
    {SAY_ASK_NAME, "\r\nEnter your commander name: "},
    {SAY_ID_LINE, "\r\nID:%s, fleet roster %03d, node %d\r\n"},
    {SAY_MENU,
     "\r\n   Vantarion Menu\r\n"
     "   [E] Enter the galaxy    [I] Instructions\r\n"
     "   [Q] Quit\r\n"},
    {SAY_MENU_CHOICE, "   Your choice: "},
    {SAY_WELCOME_ABOARD, "\r\nWelcome aboard Commander %s, the conn is yours.\r\n"},
    {SAY_WELCOME_BACK, "\r\nWelcome back Commander %s, the conn is yours.\r\n"},
    {SAY_BOARDING_STORY,
     "The %s waits at the dock, her reactor humming.\r\n"
     "The quartermaster salutes and the airlock seals behind you.\r\n"},
    {SAY_GOODBYE, "\r\nClear skies, Commander. Returning you to the board.\r\n"},
    {SAY_LEAVING_GAME, "\r\nYou hand over the conn and leave the ship.\r\n"},
    {SAY_INSTRUCTIONS,
     "\r\nFly with war/imp/rot, scan with sca, fight with pha, tor, mis, min.\r\n"
     "Type HELP aboard for the whole list.\r\n"},
    {SAY_VERSION_QUERY, "\r\n< {*}%s >\r\n"},

    {SAY_ENTERING_HYPERSPACE, "***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n"},
    {SAY_WARP_REPORT, "***\r\nHelm reports WARP %d\r\n"},
    {SAY_LEAVING_HYPERSPACE, "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n"},
    {SAY_LEAVING_HYPERSPACE_FORCED, "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n"},
    {SAY_DEAD_STOP, "***\r\nHelm reports we are at a dead stop, Sir!\r\n"},
    {SAY_ENGINES_FIRING, "\r\nHelm Reports Engines Firing - Ship coming to impulse %d, Sir.\r\n"},
    {SAY_SPEED_NOW, "***\r\nHelm reports speed is now warp %d point %d, Sir!\r\n"},
    {SAY_HEADING_NOW, "***\r\nHelm reports we are now heading %d degrees, Sir.\r\n"},
    {SAY_LEAVING_ORBIT, "Leaving orbit Sir!\r\n"},
    {SAY_IMPULSE_IN_HYPERSPACE, "Sorry Sir! Impulse drives would be useless in Hyperspace!\r\n"},
    {SAY_WARP_TOO_HIGH, "The engines will not take more than warp %d, Sir.\r\n"},
    {SAY_HELM_UNDER_REPAIR, "The dock crew has the engines opened up, Sir. Not yet.\r\n"},
    {SAY_SECTOR_CHANGE, "***\r\nHelm reports leaving Sector %ld %ld and entering Sector %ld %ld\r\n"},
    {SAY_PERIMETER,
     "***\r\nWARNING! Navagation beyond the Galactic Perimeter is not permitted. Engines\r\n"
     "have been shut down, Sir!\r\n"},
    {SAY_ENERGY_CLOUD,
     "Our ship has entered a strange energy cloud Sir!\r\n\r\n"
     "Navigation systems are acting erratically.\r\n"},
    {SAY_WORMHOLE, "***\r\n\r\n\r\nWARNING! WARNING! WARNING!\r\nWe are being pulled into Wormhole %.4s\r\n"},
    {SAY_GRAVITY_ENTER, "***\r\nEntering gravity pull of planet %c\r\n"},
    {SAY_GRAVITY_IN, "***\r\nIn gravity pull of planet %c\r\n"},
    {SAY_ESCAPE_HORIZON, "***\r\nHelm reports we are dangerously close\r\nto the escape horizon of planet %c\r\n"},
    {SAY_GRAVITY_DAMAGE, "***\r\nThe hull groans under the tides of planet %c, Sir! Hull at %d percent.\r\n"},
    {SAY_ORBIT_NOW, "\r\nWe are now in stationary orbit around planet %c\r\n"},
    {SAY_ORBIT_ALREADY, "We are already in orbit, Sir!\r\n"},
    {SAY_ORBIT_HYPERSPACE, "We cannot obtain an orbit from hyperspace Sir!\r\n"},
    {SAY_ORBIT_OUT_OF_RANGE, "Planet %c is not within orbital range, Sir.\r\n"},
    {SAY_REPAIRS_BEGIN,
     "***\r\nStarbase %s has us in the dock, Sir.\r\n"
     "They are commencing the maintenance and repairs and should be\r\n"
     "completed in %d centocks.\r\n"},
    {SAY_REPAIRS_DONE, "***\r\nRepairs and general maintenance have been completed Sir!\r\n"},
    {SAY_FLUX_ENGINES_DOWN, "***\r\nNeutron Flux levels are too low. Engines shut down!\r\n"},

    {SAY_SHIELDS_ENERGIZING, "Shields energizing, Sir!\r\n"},
    {SAY_SHIELDS_CHARGED, "***\r\nShields are now fully charged, Sir!\r\n"},
    {SAY_SHIELDS_AT, "***\r\nShields are at %d percent, Sir.\r\n"},
    {SAY_SHIELDS_NOW_DOWN, "Shields are now down, Sir!\r\n"},
    {SAY_SHIELDS_SHUT_DOWN, "***\r\nShields shut down, Sir.\r\n"},
    {SAY_SHIELDS_GONE, "***\r\nThe shields are no longer functioning, Sir!!\r\n"},
    {SAY_SHIELDS_BEING_REPAIRED, "Damage Control is repairing the shields, Sir!\r\n"},
    {SAY_SHIELDS_HIT_DAMAGED, "The last hit damaged the shields Sir!! Damage Control notified.\r\n"},
    {SAY_SHIELDS_REPAIRED, "Damage Control reports the shields have been repaired, Sir.\r\n"},
    {SAY_SHIELDS_NONE, "We don't have any shields on this tub, Sir!\r\n"},
    {SAY_SHIELDS_NO_POWER_DROP, "***\r\nShields have come down due to lack of power, Sir!!!\r\n"},
    {SAY_SHIELDS_NO_POWER_DROP_TYPO, "***\r\nShields have come done due to lack of power, Sir!!!\r\n"},
    {SAY_SHIELDS_NO_POWER_RAISE, "We don't have enough power to raise the shields, Sir!\r\n"},
    {SAY_SHIELDS_HYPERSPACE, "Shields are not functional in Hyper space, Sir!\r\n"},

    {SAY_CLOAK_ACTIVATING, "Cloaking device is now activating, Sir!\r\n"},
    {SAY_CLOAK_INVISIBLE, "We are now completely invisible, Sir!\r\n"},
    {SAY_CLOAK_ACTIVE, "***\r\nCloaking device is now active, Sir!\r\n"},
    {SAY_CLOAK_NOW_OFF, "***\r\nCloaking device is now off, Sir!\r\n"},
    {SAY_CLOAK_ALREADY_OFF, "***\r\nCloaking off, Sir.\r\n"},
    {SAY_CLOAK_BLOCKS, "We cannot do that while the cloaking device is on, Sir!\r\n"},
    {SAY_CLOAK_DAMAGED, "The Cloaking device is damaged and not functional Sir!\r\n"},
    {SAY_CLOAK_HIT_ON, "***\r\nDamage Control reports that the Cloaking Device\r\nwas knocked out by the last hit, Sir!\r\n"},
    {SAY_CLOAK_HIT_OFF, "***\r\nThe cloaking system appears to be damaged, Sir!!\r\n"},
    {SAY_CLOAK_REPAIRED, "***\r\nDamage Control has the cloaking system working again, Sir.\r\n"},
    {SAY_CLOAK_NONE, "HAHA! A cloaking system on this tub? Sorry Sir!\r\n"},
    {SAY_CLOAK_NO_POWER_DROP, "***\r\nCloaking device has shut down due to lack of power, Sir!!!\r\n"},
    {SAY_CLOAK_NO_POWER_RAISE, "We don't have enough power for cloaking, Sir!\r\n"},
    {SAY_CLOAK_HYPERSPACE, "We cannot operate the Cloaking device in hyperspace Sir!\r\n"},

    {SAY_FLUX_POD_LOADED, "***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r\n"},
    {SAY_FLUX_POD_NONE,
     "\r\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r\n"},
    {SAY_NO_POWER_TO_FIRE, "\r\nThere is insufficient power to fire, Sir!\r\n"},
    {SAY_NO_PHASER_POWER, "\r\nThere is insufficient phaser power to fire sir!\r\n"},
    {SAY_NO_FLUX_TO_FIRE, "There is insufficient power in the Neutron Flux to fire, Sir!\r\n"},

    {SAY_PHASERS_FIRED, "\r\nPhasers fired at bearing %d, spread %d, Sir!\r\n"},
    {SAY_HYPER_PHASER_FIRED, "\r\nHyper-Phaser fired at bearing %d, Sir!\r\n"},
    {SAY_SHIELDS_UP_NO_FIRE, "Sorry Sir, we cannot fire with the shields up.\r\n"},
    {SAY_PHASER_HIT, "Phaser hit on The %s at %ld, Sir!\r\n"},
    {SAY_PHASER_MISS, "The beam found nothing but vacuum, Sir.\r\n"},
    {SAY_TORPEDO_FIRED, "\r\nTorpedoes fired sir!\r\n"},
    {SAY_TORPEDO_HYPERSPACE, "That would simply waste a torpedo in hyperspace Sir!\r\n"},
    {SAY_TORPEDO_HIT, "***\r\nTorpedo impact on The %s, Sir!\r\n"},
    {SAY_TORPEDO_MISS, "***\r\nOur torpedo has lost its target, Sir.\r\n"},
    {SAY_TORPEDOES_OUT, "The torpedo racks are empty, Sir!\r\n"},
    {SAY_MISSILE_FIRED, "\r\nMissile fired sir!\r\n"},
    {SAY_MISSILE_HIT, "***\r\nMissile impact on The %s, Sir!\r\n"},
    {SAY_MISSILE_MISS, "***\r\nOur missile has lost its target, Sir.\r\n"},
    {SAY_MISSILES_OUT, "We have no missiles left, Sir!\r\n"},
    {SAY_MISSILE_LOADING, "A missile takes a loading of 1 to 50000, Sir.\r\n"},
    {SAY_MINE_LAID, "Mine laid, Sir. It goes off in %d centocks.\r\n"},
    {SAY_MINE_DELAY, "The mine fuse runs from 1 to 50 centocks, Sir.\r\n"},
    {SAY_MINES_OUT, "We have no mines left, Sir!\r\n"},
    {SAY_MINE_EXPLODES, "***\r\nA mine explodes in Sector %ld %ld!\r\n"},
    {SAY_DECOY_LAUNCHED, "Decoy launched, Sir.\r\n"},
    {SAY_DECOY_HYPERSPACE, "We would simply waste the decoy while in hyperspace Sir!\r\n"},
    {SAY_DECOYS_OUT, "We are out of decoys, Sir!\r\n"},
    {SAY_DECOY_TAKES_TORPEDO, "***\r\nA torpedo went for our decoy, Sir!\r\n"},
    {SAY_JAMMER_ON, "Jammer on, Sir. Enemy fire control is blinded.\r\n"},
    {SAY_ZIPPER, "Zipper away, Sir. It swept %d mines from the sector.\r\n"},
    {SAY_WEAPONS_HYPERSPACE, "Weapons cannot be used in hyperspace, Sir!\r\n"},
    {SAY_LOCK_SET, "***\r\nFire Control locked on The %s, Sir!\r\n"},
    {SAY_LOCK_REMOVED, "***\r\nFire control Lock removed!\r\n"},
    {SAY_LOCK_NONE, "***\r\nFire Control has no lock set.\r\n"},
    {SAY_NO_SUCH_SHIP, "There is no ship %c within sensor range, Sir.\r\n"},
    {SAY_UNDER_FIRE, "***\r\nWe are under phaser fire from The %s, Sir!\r\n"},
    {SAY_HIT_BY_TORPEDO, "***\r\nA torpedo from The %s has hit us, Sir!\r\n"},
    {SAY_HIT_BY_MISSILE, "***\r\nA missile from The %s has hit us, Sir!\r\n"},
    {SAY_HULL_DAMAGE, "***\r\nHull damage, Sir! Hull integrity at %d percent.\r\n"},
    {SAY_SHIP_DESTROYED, "***\r\nThe %s has been destroyed, Sir!\r\n"},
    {SAY_WE_ARE_DESTROYED, "***\r\nAbandon ship! The %s is breaking up!\r\n"},
    {SAY_TARGET_DESTROYED, "***\r\nThe %s has been destroyed, Sir!\r\n"},

    {SAY_SCAN_SHIP,
     "\r\nScanning The %s\r\n"
     "Commander........ %s\r\n"
     "Sector........... %ld %ld\r\n"
     "Distance......... %ld\r\n"
     "Bearing: %d Heading: %d\r\n"
     "Speed............ %s\r\n"
     "Shields.......... %s\r\n"},
    {SAY_SCAN_PLANET,
     "\r\nPlanet %c, %s\r\n"
     "Sector........... %ld %ld\r\n"
     "Distance......... %ld\r\n"
     "Bearing: %d degrees\r\n"
     "Gravity well..... %d\r\n"
     "%s"},
    {SAY_PLANET_UNKNOWN, "There is no planet %c in our charts, Sir.\r\n"},
    {SAY_PLANET_OUT_OF_RANGE, "Planet %c is beyond sensor range, Sir.\r\n"},
    {SAY_SECTOR_SCAN_HEADER, "\r\n   Sector Scan mag:1x (s:%ld %ld)\r\n"},
    {SAY_RANGE_SCAN_HEADER, "\r\n   Range Scan Dist:%d (s:%ld %ld)\r\n"},
    // The top line carries the column headings, so it never reads as
    // the closing line.
    {SAY_SCAN_TOP_LINE, "   +------------------------------+  Shp Distance Bearing Heading Speed\r\n"},
    {SAY_SCAN_CLOSING_LINE, "   +------------------------------+\r\n"},
    {SAY_LONG_RANGE_HEADER, "\r\nLong Range Scan around Sector %ld %ld\r\n"},
    {SAY_SCAN_BAD_RANGE, "Range scans reach 1 to 9 sectors, Sir.\r\n"},
    {SAY_SCAN_WHAT, "Scan what, Sir? sh, pl, ra, se or lo.\r\n"},

    {SAY_REPORT_RULE, "--------------------------------------\r\n"},
    {SAY_REPORT_SHIP_LINE, "Commander %s: The %s\r\n"},
    {SAY_NAV_TITLE, "\r\nNavigational Report\r\n"},
    {SAY_NAV_NAVIGATING, "Navigating SS# %ld %ld\r\n"},
    {SAY_NAV_ORBITING, "Orbiting Planet........  %c   SS# %ld  %ld\r\n"},
    {SAY_NAV_HYPERSPACE, "Nav Hyperspace (SS# %ld %ld)\r\n"},
    {SAY_NAV_SPEED, "Speed..................Warp %s\r\n"},
    {SAY_NAV_HEADING, "Galactic Heading.......  %d\r\n"},
    {SAY_NAV_POSITION, "Sector Position........  %d %d\r\n"},
    {SAY_SYS_TITLE, "\r\nSystems Report\r\n"},
    {SAY_SYS_FLUX, "Neutron Flux............ %d\r\n"},
    {SAY_SYS_PODS, "Flux Pods............... %d\r\n"},
    {SAY_SYS_SHIELDS_UP, "Shields (Mark-IV)...... UP\r\n"},
    {SAY_SYS_SHIELDS_DOWN, "Shields (Mark-IV)...... DOWN\r\n"},
    {SAY_SYS_SHIELDS_OUT, "   Shields out\r\n"},
    {SAY_SYS_SHIELD_LEVEL, "Shield Strength......... %d%%\r\n"},
    {SAY_SYS_CLOAK_ON, "Cloak..................ON\r\n"},
    {SAY_SYS_CLOAK_OFF, "Cloak.................. OFF\r\n"},
    {SAY_SYS_CLOAK_OUT, "   Cloaking system out\r\n"},
    {SAY_SYS_PHASERS, "Phaser Banks............ %d%%\r\n"},
    {SAY_SYS_HULL, "Hull Integrity.......... %d%%\r\n"},
    {SAY_SYS_HEADING, "Heading.................... %d\r\n"},
    {SAY_INV_TITLE, "\r\nInventory Report\r\n"},
    {SAY_INV_LINE, "%-24s %d\r\n"},
    {SAY_ACC_TITLE, "\r\nAccounting Division report\r\n"},
    {SAY_ACC_LINE, "%-24s %ld\r\n"},
    {SAY_REPORT_WHAT, "Which report, Sir? acc, inv, nav or sys.\r\n"},
    {SAY_NEW_NAME, "\r\nYour ship is now named The %s.\r\n"},

    {SAY_FREQ_SET, "Channel %c is now on frequency %s, Sir.\r\n"},
    {SAY_FREQ_WHAT, "Set which channel, Sir? freq A..C and a frequency.\r\n"},
    {SAY_RADIO_SENT, "Message sent on channel %c, Sir.\r\n"},
    {SAY_RADIO_NOBODY, "Nobody seems to be listening on channel %c, Sir.\r\n"},
    {SAY_RADIO_LINE, "\r\n< %s >\r\n"},
    {SAY_SEND_WHAT, "Send on which channel, Sir? send A..C and the message.\r\n"},

    {SAY_PROMPT, "> "},
    {SAY_UNKNOWN_COMMAND, "I do not understand that order, Sir. Type HELP for the list.\r\n"},
    {SAY_HELP,
     "\r\nHelm:    war N T, imp P T, rot T    (T: the turn in degrees)\r\n"
     "Scans:   sca sh X or @, sca pl N, sca ra 1..9, sca se, sca lo\r\n"
     "Defence: shi up/down, clo on/off, flu, jam, zip, dec\r\n"
     "Attack:  lock X, pha B S, pha B, tor @, mis @ N, min D\r\n"
     "Other:   orb N, rep acc/inv/nav/sys, freq A..C F, send A..C text, nam NAME, quit\r\n"},
};

// The compiler derives the count from the table, so adding or removing a row needs no edit here.
// The division only works where the array's full type is known, which is why it stands below the
// table and in the same file: on a pointer, sizeof would give the pointer's size instead. If a row
// took 16 bytes and the table 1600, the result would be 100. The cast to int matches the loop
// counter in PhraseText and avoids a signed and unsigned comparison there.
const int kPhraseRows = (int)(sizeof kPhraseTable / sizeof kPhraseTable[0]);

// Finds the row by comparing ids one after another, not by using the id as an index. Rows may
// therefore stand in whatever order reads best and need not follow the order of the enumeration.
// The first match wins, so a second row with the same id in one table would never be reached. The
// result points at the table's own text and is neither a copy nor a formatted message: callers
// must not free it or write to it. Each call repeats the search, with a cost that grows with the
// number of rows.
const char* PhraseText(PhraseId id) {
  // The older table works as an overlay. If it has a row for the id, that text is returned at
  // once; if not, the loop runs out and control falls through to the common table. It therefore
  // needs rows only for phrases whose wording or arguments differ. The if governs just the outer
  // for and the return inside it, so the second search below runs in both modes. The option is
  // read afresh on each call and nothing is cached, so a change to it takes effect with the next
  // lookup.
  if (galaxy.options.older)
    for (int i = 0; i < kOlderPhraseRows; i++)
      if (kOlderPhraseTable[i].id == id) return kOlderPhraseTable[i].text;
  // Reached when the older option is off, or when it is on and its table had no row for this id.
  // SAY_BANNER matches at i = 0 and returns after one comparison, while SAY_HELP, the last row, is
  // found only after passing the whole table. The text leaves here with its conversions still in
  // it: SAY_SYS_HULL ends in "%d%%", which formatting with 75 turns into "75%". ScanTable hands
  // its two frame lines to Raw without any arguments, so those rows must stay plain text with no
  // conversions.
  for (int i = 0; i < kPhraseRows; i++)
    if (kPhraseTable[i].id == id) return kPhraseTable[i].text;
  // An id with no row in the tables searched yields an empty string, not a null pointer. Callers
  // rely on that: they use the result directly as text, without testing it, and building a
  // std::string from a null pointer would be undefined behaviour. Nothing is logged or raised at
  // this point, so a new PhraseId needs its row added along with it; otherwise the only sign is
  // that the message has no words.
  return "";
}
