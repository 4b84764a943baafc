// One page of a scene and what lasts through the whole scene: the text lines and choices collected,
// the picture, the sound effect, the camera and its move; and showing a page until the player acts.
#pragma once

#include <string>
#include <vector>

#include "app/game.h"

namespace zv {

constexpr int ScenePageLines = 7;   // six text lines; a choice may take a seventh
constexpr int SceneTextLines = 6;
constexpr int SceneWindowY = 400;
constexpr int SceneTextX = 45, SceneTextY = 415, SceneLineStep = 26;

struct SceneChoice {
    int line = 0;
    std::string target;
    int value = -1;
};

struct ScenePage {
    std::string lines[ScenePageLines];
    int count = 0;
    bool complete = false;
    std::vector<SceneChoice> choices;
    std::string carried;  // a text line that found the page full: the first line of the next one
    bool hasCarried = false;

    void AddText(const std::string& text);
    // @CASE's fields (the name first): label, target, then the alternative and the value.
    void AddChoice(Game& g, const std::vector<std::string>& fields);
    void Clear();
    void TakeCarried();
};

// The camera the scene moves and gives back: the battle camera in battle, else the harbor camera.
// Values are x, y, z and the yaw and pitch in degrees.
class SceneCamera {
public:
    explicit SceneCamera(Game& g);
    void Read(float v[5]) const;
    void Write(const float v[5]);
    void Restore();

private:
    Game& g_;
    bool battle_;
    HarborCamera harbor_;
    BattleCamera battleCamera_;
    float skyAngle_;
    kit::Vec3 eye_, target_;
};

// @CamMove: at once, or in equal steps over `frames` frames of page display.
struct SceneCameraMove {
    float target[5] = {};
    float step[5] = {};
    int framesLeft = 0;
    void Start(SceneCamera& camera, const float to[5], int frames);
    void Step(SceneCamera& camera);
};

struct ScenePicture {
    int image = kit::kInvalid;
    int x = 400, y = 300;
    int mode = 0;  // 0 drawn solid, otherwise with the image's transparency
};

// What one PlayScene call holds from start to end, nested scenes included.
struct SceneShared {
    explicit SceneShared(Game& g);
    ~SceneShared();
    SceneShared(const SceneShared&) = delete;
    SceneShared& operator=(const SceneShared&) = delete;
    // Gives the camera back and releases what the scene loaded.
    void Finish();

    Game& g;
    SceneCamera camera;
    SceneCameraMove cameraMove;
    ScenePicture picture;
    int effect = kit::kInvalid;
    int window = kit::kInvalid;
    int backdrop = kit::kInvalid;  // the screen as the scene found it, when no live view is drawn
    bool cursorWas = true;
    int mouseX = 400, mouseY = 300;  // where the mouse was: given back, so that mouse look sees no turn
    bool finished = false;
    int nestedPlaysLeft = 64;  // @ShowADV plays left for the whole scene: a file that names itself twice stays cheap
};

struct PageAnswer {
    int choice = -1;  // the choice taken, -1 none
    int value = -1;
    std::string target;
    bool abandoned = false;  // Esc or a closing window: the scene is over
};

// Shows the page frame by frame until the player goes on, takes a choice or leaves the scene.
PageAnswer ShowPage(Game& g, SceneShared& shared, const ScenePage& page, bool blackCover);
// The choice whose band holds the point, or -1.
int ChoiceAt(const ScenePage& page, int x, int y);

}  // namespace zv
