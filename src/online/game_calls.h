// The online screens' server calls as the game makes them, through the game server of the settings.
#pragma once

#include "online/account_screen.h"
#include "online/board_screens.h"

namespace zv {

AccountCalls GameAccountCalls();
BoardCalls GameBoardCalls(const Game& g);

}  // namespace zv
