// The scene player's stand-in until the real player is written: it shows nothing and answers 0,
// so that event scripts that play scenes run through to their end.
#include "campaign/scene.h"

namespace zv {

int PlayScene(Game&, std::string_view, int, int, int) { return 0; }

}  // namespace zv
