// The start-up's online steps: the global address, the account screen, then the update and news checks. Without a game
// server in the settings there are none, and nothing is said.
#include "online/startup.h"

#include <cstdio>

#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "campaign/scene_player.h"
#include "online/game_calls.h"
#include "online/http.h"
#include "online/server_api.h"
#include "util/path.h"

namespace zv {
namespace {

void DrawLoading(Game& g) {
    if (g.run.KitEnded) return;
    g.kit.DrawString(530, 540, "読み込み中・・・", colour::White, g.fonts.MainFont);
    g.kit.Flip();
}

}  // namespace

void RunOnlineStartup(Game& g) {
    if (!ServerConfigured(g) || !g.http) return;
    const int status = DiscoverGlobalIp(g);
    // A 0 means no address was found, yet the other steps still run; any other status except 200
    // ends the start-up here, before the account screen.
    if (status != 200 && status != 0) return;
    if (!g.run.EditorMode) {
        // One stored value, id or password, is enough to open the log-in form; the form for a new
        // account comes up only when both are empty.
        const bool known = g.settings.OnlineId[0] != '\0' || g.settings.OnlinePassword[0] != '\0';
        AccountScreen(g, known ? AccountLogIn : AccountCreate, GameAccountCalls());
    }

    DrawLoading(g);
    int r = FetchNetScript(g, 1, "zel_k.php", "UpDate OK", 2, 1);
    if (r == NetFetchedCode) {
        // The scene must be played before the news is fetched below, because both fetches write to
        // this same file.
        PlayScene(g, "Data\\tmp1.dat", SceneBlackCover, 0, 0);
        if (ShowMessage(g, "更新があります。更新を行わないと、|通信を使った機能が使用できません。|自動更新しますか？",
                        DialogYesNo) == AnswerYes) {
            // Creates the file empty. If it cannot be made, the game still quits for the update.
            if (std::FILE* f = util::OpenFile("Data\\update1", "wb")) std::fclose(f);
            QuitGame(g, 1, " -update");
            return;
        }
    } else if (r < 9) {
        // Shown for results under 9, such as -1 and -2 for the working files. The code 20, nothing
        // newer, passes without a message.
        ShowMessage(g, "更新の取得に失敗|チェックの為のサーバーが|落ちている可能性もあります。");
    }

    DrawLoading(g);
    r = FetchNetScript(g, 2, "zel_k.php", "UpDate OK", 2, 1);
    if (r == NetFetchedCode) {
        PlayScene(g, "Data\\tmp1.dat", SceneBlackCover, 0, 0);
    } else if (r < 9) {
        ShowMessage(g, "お知らせの取得に失敗|チェックの為のサーバーが|落ちている可能性もあります。");
    }
}

}  // namespace zv
