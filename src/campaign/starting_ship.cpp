// The first run's starting-ship choice: the candidates of "Data\ShipData.txt" one at a time on the sea.
#include "campaign/starting_ship.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/build_config.h"
#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "battle/battle_draw.h"
#include "campaign/sea_file.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "ship/figures.h"
#include "ship/save_game.h"
#include "ship/ship_file.h"
#include "util/path.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {

namespace {

constexpr std::size_t kListMaxBytes = 1u << 20;
// At 0.004 radians a frame one full turn round the ship takes about 1571 frames.
constexpr float kCircleStep = 0.004f;   // radians a frame
constexpr float kCircleRadius = 900.0f;
constexpr float kCircleHeight = 300.0f;

void Text(Game& g, int x, int y, std::string_view text) {
    g.kit.DrawString(x, y, text, colour::White, g.fonts.MainFont, colour::Black);
}

// The text up to the next comma (CP932-aware) and where the rest begins.
std::string_view NextField(std::string_view& rest) {
    // Without a comma the whole remainder is the field and `rest` becomes empty, so later calls
    // give empty fields instead of failing. The result is a view into the caller's text, which has
    // to outlive it.
    const std::size_t comma = util::FindText(rest, ",");
    const std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    return field;
}

}  // namespace

// `out` is emptied before the file is read, so a failed read leaves no old rows behind. True means
// just that the file was read: the list can still be empty, which the caller tests separately.
bool ReadStartingShips(std::vector<StartingShip>& out, std::string_view listPath) {
    out.clear();
    std::string text;
    if (!util::ReadWholeFile(listPath, text, kListMaxBytes)) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);  // '\n' is never a CP932 trail byte
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // When the last line has no newline, `end` is the text's size, so `at` passes it and the
        // loop ends.
        at = end + 1;
        util::CutLineEnd(line);
        if (line.rfind("Ship", 0) != 0) continue;
        std::string_view rest = line;
        NextField(rest);  // "Ship"
        StartingShip ship;
        ship.path = std::string(NextField(rest));
        // The row is dropped before it becomes a candidate, so the path later given to
        // ReadShipFile and stored in campaign.ShipPath has passed this test.
        if (!util::IsSafeGamePath(ship.path)) continue;
        const std::string_view description = NextField(rest);
        // The byte of '|' (0x7C) can also be the second byte of a CP932 character, so a plain byte
        // search could cut a character in half.
        const std::size_t bar = util::FindText(description, "|");
        // "Fast|Light armour" gives "Fast" and "Light armour". Without a bar the whole description
        // lands in the first line and the second stays empty.
        ship.lines[0] = std::string(description.substr(0, bar));
        if (bar != std::string_view::npos) ship.lines[1] = std::string(description.substr(bar + 1));
        out.push_back(std::move(ship));
    }
    return true;
}

// The subtraction is done in 64 bits because a negative price could push the result past an int;
// the upper clamp covers that case. With 10000 funds a price of 3200 leaves 6800, while 9950 would
// leave 50 and gives the floor of 100.
int FundsAfterPurchase(int funds, int price) {
    const long long left = static_cast<long long>(funds) - price;
    return left < FundsFloor ? FundsFloor : static_cast<int>(std::min<long long>(left, 2147483647LL));
}

// Walks the whole grid of the slot's built ship. Blocks whose type FindBlock doesn't know add
// nothing, and an invalid slot costs 0.
int ShipPrice(const Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return 0;
    const BattleShip& ship = g.ships[slot];
    int price = 0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c)
                if (ship.cells[l][r][c].present == 1)
                    if (const BlockDef* def = FindBlock(g, ship.cells[l][r][c].blockType)) price += def->Price;
    return price;
}

int LoadStartingShip(Game& g, const StartingShip& ship, int slot) {
    if (!ShipSlots::Valid(slot)) return 0;
    if (ReadShipFile(g, build::MakerMark, slot, ship.path, 0, 0, 0, 0) != ShipReadOk) {
        // An empty ship stands for a candidate whose file cannot be read.
        *g.ships.working = ShipDesign{};
        BuildFromEditor(g, slot, 0.0f);
    }
    BattleShip& s = g.ships[slot];
    // The ship is put at the origin unrotated after either path, so candidates appear in the same
    // place whatever was in the slot before.
    for (int k = 0; k < 3; ++k) s.position[k] = s.rotation[k] = 0.0f;
    return ShipPrice(g, slot);
}

void ChooseStartingShip(Game& g) {
    ShowMessage(g, "初期で配備されている艦を|選択して下さい。|艦によって軍資金の初期値が|変わります。");
    // Set before the list is read, so the early returns below still leave the player with the
    // starting funds.
    g.run.Funds = StartingFunds;
    std::vector<StartingShip> ships;
    if (!ReadStartingShips(ships) || ships.empty()) return;
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot)) return;
    if (g.mission.setup.waterModel == kit::kInvalid) ApplyRealTime(g);

    int index = 0;
    int price = LoadStartingShip(g, ships[0], slot);
    float angle = 0.0f;
    // Keeps the key press that closed the message from counting as a choice on the first frame.
    SpendInput(g.keys);
    while (true) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        // Leaving here skips the purchase: ShipPath, the backup and the save are untouched.
        if (g.run.GameState == Quit || g.run.KitEnded) break;
        ReadKeys(g, g.keys);
        const KeyCounters& k = g.keys;
        const int step = k.Pressed(kit::key::RIGHT) ? 1 : k.Pressed(kit::key::LEFT) ? -1 : 0;
        if (step != 0) {
            const int next = index + step;
            // The list doesn't wrap. With three ships, RIGHT on index 2 gives 3, which is refused,
            // and the loaded ship stays.
            if (next < 0 || next >= static_cast<int>(ships.size())) {
                PlayInterfaceSound(g, g.assets.refusalChime);
            } else {
                PlayInterfaceSound(g, g.assets.clickSound);
                index = next;
                // The ship is loaded and priced once per step, not per frame. `index`, `price` and
                // the slot must change together, since the purchase below uses all three.
                price = LoadStartingShip(g, ships[static_cast<std::size_t>(index)], slot);
            }
        }
        if (k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::SPACE)) {
            if (ShowMessage(g, "この艦でよろしいですか？", DialogYesNo) == AnswerYes) {
                util::CopyText(g.campaign.ShipPath, ships[static_cast<std::size_t>(index)].path);
                // Funds has stayed at the starting amount while browsing, so the price comes off
                // once, for the ship finally taken.
                g.run.Funds = FundsAfterPurchase(g.run.Funds, price);
                BackUpDesign(g, slot);  // the harbor builds the chosen ship and keeps it as the backup
                // The save is written last, after the path, the funds and the backup have been
                // set.
                WriteSave(g, SaveGamePath, false);
                break;
            }
            SpendInput(g.keys);
        } else if (k.Pressed(kit::key::ESCAPE)) {
            if (ShowMessage(g, "終了しますか？", DialogYesNo) == AnswerYes) {
                g.run.GameState = Quit;
                break;
            }
            SpendInput(g.keys);
        }

        const BattleShip& ship = g.ships[slot];
        // The camera aims at the ship's centre, not at its position, so hulls of different shapes
        // stay in the middle of the view.
        const float cx = ship.position[0] + ship.centre[0], cz = ship.position[2] + ship.centre[2];
        const float cy = ship.position[1] + ship.centre[1];
        angle += kCircleStep;
        // At angle 0 the eye is 900 along x from the centre and 300 above it. The angle may grow
        // without a wrap because sine and cosine repeat.
        g.kit.SetCamera({cx + std::cos(angle) * kCircleRadius, cy + kCircleHeight, cz + std::sin(angle) * kCircleRadius},
                        {cx, cy, cz});
        g.kit.Clear();
        DrawSea(g);
        DrawShips(g);
        Text(g, 340, 20, "初期艦選択");
        // The name may fill its array with no terminating zero, so its length is bounded by the
        // array's size.
        Text(g, 5, 100, std::string(ship.name, strnlen(ship.name, sizeof ship.name)));
        const std::vector<FigureLine> figures = FigurePanel(g, slot);
        for (std::size_t i = 2; i < figures.size(); ++i) {
            const int y = 130 + 26 * static_cast<int>(i - 2);
            Text(g, 5, y, figures[i].label);
            Text(g, 130, y, figures[i].value);
        }
        const StartingShip& shown = ships[static_cast<std::size_t>(index)];
        Text(g, 160, 490, shown.lines[0]);
        Text(g, 160, 514, shown.lines[1]);
        // A preview through the same function as the purchase, so the amount shown is the amount
        // the player will keep.
        Text(g, 160, 540, "残存資金:" + std::to_string(FundsAfterPurchase(g.run.Funds, price)));
        Text(g, 160, 566, "カーソルキーの左右で艦を選択 エンターキーで艦の決定。");
        g.kit.Flip();
    }
    SpendInput(g.keys);
}

}  // namespace zv
