// The save game ("zvSave"): the campaign record, the ship path, the block marks, the harbor slots'
// credit, the script flags, the blessing and the items, with its digest kept in the settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/campaign_state.h"
#include "campaign/items.h"

namespace zv {

struct Game;

constexpr const char* SaveGamePath = "Data\\SaveGame.dat";
constexpr int SaveRecordBytes = 1680;    // the campaign record
constexpr int SaveEndRecordBytes = 20;   // the battle-end values
constexpr std::size_t SaveMaxBytes = 4u << 20;  // far beyond any real save; larger files are refused

// Results of reading and writing a save.
constexpr int SaveOk = 0;
constexpr int SaveMissing = -1;     // no file (nothing loaded, nothing said)
constexpr int SaveUnreadable = -2;  // cannot be read, or larger than SaveMaxBytes
constexpr int SaveBadHeader = -3;   // the first line is not "zvSave,cVer:N"
constexpr int SaveTruncated = -4;   // the file ends before its last section
constexpr int SaveGarbled = -5;     // a line or field that does not read as the format says
constexpr int SaveTrailing = -6;    // bytes after the last section
constexpr int SaveDamaged = -7;     // the digest differs: the file was moved aside as ".damaged"
constexpr int SaveWriteFailed = -8; // a step of the write failed; the previous save stays good

// Everything a save carries, taken from and given back to the game as one value, so that a
// file that fails to read changes nothing.
struct SaveBlockMark {
    char Name[32] = "";
    int Encoded = 0;
    int Unlocked = 0;
    int GrantState = 0;
    int UnlockLevel = 0;
};

struct SaveState {
    int cVer = 0;  // the version the file was written with (read only)
    int Funds = 0;
    int SeaLevel = 0;
    int report[4] = {};  // ships sortied and lost of camp A, met and sunk of camp B
    int ResultLocked = 0;
    int Result = 0;
    int ResultBannerTimer = 0;
    CampaignState campaign;
    std::vector<SaveBlockMark> blocks;  // the block table's rows, in order
    ItemStack bank[WarehouseSize];
    ItemStack carried[CarriedSize];
};

SaveState CaptureSave(const Game& g);
// Gives the values back to the game (the battle's banner image becomes none).
void ApplySave(const SaveState& s, Game& g);

// The file's bytes; `modSave` leaves out the campaign record.
std::string FormatSave(const SaveState& s, bool modSave, int version);
// Reads a file's bytes into `s`; on failure `s` may be half changed (callers read into a copy).
int ParseSave(std::string_view bytes, bool modSave, SaveState& s);

// The temporary file a save is written to before it replaces the old one.
std::string SaveTempPath(std::string_view path);
// Where a save whose digest does not match is moved.
std::string SaveDamagedPath(std::string_view path);

// The three steps of writing the main save, replaceable so that tests can fail each one.
struct SaveWriteSteps {
    std::function<bool(std::string_view path, std::string_view bytes)> writeFile;
    std::function<bool(Game& g)> writeSettings;
    std::function<bool(std::string_view from, std::string_view to)> rename;
};
SaveWriteSteps DefaultSaveWriteSteps();

// Writes the save. The main save goes to a temporary file, then its digest into the settings,
// then the file over the old one: stopped at any step, the last good save still loads with its
// digest check passing. The mod save carries no digest. Nothing is written in editor mode.
int WriteSave(Game& g, std::string_view path, bool modSave, const SaveWriteSteps& steps = DefaultSaveWriteSteps());

// Reads the save into the game without a word to the player. The main save is checked against
// the settings' digest (when there is one); a save stopped between its write steps is completed.
// On a mismatch the file is moved aside to SaveDamagedPath and SaveDamaged returned. For the main
// save the ship at ShipPath is then read into the player's slot and the slot in use worked out.
// `inspect` reads only the file: nothing is moved, renamed or deleted and no ship is read.
struct SaveReadResult {
    int code = SaveOk;
    int digest = 0;  // 1 checked and matching, -1 mismatch, 0 not checked
    int cVer = 0;    // the version the save was written with, once its first line was read
};
SaveReadResult ReadSave(Game& g, std::string_view path, bool modSave, bool inspect = false);

// The start-up's form: ReadSave, and on a mismatch the player is told a new save is started.
int LoadSave(Game& g, std::string_view path, bool modSave);

}  // namespace zv
