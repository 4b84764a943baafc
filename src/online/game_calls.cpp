// The boards' and the account screen's calls bound to the real server calls.
#include "online/game_calls.h"

#include <string>

#include "app/game.h"
#include "online/http.h"
#include "online/server_api.h"
#include "online/web_text.h"

namespace zv {

AccountCalls GameAccountCalls() {
    AccountCalls c;
    c.createAccount = [](Game& g, const std::string& id, const std::string& pw) { return CreateAccount(g, id, pw); };
    c.logIn = [](Game& g, const std::string& id, const std::string& pw) { return LogIn(g, id, pw); };
    // The operator explains accounts on a page of the game server's own ("public/account.html").
    c.accountPage = [](Game& g) { return ServerConfigured(g) ? ServerUrl(g, "account.html") : std::string(); };
    return c;
}

BoardCalls GameBoardCalls(const Game& g) {
    BoardCalls c;
    c.list = [](Game& game, int mode) {
        ClearFolder("Data\\Net");
        return PostForm(game, "zelbbs.php", "mode=" + std::to_string(mode), SizedByFileSize);
    };
    c.upload = [](Game& game, std::string_view name, std::string_view title, std::string_view data) {
        return UploadBoardRequest(game, name, title, data);
    };
    c.uploadImage = [](Game& game, std::string_view path) { return UploadImagePost(game, path); };
    c.fetchImage = [](Game& game, std::string_view name) {
        return game.http ? game.http->FetchUrl(ServerUrl(game, "zelBBS/img/" + std::string(name))) : 0;
    };
    c.adminName = g.settings.AdminName;
    return c;
}

}  // namespace zv
