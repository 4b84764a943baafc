// Battle messages: three slots drawn over the speech balloon, the highest priority shown.
#include <string>
#include <vector>

#include "app/game.h"
#include "app/screen.h"
#include "battle/battle.h"
#include "util/cp932.h"

namespace zv {
namespace {

// Draws each message once, at posting, into an image its slot owns, so showing it later costs a
// single image draw. PostMessage claims a slot and starts its 180 frames, StepMessages counts them
// down, and DrawMessageBox picks among the slots still running. A framesLeft above 0 is what marks
// a slot as live.
const kit::Colour kHeading = kit::Rgb(255, 224, 140);
const kit::Colour kBody = colour::White;

void Render(Game& g, MessageSlot& slot, std::string_view text) {
    if (slot.image < 0) slot.image = g.kit.MakeImage(256, 128, true);
    if (slot.image < 0) return;
    g.kit.SetDrawTarget(slot.image);
    g.kit.Clear();
    if (g.media.balloon >= 0) g.kit.DrawImage(0, 0, g.media.balloon, true);
    const std::vector<std::string> lines = SplitMessageLines(text);
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
        const int y = i == 0 ? 15 : (i == 1 ? 39 : 63);
        g.kit.DrawString(25, y, lines[i], i == 0 ? kHeading : kBody, g.fonts.MediumFont, colour::Black);
    }
    g.kit.SetDrawTarget(kit::kScreen);
}

}  // namespace

void PostMessage(Game& g, int priority, std::string_view text, int replaceable) {
    BattleState& b = g.battle;
    for (MessageSlot& slot : b.messages) {
        // A live, non-replaceable slot gives way only to a higher priority: one at 2 refuses 1 and
        // 2 but yields to 3. The first slot that does not refuse is taken; if all refuse, the
        // message is dropped.
        const bool keeps = slot.framesLeft > 0 && slot.priority >= priority && !slot.replaceable;
        if (keeps) continue;
        Render(g, slot, text);
        slot.framesLeft = 180;
        slot.priority = priority;
        slot.replaceable = replaceable;
        ++b.messagesPosted;
        util::CopyText(b.lastMessage, text);
        return;
    }
}

void StepMessages(Game& g) {
    for (MessageSlot& slot : g.battle.messages) {
        if (slot.framesLeft <= 0) continue;
        if (--slot.framesLeft == 0) slot.priority = -1;
    }
}

void DrawMessageBox(Game& g) {
    const MessageSlot* best = nullptr;
    for (const MessageSlot& slot : g.battle.messages) {
        // Strictly greater, so on equal priorities the earlier slot is shown.
        if (slot.framesLeft > 0 && (!best || slot.priority > best->priority)) best = &slot;
    }
    if (best && best->image >= 0) g.kit.DrawImage(0, 350, best->image, true);
}

void ClearMessages(Game& g) {
    for (MessageSlot& slot : g.battle.messages) {
        g.kit.DeleteImage(slot.image);
        slot = MessageSlot{};
    }
}

}  // namespace zv
