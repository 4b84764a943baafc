// Texts the server hands out: news and the update check, scripts for the event commands, and the
// address the world sees this computer by.
#include <cstdio>
#include <cstring>

#include "app/dialog.h"
#include "app/game.h"
#include "online/http.h"
#include "online/server_api.h"
#include "online/web_text.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
// Gets texts from the server and leaves them in local files for later readers. A script is posted
// for, converted to Data\tmp2.dat and, for modes up to 3, rewritten into Data\tmp1.dat; the result
// code passes through each step and may be changed on the way. The address lookup asks the echo
// host first and the game server second, then stores four bytes in g.run.OwnAddress.
int FetchNetScript(Game& g, int mode, std::string_view path, std::string_view marker, int kind, int takeServerDate) {
    if (!RequireServer(g)) return HttpNoAddressAccepted;
    std::string body = "Mode=" + std::to_string(mode);
    const std::string id = ToUtf8(g.settings.OnlineId);
    if (mode >= 3 && !id.empty()) body += "&Name=" + PercentEncode(id, 128);
    if (kind >= 2) {
        util::MakeDirectory("Data\\Net");
        ClearFolder("Data\\Net");
    }
    int result = PostForm(g, path, body, BodyOnly);
    if (result == 0) {
        if (!marker.empty()) result = FindResponseLine(marker);
        if (kind == 3) result = NetFetchedCode;
    }
    ConvertUtf8File(ResponsePath, ConvertedPath);
    // Mode 3 both sends the name and has its answer rewritten; higher modes stop at the converted
    // file.
    if (mode > 3) return result;

    std::string text;
    if (!util::ReadWholeFile(ConvertedPath, text)) return -1;
    std::FILE* out = util::OpenFile(UploadPath, "wb");
    if (!out) return -2;
    // `result` goes in by reference: a version line in the text can replace it. The picture
    // fetches inside overwrite Data\tmp.dat, which is harmless to the script since it is already
    // in `text`.
    const std::string lines = RewriteNetScript(text, kind, takeServerDate, result, Online(g).ServerDate,
                                               [&g](const std::string& name) {
        if (!g.http || g.http->FetchUrl(ServerUrl(g, name)) != 200) return false;
        return util::RenameFile(ResponsePath, "Data\\" + name);
    });
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fclose(out);
    return result;
}

int DiscoverGlobalIp(Game& g) {
    // Starts as a failure so that a missing transport or echo host leads straight to the server's
    // getip.php.
    int r = 1;
    if (g.http && g.settings.IpEchoHost[0]) {
        r = g.http->SendHttpRequest(g.settings.IpEchoHost, g.settings.IpEchoPort, IpEchoRequest(g.settings.IpEchoHost), Raw);
        if (r == 0) r = FindResponseLine("GetIP OK\n");
    }
    if (!g.run.KitEnded) {
        g.kit.DrawString(530, 540, "読み込み中・・・", colour::White, g.fonts.MainFont);
        g.kit.Flip();
    }
    int status = 200;
    if (r != 0) {
        status = g.http && ServerConfigured(g) ? g.http->FetchUrl(ServerUrl(g, "getip.php")) : 0;
        if (status != 200) {
            ShowMessage(g, "グローバルIPアドレスの取得に失敗|通信を使った機能が実行出来ません。|もしくは、チェックの為のサーバーが|落ちている可能性もあります。");
            if (status != 0) return status;
        }
    }
    ConvertUtf8File(ResponsePath, ConvertedPath);
    std::string text;
    if (!util::ReadWholeFile(ConvertedPath, text) || !ReadEchoAddress(text, g.run.OwnAddress))
        std::memset(g.run.OwnAddress, 0, 4);
    return status;
}

}  // namespace zv
