// The scene player: reads a scene file command by command, shows each complete page until the
// player goes on or chooses, follows choices into other files and tidies up at the end.
#include "campaign/scene_player.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/spine.h"
#include "battle/hud.h"
#include "campaign/scene_file.h"
#include "campaign/scene_page.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

// How the scene ran out of a run: on, finished, or given up by the player or the window.
enum class Flow { On, End, Abandon };

struct Run {
    Run(Game& game, int owner_, int mode, int depth_, SceneShared& s)
        : g(game), owner(owner_), scriptMode(mode), depth(depth_), shared(s) {}
    Game& g;
    int owner;
    int scriptMode;
    int depth;
    SceneShared& shared;
    ScenePage page;
    bool skipping = false;
    int result = SceneNoResult;
    std::string moveFrom, moveTo;
    bool moving = false;
};

bool HasOwner(const Run& r) { return r.owner >= 0 && r.owner < ScriptFlagModels; }

bool First(const std::vector<std::string>& f, const char* name) { return !f.empty() && f[0] == name; }
bool Contains(const std::string& line, const char* name) { return util::FindText(line, name) != std::string::npos; }
const std::string* Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? &f[i] : nullptr; }

// The owner's flag n compared with v; an unknown operator is no comparison (nullopt-like -1).
int Compare(int flag, const std::string& op, int v) {
    if (op == "<") return flag < v;
    if (op == ">") return flag > v;
    if (op == "=") return flag == v;
    return -1;
}

void IfFlag(Run& r, const std::vector<std::string>& f) {
    const std::string* n = Field(f, 1);
    if (!n) return;
    const int flag = util::ParseInt(*n);
    if (flag < 0 || flag >= ScriptFlagCount) return;
    if (!HasOwner(r)) {
        r.skipping = true;
        return;
    }
    const std::string* op = Field(f, 2);
    const std::string* v = Field(f, 3);
    if (!op || !v) return;
    const int holds = Compare(r.g.campaign.ScriptFlags[r.owner][flag], *op, util::ParseInt(*v));
    if (holds == 0) r.skipping = true;
}

void SetFlag(Run& r, const std::vector<std::string>& f) {
    const std::string* n = Field(f, 1);
    const std::string* v = Field(f, 2);
    if (!HasOwner(r) || !n || !v) return;
    const int flag = util::ParseInt(*n), value = util::ParseInt(*v);
    if (flag < 0 || flag >= ScriptFlagCount || value < -128 || value > 127) return;
    r.g.campaign.ScriptFlags[r.owner][flag] = static_cast<signed char>(value);
}

void ShowImage(Run& r, const std::vector<std::string>& f) {
    const std::string* file = Field(f, 1);
    if (!file || !util::IsSafeGamePath(*file)) return;
    ScenePicture& p = r.shared.picture;
    r.g.kit.DeleteImage(p.image);
    p.image = r.g.kit.LoadImage(*file);
    p.x = Field(f, 2) ? util::ParseInt(*Field(f, 2)) : 400;
    p.y = Field(f, 3) ? util::ParseInt(*Field(f, 3)) : 300;
    p.mode = Field(f, 4) ? util::ParseInt(*Field(f, 4)) : 0;
}

void ClearImage(Run& r) {
    r.g.kit.DeleteImage(r.shared.picture.image);
    r.shared.picture.image = kit::kInvalid;
}

void CameraMove(Run& r, const std::vector<std::string>& f) {
    if (r.scriptMode == 1 || f.size() < 6) return;
    SceneCameraMove& m = r.shared.cameraMove;
    float target[5];
    for (int k = 0; k < 5; ++k) {
        const double v = util::ParseNumber(f[1 + k].c_str());
        // Beyond any sea: a number that cannot be a place is no camera move.
        if (!(v > -1.0e7 && v < 1.0e7)) return;
        target[k] = static_cast<float>(v);
    }
    const int frames = f.size() > 6 ? util::ParseInt(f[6]) : 0;
    m.Start(r.shared.camera, target, frames);
}

void Music(Run& r, const std::vector<std::string>& f) {
    const std::string* n = Field(f, 1);
    if (!n) return;
    const int track = util::ParseInt(*n);
    if (track < 0 || track >= MusicTracks) return;
    PlayMusic(r.g, track);
}

void SoundEffect(Run& r, const std::vector<std::string>& f) {
    const std::string* file = Field(f, 1);
    if (!file || !util::IsSafeGamePath(*file)) return;
    r.g.kit.DeleteSound(r.shared.effect);
    r.shared.effect = r.g.kit.LoadSound(*file, false);
    if (r.shared.effect == kit::kInvalid) return;
    r.g.kit.SetSoundVolume(r.shared.effect, std::clamp(static_cast<int>(r.g.settings.SeVolume * 2.55), 0, 255));
    r.g.kit.PlaySound(r.shared.effect, kit::Play::Background, true);
}

void MoveFile(Run& r, const std::vector<std::string>& f) {
    const std::string* from = Field(f, 1);
    const std::string* to = Field(f, 2);
    if (!from || !to || !util::IsSafeGamePath(*from) || !util::IsSafeGamePath(*to)) return;
    r.moveFrom = *from;
    r.moveTo = *to;
    r.moving = true;
}

// The pending move: only a file, and never over something that is there already.
void CarryOutMove(const Run& r) {
    if (!r.moving) return;
    const char* why = nullptr;
    if (!util::FileExists(r.moveFrom))
        why = "no such file";
    else if (util::FileExists(r.moveTo) || util::DirectoryExists(r.moveTo))
        why = "the target exists and is kept";
    else if (!util::RenameFile(r.moveFrom, r.moveTo))
        why = "the move failed";
    if (why)
        std::fprintf(stderr, "scene: %s not moved to %s: %s\n", util::Cp932ToUtf8(r.moveFrom).c_str(),
                     util::Cp932ToUtf8(r.moveTo).c_str(), why);
}

Flow PlayFile(Run& r, std::string file);

// The commands of one line in their fixed order; several "contains" tests may act on one line.
Flow Line(Run& r, const std::string& line) {
    const std::vector<std::string> f = SceneFields(line);
    if (First(f, "@EndIf") || First(f, "@EndIF")) {
        r.skipping = false;
        return Flow::On;
    }
    if (r.skipping) return Flow::On;
    if (First(f, "@IF_sFlag")) {
        IfFlag(r, f);
        return Flow::On;
    }
    if (First(f, "@END")) return Flow::End;
    if (Contains(line, "@TXT")) r.page.AddText(Field(f, 1) ? *Field(f, 1) : std::string());
    if (Contains(line, "@P")) r.page.complete = true;
    if (Contains(line, "@ShowImg")) ShowImage(r, f);
    if (Contains(line, "@ClearImg")) ClearImage(r);
    if (Contains(line, "@CamMove")) CameraMove(r, f);
    if (Contains(line, "@CASE")) r.page.AddChoice(r.g, f);
    if (Contains(line, "@Set_sFlag")) SetFlag(r, f);
    if (Contains(line, "@BGM")) Music(r, f);
    if (Contains(line, "@MoveFile")) MoveFile(r, f);
    if (Contains(line, "@SE")) SoundEffect(r, f);
    if (First(f, "@ShowADV")) {
        const std::string* nested = Field(f, 1);
        if (nested && r.depth + 1 < SceneNestingLimit && r.shared.nestedPlaysLeft > 0 && util::IsSafeGamePath(*nested)) {
            --r.shared.nestedPlaysLeft;
            Run inner{r.g, r.owner, 1, r.depth + 1, r.shared};
            const Flow flow = PlayFile(inner, *nested);
            CarryOutMove(inner);
            if (flow == Flow::Abandon) return Flow::Abandon;
        }
    }
    return Flow::On;
}

// Shows the page when it is complete; a choice taken sends the run into another file, whose
// name `next` receives (`jump` set).
Flow ShowPageIfDue(Run& r, bool atEnd, std::string& next, bool& jump) {
    if (!r.page.complete && !(atEnd && r.page.count > 0)) return Flow::On;
    const PageAnswer answer = ShowPage(r.g, r.shared, r.page, r.owner == SceneBlackCover);
    r.page.Clear();
    if (answer.abandoned) return Flow::Abandon;
    if (answer.choice < 0) return Flow::On;
    r.result = answer.value;
    if (answer.target == "@END") return Flow::End;
    next = answer.target;
    jump = true;
    return Flow::On;
}

Flow PlayFile(Run& r, std::string file) {
    SceneReader reader;
    if (!reader.Open(file)) return Flow::End;
    if (SceneAutomation().played) SceneAutomation().played(file);
    std::string line;
    bool ending = false;  // the file ran out or @END was read: only the collected lines are left
    for (;;) {
        bool more = !ending && reader.Next(line);
        if (more && !line.empty() && line[0] == '@') {
            const Flow flow = Line(r, line);
            if (flow == Flow::Abandon) return flow;
            more = flow == Flow::On;  // @END: the lines collected are still shown, as at the file's end
        }
        std::string next;
        bool jump = false;
        const Flow flow = ShowPageIfDue(r, !more, next, jump);
        if (flow != Flow::On) return flow;
        r.page.TakeCarried();  // a seventh text line opens the next page
        if (jump) {
            ending = false;
            if (!reader.Open(next)) {
                char text[512];
                std::snprintf(text, sizeof text, "ファイルエラー|%s|にアクセス出来ません。", next.c_str());
                ShowMessage(r.g, text);
                return Flow::Abandon;  // the whole scene ends, however deep inside @ShowADV the choice was
            }
            if (SceneAutomation().played) SceneAutomation().played(next);
            continue;
        }
        if (!more) {
            ending = true;
            if (r.page.count > 0) continue;  // the carried line still wants its page
            return Flow::End;
        }
    }
}

}  // namespace

SceneHooks& SceneViewHooks() {
    static SceneHooks hooks;
    return hooks;
}

SceneAutomationHooks& SceneAutomation() {
    static SceneAutomationHooks hooks;
    return hooks;
}

int PlayScene(Game& g, std::string_view file, int owner, int scriptMode, int resetCamera) {
    if (!util::IsSafeGamePath(file) || !util::FileExists(file)) return SceneNoResult;
    if (resetCamera == 1) ResetCamera(g);
    SceneShared shared(g);
    Run run{g, owner, scriptMode, 0, shared};
    PlayFile(run, std::string(file));
    CarryOutMove(run);
    shared.Finish();
    g.mission.setup.openingScene[0] = '\0';
    return run.result;
}

}  // namespace zv
