// The game's side of the web service: one call per server script, the form fields it sends, the
// confirmation line it expects and what it changes in the online state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct Game;

constexpr int NetFetchedCode = 10;    // FetchNetScript: newer version, news, or the script came
constexpr int NothingNewerCode = 20;  // FetchNetScript: the version line is not newer than ours

// One room of the server's list (the lines of "Data\Net\ZelRoom.dat").
struct RoomEntry {
    char RoomName[78] = "";
    char MissionName[128] = "";
    std::int8_t PlayerCount = 0;
    std::int8_t PlayerLimit = 0;
    std::uint8_t HostAddress[4] = {};
    std::uint8_t HostLanAddress[4] = {};
    char HostName[34] = "";
    std::int8_t State = 0;
    char SeaDigest[33] = "";
    char BlockListDigest[33] = "";
    char CannonListDigest[33] = "";
    char Version[32] = "";
    char FileName[128] = "";
    char Description[512] = "";
    bool seaFetched = false;     // "Data\Net\<FileName>.dat" came
    bool administrator = false;  // the host is the administrator's account
};

// What the online calls keep for the run.
struct OnlineState {
    char ServerDate[16] = "";  // the update check's date line (yyyymmdd first)
    char RoomName[78] = "";    // the player's room
    int PlayerLimit = 0;
    std::vector<RoomEntry> rooms;
};

OnlineState& Online(Game& g);

// Told whenever an online feature is used while "Data\Data.txt" names no game server.
constexpr const char* NoServerMessage =
    "ゲームサーバーが設定されていません。|Data\\Data.txt に server:ホスト名 を書いて下さい。";

// True when a game server is set. Otherwise false, after telling the player how to set one.
bool RequireServer(Game& g);
bool ServerConfigured(const Game& g);
// "http://host[:port]/name" on the game server.
std::string ServerUrl(const Game& g, std::string_view name);

// The form post of template 1 to the game server (or `host`), answered by `mode`.
int PostForm(Game& g, std::string_view path, std::string_view body, int mode);

// Each returns the transport's code when that is not 0, else 0 when the confirmation line came
// and 1 when it did not.
int CreateAccount(Game& g, std::string_view id, std::string_view password);
int LogIn(Game& g, std::string_view id, std::string_view password);
// 0: the room is registered, or the player chose to sail without the network; 1: the sortie is
// abandoned.
int RegisterRoom(Game& g, std::string_view seaPath);
int DeleteRoom(Game& g);
int UpdateRoom(Game& g, int players, int state);
// 0 the list is read into Online(g).rooms; -2 the server failed; -1 the list cannot be read.
int FetchRoomList(Game& g);
// The room's sea file into "Data\tmp.dat": the transport's code (0 with status 200).
int FetchRoomSea(Game& g, const RoomEntry& room);

// Reads a room list (CP932 lines). As many entries as "RoomName," lines; a "fName," line
// completes an entry and, when its name is a plain file name, asks `fetchSea` for its sea file.
// `admin` is the administrator's account name (16 bytes compared, empty: nobody).
std::vector<RoomEntry> ParseRoomList(std::string_view text, std::string_view admin,
                                     const std::function<bool(const RoomEntry&)>& fetchSea);
// The list line of a completed entry.
void ComposeDescription(RoomEntry& room);

// Fetches a news, update or script text into "Data\tmp1.dat" (CP932). kind 1 plain text as a
// scene, 2 script lines with a version check, 3 script lines. 10 newer version / news / fetched,
// 20 nothing newer, 0 / 1 the marker found or not, -1 / -2 the working files, else the transport's.
int FetchNetScript(Game& g, int mode, std::string_view path, std::string_view marker, int kind, int takeServerDate);
// Rewrites the CP932 answer of a net script (already in the game's encoding) into the lines of
// "Data\tmp1.dat"; `fetchImage` fetches an "@ShowImg" picture into "Data\<name>" (true on success).
// `result` comes in as the transfer's code and leaves as FetchNetScript's.
std::string RewriteNetScript(std::string_view text, int kind, int takeServerDate, int& result, char (&serverDate)[16],
                             const std::function<bool(const std::string&)>& fetchImage);

// The board uploads (multipart, staged in "Data\tmp1.dat"): the transport's code; -1 "Data\tmp.dat"
// (or the image) cannot be read, -2 "Data\tmp1.dat" cannot be made, -3 it cannot be read back.
int UploadBoardRequest(Game& g, std::string_view name, std::string_view title, std::string_view data);
int UploadImagePost(Game& g, std::string_view imagePath);

// Asks the IP echo (then the game server) for the address the world sees: OwnAddress. 200 when
// it came through the echo or the fallback, 0 when the fallback had no answer, another status
// when the start-up should skip its other network steps.
int DiscoverGlobalIp(Game& g);
// Reads the echo's answer (CP932 lines) for the address line; false (and 0.0.0.0) when none.
bool ReadEchoAddress(std::string_view text, std::uint8_t out[4]);

}  // namespace zv
