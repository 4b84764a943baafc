// Accounts and the room registry: the form posts to the game server's scripts.
#include "online/server_api.h"

#include <cstdio>

#include "app/dialog.h"
#include "app/game.h"
#include "online/http.h"
#include "online/web_text.h"
#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr std::size_t kSeaFileLimit = 16u << 20;

std::string Dotted(const std::uint8_t a[4]) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    return text;
}

// The capacity counts encoded characters and the terminator. A kanji usually becomes three UTF-8
// bytes and so nine characters, which means 128 has room for 14 of them.
std::string Encoded(std::string_view cp932, std::size_t capacity) { return PercentEncode(ToUtf8(cp932), capacity); }

// A transport failure is passed on as it is; only after a 0 is the saved answer searched, giving 0
// for the marker found, 1 for not found and -1 when the answer file cannot be opened.
int Confirmed(int transport, std::string_view marker) {
    return transport != 0 ? transport : FindResponseLine(marker);
}

// The account calls share their body.
int AccountPost(Game& g, const char* script, const char* marker, std::string_view id, std::string_view password) {
    // Asked here and not left to PostForm, which returns the same code without telling the player
    // anything.
    if (!RequireServer(g)) return HttpNoAddressAccepted;
    const std::string pwUtf8 = ToUtf8(password);
    // The digest is taken over the UTF-8 form of the password, so the same characters typed in
    // CP932 must be converted first to give the same value. Its hex digits need no
    // percent-encoding.
    const std::string body = "name=" + Encoded(id, 128) + "&pw=" + util::Md5Hex(pwUtf8.data(), pwUtf8.size()) +
                             "&lip=" + Dotted(g.run.LocalAddress);
    return Confirmed(PostForm(g, script, body, BodyOnly), marker);
}

}  // namespace

// The state is made on first use and kept in the game, so later calls return the same object.
OnlineState& Online(Game& g) {
    if (!g.online) g.online = std::make_shared<OnlineState>();
    return *g.online;
}

bool ServerConfigured(const Game& g) { return g.settings.ServerHost[0] != '\0'; }

bool RequireServer(Game& g) {
    if (ServerConfigured(g)) return true;
    ShowMessage(g, NoServerMessage);
    return false;
}

std::string ServerUrl(const Game& g, std::string_view name) {
    std::string url = "http://";
    url += g.settings.ServerHost;
    // Port 80 is the default for http and is left out; port 8080 would add ":8080" after the host.
    if (g.settings.ServerPort != 80) url += ":" + std::to_string(g.settings.ServerPort);
    url += "/";
    url += name;
    return url;
}

int PostForm(Game& g, std::string_view path, std::string_view body, int mode) {
    if (!g.http || !ServerConfigured(g)) return HttpNoAddressAccepted;
    const std::string request = FormPostRequest(g.settings.ServerHost, path, body);
    return g.http->SendHttpRequest(g.settings.ServerHost, g.settings.ServerPort, request, mode);
}

// Only the login flag changes on success. Unlike LogIn, this does not store the id and password in
// the settings.
int CreateAccount(Game& g, std::string_view id, std::string_view password) {
    const int r = AccountPost(g, "useradd.php", "UserAdd OK", id, password);
    if (r == 0) g.run.LoggedIn = 1;
    return r;
}

int LogIn(Game& g, std::string_view id, std::string_view password) {
    const std::string keepId(id), keepPassword(password);  // the views may point into the settings
    const int r = AccountPost(g, "userupdeat1.php", "UserUpdeat1 OK", keepId, keepPassword);
    if (r != 0) return r;
    // Reached only after the server's confirmation, so a refused or failed login leaves the stored
    // id and password as they were.
    g.run.LoggedIn = 1;
    util::CopyText(g.settings.OnlineId, keepId);
    util::CopyText(g.settings.OnlinePassword, keepPassword);
    SaveSettings(g);
    return 0;
}

// Two outcomes return 0: a confirmed registration, which sets RoomRegistered, and a Yes to sailing
// without the network, which leaves that flag untouched. A caller that needs to know which one
// happened has to look at the flag.
int RegisterRoom(Game& g, std::string_view seaPath) {
    OnlineState& o = Online(g);
    int r = HttpNoAddressAccepted;
    const bool server = ServerConfigured(g);
    if (server) {
        std::string sea;
        // An unreadable sea file does not stop the registration; its text is sent empty.
        if (!util::ReadWholeFile(seaPath, sea, kSeaFileLimit)) sea.clear();
        const std::string seaUtf8 = ToUtf8(sea);
        char body[64];
        // Only the numeric fields go through this buffer. Even with the widest int as the limit
        // they take 30 characters, well within 64.
        std::snprintf(body, sizeof body, "&pnum=%d&plnum=%d&lip=", 1, o.PlayerLimit);
        // Percent-encoding turns a byte into at most three characters, so three times the size
        // plus the terminator lets the whole sea text through. The names have fixed limits and are
        // cut there.
        const std::string request = "rname=" + Encoded(o.RoomName, 256) + "&mname=" + Encoded(g.run.MissionName, 256) +
                                    body + Dotted(g.run.LocalAddress) + "&cname=" + Encoded(g.settings.OnlineId, 128) +
                                    "&md5_sea=" + util::FileDigestHex(seaPath) + "&md5_BL=" + g.run.BlockListDigest +
                                    "&md5_CL=" + g.run.CannonListDigest + "&fdata=" +
                                    PercentEncode(seaUtf8, seaUtf8.size() * 3 + 1);
        r = Confirmed(PostForm(g, "zelroomadd.php", request, BodyOnly), "zelRoomAdd OK");
        if (r == 0) {
            g.run.RoomRegistered = 1;
            return 0;
        }
    }
    const char* question =
        server ? "通信失敗|再度作成して下さい。|通信機能を使用しないで|開始しますか？|ネットユーザーがNPCに置換わります。"
               : "ゲームサーバーが設定されていません。|Data\\Data.txt に server:ホスト名 を書いて下さい。|"
                 "通信機能を使用しないで開始しますか？|ネットユーザーがNPCに置換わります。";
    if (ShowMessage(g, question, DialogYesNo) == AnswerYes) return 0;
    g.kit.ShowCursor(g.cursorVisible);
    return 1;
}

int DeleteRoom(Game& g) {
    // Called on the way out as well: without a server there is no room to take back and nothing to say.
    if (!ServerConfigured(g)) return HttpNoAddressAccepted;
    // The request carries no room number: the room is named by its own name, the mission and the
    // host's id, so these must still hold the values it was registered with.
    const std::string body = "rname=" + Encoded(Online(g).RoomName, 128) + "&mname=" + Encoded(g.run.MissionName, 128) +
                             "&cname=" + Encoded(g.settings.OnlineId, 32);
    const int r = Confirmed(PostForm(g, "zelroomdel.php", body, BodyOnly), "zelRoomDel OK");
    // The flag is cleared only on confirmation, so after a failed call the room still counts as
    // registered.
    if (r == 0) g.run.RoomRegistered = 0;
    return r;
}

int UpdateRoom(Game& g, int players, int state) {
    if (!ServerConfigured(g)) return HttpNoAddressAccepted;
    const std::string body = "rname=" + Encoded(Online(g).RoomName, 512) + "&mname=" + Encoded(g.run.MissionName, 512) +
                             "&cname=" + Encoded(g.settings.OnlineId, 256) + "&pnum=" + std::to_string(players) +
                             "&state=" + std::to_string(state);
    return Confirmed(PostForm(g, "zelroomup1.php", body, BodyOnly), "zelRoomUp1 OK");
}

namespace {

// Stages the request in "Data\tmp1.dat" and sends what is read back.
int SendStaged(Game& g, const std::string& request) {
    // The file is closed before it is read back so that buffered bytes reach it. The size check
    // catches a short write, which gives -3 like a failed read. The connection is tested last, so
    // the staged file is written even when there is none.
    std::FILE* f = util::OpenFile(UploadPath, "wb");
    if (!f) return -2;
    const bool written = std::fwrite(request.data(), 1, request.size(), f) == request.size();
    std::fclose(f);
    std::string staged;
    if (!written || !util::ReadWholeFile(UploadPath, staged)) return -3;
    if (!g.http) return HttpNoAddressAccepted;
    return g.http->SendHttpRequest(g.settings.ServerHost, g.settings.ServerPort, staged, BodyOnly);
}

}  // namespace

int UploadBoardRequest(Game& g, std::string_view name, std::string_view title, std::string_view data) {
    if (!RequireServer(g)) return HttpNoAddressAccepted;
    std::string file;
    // The file part comes from the same file that receives the server's answers. The caller must
    // leave its content there with no transfer in between, and it is taken into memory before the
    // send replaces it.
    if (!util::ReadWholeFile(ResponsePath, file)) return -1;
    return SendStaged(g, BoardUploadRequest(g.settings.ServerHost, ToUtf8(name), ToUtf8(title), ToUtf8(data), file));
}

int UploadImagePost(Game& g, std::string_view imagePath) {
    if (!RequireServer(g)) return HttpNoAddressAccepted;
    std::string image, file;
    if (!util::ReadWholeFile(imagePath, image) || !util::ReadWholeFile(ResponsePath, file)) return -1;
    // Nothing reads the image post's text fields back: they go empty.
    return SendStaged(g, ImageUploadRequest(g.settings.ServerHost, image, "", "", "", file));
}

int FetchRoomSea(Game& g, const RoomEntry& room) {
    // Checked here as well as in ParseRoomList, since this can be called with any entry and the
    // name becomes part of the request path.
    if (!IsPlainFileName(room.FileName)) return HttpNoAddressAccepted;
    const std::string path = std::string("/zelRoom/") + room.FileName + ".dat";
    return PostForm(g, path, "", SizedByContentLength);
}

int FetchRoomList(Game& g) {
    if (!RequireServer(g)) return -2;
    // The folder has to exist before ClearFolder, which gives up on a missing one. Clearing
    // removes the sea files of an earlier list, so they are not mixed with the rooms about to be
    // read.
    util::MakeDirectory("Data\\Net");
    ClearFolder("Data\\Net");
    if (PostForm(g, "zelroomget.php", "", SizedByFileSize) != 0) {
        ShowMessage(g, "通信に失敗しました。");
        return -2;
    }
    std::string list;
    // The list is moved out of the response file and into memory first, because each sea file
    // fetched below overwrites that response file.
    if (ConvertUtf8File(ResponsePath, "Data\\Net\\ZelRoom.dat") != 0 ||
        !util::ReadWholeFile("Data\\Net\\ZelRoom.dat", list, 16u << 20)) {
        ShowMessage(g, "正常に表示出来ません。");
        return -1;
    }
    // The callback runs while the list is being parsed, once per completed entry with a plain
    // name, and pumps the window so it stays responsive through many transfers. A failed sea file
    // only marks its own room; the call still returns 0. Earlier failures leave the previous rooms
    // in place.
    Online(g).rooms = ParseRoomList(list, g.settings.AdminName, [&g](const RoomEntry& room) {
        if (!g.run.KitEnded) g.kit.ProcessMessages();
        if (FetchRoomSea(g, room) != 0) return false;
        return ConvertUtf8File(ResponsePath, std::string("Data\\Net\\") + room.FileName + ".dat") == 0;
    });
    return 0;
}

}  // namespace zv
