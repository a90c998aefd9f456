/*
 * Keeps the older edition's galaxy settings and sound switch in a fixed 84-byte record on disk.
 * Encoding and decoding work directly on the globals galaxy and settings, so saving writes
 * whatever these hold at that moment. Loading either decodes an existing record and then replaces
 * unacceptable values in memory, or sets the defaults and creates the file; both ways end by
 * deriving the target from the last ship letter.
 */
#include "older/galaxy_config.h"

#include <cerrno>
#include <cstring>

#include "older/galaxy.h"
#include "older/navigation2.h"
#include "platform/files.h"
#include "state/settings.h"

const char kGalaxyFileName[] = "vtrx2.cfg";

// Byte offsets in the record. The sector numbers take two bytes each, so highest fills 75-76,
// lowest 78-79 and neutral 80-81. The order differs from that of GalaxySettings, which is why the
// struct is not copied whole.
constexpr int kHighestAt = 75, kLastShipAt = 77, kLowestAt = 78, kNeutralAt = 80;
constexpr int kSoundAt = 82, kWrapAt = 83;
static_assert(kWrapAt + 1 == kGalaxyRecordSize);
static_assert(kGalaxyReservedSize == kHighestAt);

// Low byte first whatever the machine's own order: 499 is 0x01F3 and is stored as F3 01.
static void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

static uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// record must hold kGalaxyRecordSize bytes; all of them are written.
void EncodeGalaxyRecord(uint8_t* record) {
  std::memcpy(record, galaxy.reserved, kGalaxyReservedSize);
  Put16(record + kHighestAt, galaxy.highestSector);
  record[kLastShipAt] = static_cast<uint8_t>(galaxy.lastShipLetter);
  Put16(record + kLowestAt, galaxy.lowestSector);
  Put16(record + kNeutralAt, galaxy.neutralZone);
  record[kSoundAt] = settings.soundEnabled;
  record[kWrapAt] = galaxy.galaxyWraps;
}

// Takes every value as it stands; LoadGalaxyConfig has GalaxyKeepInRange check them afterwards.
void DecodeGalaxyRecord(const uint8_t* record) {
  std::memcpy(galaxy.reserved, record, kGalaxyReservedSize);
  galaxy.highestSector = Get16(record + kHighestAt);
  galaxy.lastShipLetter = static_cast<char>(record[kLastShipAt]);
  galaxy.lowestSector = Get16(record + kLowestAt);
  galaxy.neutralZone = Get16(record + kNeutralAt);
  settings.soundEnabled = record[kSoundAt];
  galaxy.galaxyWraps = record[kWrapAt];
}

// What the galaxy dialog can make of each value; anything else read from
// a file gets the default in memory, and the file keeps its bytes until
// the dialog saves. The sound and wrap bytes take any value: the start
// screen lists neither for a byte other than 0 or 1, and only 1 wraps.
struct CheckedGalaxyValue {
  bool (*accepted)(const GalaxySettings& g);
  void (*reset)(GalaxySettings* g, const GalaxySettings& defaults);
};

static bool SectorNumberAccepted(uint16_t v) { return v <= 32767; }

// Each value is judged and reset on its own: a file with lowest 200 and highest 40000 keeps 200
// and gets the default 499.
static const CheckedGalaxyValue kCheckedGalaxyValues[] = {
    {[](const GalaxySettings& g) { return SectorNumberAccepted(g.lowestSector); },
     [](GalaxySettings* g, const GalaxySettings& d) { g->lowestSector = d.lowestSector; }},
    {[](const GalaxySettings& g) { return SectorNumberAccepted(g.highestSector); },
     [](GalaxySettings* g, const GalaxySettings& d) { g->highestSector = d.highestSector; }},
    {[](const GalaxySettings& g) {
       return (g.lastShipLetter >= 'A' && g.lastShipLetter <= 'Z') || g.lastShipLetter == '*';
     },
     [](GalaxySettings* g, const GalaxySettings& d) { g->lastShipLetter = d.lastShipLetter; }},
};

// GalaxyDefaults can only fill the global, so the current settings are set aside and put back.
// GalaxyKeepInRange may be working on that same global, so they must be back before it checks
// anything.
static GalaxySettings DefaultGalaxy() {
  const GalaxySettings held = galaxy;
  GalaxyDefaults();
  const GalaxySettings defaults = galaxy;
  galaxy = held;
  return defaults;
}

void GalaxyKeepInRange(GalaxySettings* g) {
  const GalaxySettings defaults = DefaultGalaxy();
  for (const CheckedGalaxyValue& c : kCheckedGalaxyValues)
    if (!c.accepted(*g)) c.reset(g, defaults);
}

bool SaveGalaxyConfig(int* err) {
  uint8_t record[kGalaxyRecordSize];
  EncodeGalaxyRecord(record);
  return FileWriteRecord(kGalaxyFileName, record, kGalaxyRecordSize, err) == FILE_OK;
}

void LoadGalaxyConfig() {
  uint8_t record[kGalaxyRecordSize];
  int err = 0;
  FileResult r = FileReadRecord(kGalaxyFileName, record, kGalaxyRecordSize, &err);
  // A file that is there but cannot be read is not replaced by defaults.
  if (r == FILE_MISSING && err != ENOENT) IoErrorHalt(kGalaxyFileName, err);
  // Only ENOENT gets this far, so a new file is never written over one that could not be opened.
  if (r == FILE_MISSING) {
    GalaxyDefaults();
    settings.soundEnabled = 1;
    if (!SaveGalaxyConfig(&err)) IoErrorHalt(kGalaxyFileName, err);
  } else if (r != FILE_OK) {
    IoErrorHalt(kGalaxyFileName, err);
  } else {
    DecodeGalaxyRecord(record);
    GalaxyKeepInRange(&galaxy);
  }
  // Comes last because the last ship letter may just have been read, reset or defaulted.
  TargetFromLastShip();
}
