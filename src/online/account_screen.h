// The account screen of start-up: create an account on the game server or log in to one, with the
// choice of remembering the ID and the password.
#pragma once

#include <functional>
#include <string>

#include "app/dialog.h"

namespace zv {

struct Game;

constexpr int AccountCreate = 0;
constexpr int AccountLogIn = 1;

// The server calls the screen makes: each takes the ID and the password as typed (CP932) and answers
// 0 when the server confirmed, anything else when it did not; the server's answer then stands in
// "Data\tmp.dat". accountPage gives the page that explains accounts (empty: none to open).
struct AccountCalls {
    std::function<int(Game&, const std::string& id, const std::string& password)> createAccount;
    std::function<int(Game&, const std::string& id, const std::string& password)> logIn;
    std::function<std::string(Game&)> accountPage;
};

struct AccountLayout {
    Rect idField, passwordField, rememberId, rememberPassword, submit, toggle, back;
};
AccountLayout LayoutAccount();

// Shows the screen in `mode` and returns when the player has logged in or created an account
// (true), or left without one (false).
bool AccountScreen(Game& g, int mode, const AccountCalls& calls);

}  // namespace zv
