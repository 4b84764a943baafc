// The control hint shown before a battle: the battle's keys on the loading screen, in its plain
// form, with the start prompt (waiting for a key) or with the chat keys of a network mission.
#pragma once

#include <string>

namespace zv {

struct Game;

enum class HintForm { Plain, StartPrompt, ChatKeys };

std::string ControlHintText(HintForm form);

// Shows the hint on the loading screen. With `waitForKey`, waits until a key, pad button or left
// click arrives. 0 when shown (and answered), -1 when the window closed or the kit has ended.
int ShowControlHint(Game& g, HintForm form, bool waitForKey);

}  // namespace zv
