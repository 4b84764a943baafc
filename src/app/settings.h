// The player's options kept between runs in "Data\Data.txt": view distance and fog, volumes, name
// plates, kill camera, wakes, animation, block sounds, the remembered account and the save digest.
#pragma once

#include <string>
#include <string_view>

namespace kit {
class CredentialStore;
}

namespace zv {

struct Settings {
    int FogEnabled = 1;
    float FogStart = 0.0f;
    float ViewNear = 1.0f;
    float ViewFar = 10000.0f;
    float FogEnd = 9900.0f;  // always ViewFar - 100
    int BgmVolume = 70;
    int SeVolume = 75;
    int NameType = 0;
    int KillCam = 1;
    int Zizido = 1;
    int Anime = 1;
    int Sfx = 1;
    int SaveId = 0;
    int SavePw = 0;
    char OnlineId[33] = "";
    char OnlinePassword[16] = "";
    char SaveDigest[33] = "";
    unsigned char SaveDigestPresent = 0;
    char ImageFolder[260] = "";
    // The web hosts (none set: the game stays offline) and the administrator's account name.
    char ServerHost[128] = "";
    int ServerPort = 80;
    char IpEchoHost[128] = "";
    int IpEchoPort = 80;
    char AdminName[17] = "";

    // Set when a "pw:" line was read: the next write moves the password into the credential store.
    bool legacyPasswordRead = false;
};

constexpr const char* SettingsPath = "Data\\Data.txt";

// Reads settings from the bytes of a settings file into `s` (which is reset to the defaults first).
void ParseSettings(std::string_view bytes, Settings& s);
// The file's text for `s`, in the order the game always writes it; never holds the password.
std::string FormatSettings(const Settings& s);

// Resets to the defaults, reads "Data\Data.txt" when it exists and fetches a remembered password
// from the credential store (when SavePw is 1 and none came from the file).
void ReadSettings(Settings& s, kit::CredentialStore* store);

enum class WriteResult { Ok, FileFailed, PasswordNotStored };
// Writes "Data\Data.txt" (atomically) and stores or removes the password in the credential store.
// An unwritable file resets the in-memory settings to their defaults.
WriteResult WriteSettings(Settings& s, kit::CredentialStore* store);

struct Game;
// Applies the view settings to the kit: lighting and the default light off, fog by the settings
// (its range the loaded sea's when the sea sets one), the camera's near and far planes, then depth
// test, depth write and back-face culling on; the sky is scaled to the view distance.
void ApplyViewSettings(Game& g);
// Writes the game's settings; when the desktop keeps no password store, the player is told once a run
// that the password is not remembered.
void SaveSettings(Game& g);

}  // namespace zv
