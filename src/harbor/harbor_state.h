// What the harbor keeps while the player is in it: the editing values of one visit, the edit
// history for undo and redo, the view mode and the harbor's own images.
#pragma once

#include <vector>

#include "kit/kit.h"
#include "ship/battle_ship.h"

namespace zv {

constexpr int HarborInfoFrames = 800;  // the selected block's information stays this long after a change

// One cell as an edit found it and left it.
struct CellChange {
    int layer = 0, row = 0, column = 0;
    DesignCell before, after;
};

// One undoable edit (a placement, a removal, a turn, or a whole clear): the cells it changed and the
// money and refund credit as they were before it and after it.
struct EditStep {
    std::vector<CellChange> cells;
    int fundsBefore = 0, fundsAfter = 0;
    int creditSlot = -1;  // the save slot whose credit moved, -1 the no-slot credit
    int creditBefore = 0, creditAfter = 0;
};

constexpr int EditHistoryLimit = 2000;  // the oldest edit is forgotten beyond this many

// The edits of this harbor visit: `steps[0 .. done)` can be undone, `steps[done ..)` redone.
struct EditHistory {
    std::vector<EditStep> steps;
    int done = 0;
    void Clear() {
        steps.clear();
        done = 0;
    }
};

// The editing values of one harbor visit.
struct HarborEditor {
    int SelectedBlock = -1;  // block row to place, -1 none
    float PlaceAngle = 0.0f;  // 0, pi/2, pi or 3pi/2
    int SnapToFace = 1;
    int TargetCell[3] = {-1, -1, -1};  // layer, row, column; valid only with targetValid
    bool targetValid = false;
    int HoverCell[3] = {-1, -1, -1};
    bool hoverValid = false;
    int LeftHeldFrames = 0, RightHeldFrames = 0;
    int infoFrames = 0;  // frames left to show the selected block's information
    EditHistory history;
};

struct HarborState {
    HarborEditor editor;
    int viewMode = 0;  // 0 free camera, 1 walking
    int menuImage = kit::kInvalid;      // the harbor menu's picture
    int controlsImage = kit::kInvalid;  // the controls card
    int pausedMenuImage = kit::kInvalid;  // the paused battle's menu
    bool sortieBegun = false;           // a mission was set up for the battle (the harbor then ends)
    bool inHarbor = false;              // the harbor screen runs (scenes draw its view behind them)
};

}  // namespace zv
