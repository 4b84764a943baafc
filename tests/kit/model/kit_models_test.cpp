// The kit's models section on the headless backend: loading from the disk, sharing, copies, frames,
// animations and what the renderer is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/model/model_docs.h"

namespace {

using kit::Vec3;
using zvtest::MqoDoc;

// Drives kit::Kit through its model calls and checks both its answers and the draws it passes
// down. A test writes small documents to a temporary directory, loads them by name to get an
// integer handle, changes that copy and then reads it back or draws it. A recording backend stands
// in for the renderer, so the matrices, visibility flags and textures of a draw can be inspected
// afterwards. Copies of one file share its data and textures, while placement, look and animation
// belong to each copy, and several tests pin down that split.
constexpr float kPi = 3.14159265f;

// Keeps a copy of every model draw the kit hands over.
class RecordingBackend : public kit::HeadlessBackend {
public:
    struct Draw {
        // Not owned: it may be read only while some model still holds the data. Comparing two of
        // them for identity does not read through them.
        const kit::ModelData* data = nullptr;
        std::vector<kit::Mat4> world;
        std::vector<std::uint8_t> visible;
        std::vector<int> textures;
        float opacity = 0, outlineWidth = 0, outlineDotWidth = 0;
        int drawMode = -1;
    };
    std::vector<Draw> draws;

    void DrawModel(const kit::ModelDrawItem& item) override {
        // Tests read the inherited modelDraws count beside the recorded draws, so the base version
        // has to run as well.
        HeadlessBackend::DrawModel(item);
        Draw d;
        d.data = item.data.get();
        // The item carries bare pointers with counts. Copying the elements keeps a record readable
        // after this call returns, whatever happens to the caller's buffers.
        d.world.assign(item.frameWorld, item.frameWorld + item.frameCount);
        d.visible.assign(item.frameVisible, item.frameVisible + item.frameCount);
        d.textures.assign(item.textures, item.textures + item.textureCount);
        d.opacity = item.opacity;
        d.outlineWidth = item.outlineWidth;
        d.outlineDotWidth = item.outlineDotWidth;
        d.drawMode = item.drawMode;
        draws.push_back(std::move(d));
    }
};

// A 1 x 1 PNG header: enough for the headless backend to take it as an image.
std::string TinyPng() {
    // The explicit length keeps the zero bytes. Built from the pointer alone, the string would end
    // at the first of them, after eight bytes.
    return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\0\0\0\0", 33);
}

// The tolerance takes up float rounding: kPi / 2 is not an exact quarter turn, so a coordinate
// that should be 0 comes out slightly off it.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own kit, directory
// and empty list of draws.
class KitModels : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingBackend>();
        // The kit takes ownership of the backend, so the plain pointer has to be taken before the
        // move. It is valid for as long as kit_ lives.
        backend_ = backend.get();
        kit_ = std::make_unique<kit::Kit>(std::move(backend));
        ASSERT_EQ(kit_->Init(kit::StartOptions{}), 0);
    }
    // The last draw, when one happened.
    const RecordingBackend::Draw* LastDraw() const { return backend_->draws.empty() ? nullptr : &backend_->draws.back(); }

    // Members are destroyed in reverse order: the kit goes first, and the directory is still there
    // while it shuts down.
    zvtest::TempDir dir_;
    RecordingBackend* backend_ = nullptr;
    std::unique_ptr<kit::Kit> kit_;
};

// The order fixes the texture slots of a draw: 0 has no picture, 1 is the hull's and 2 the deck's.
// The capitals in the hull's path differ from those of the files the tests write.
const char* const kMaterials =
    "Material 3 {\r\n\t\"plain\" col(1 1 1 1)\r\n\t\"hull\" tex(\"Textures/Hull.PNG\")\r\n"
    "\t\"deck\" tex(\"deck.png\")\r\n}\r\n";

// A hull with a turret on it and a gun on the turret; the gun's muzzle is the point FirePos0.
std::string ShipDoc() {
    // Document order gives the frame indexes used below: hull 0, turret 1, FirePos0 2, flag 3. The
    // hull is drawn in material 1 and the turret in material 2.
    return MqoDoc(std::string(kMaterials) + zvtest::CubeObject("hull", {0, 0, 0}, 10.0f, "", 1) +
                  zvtest::CubeObject("turret", {0, 12, 0}, 2.0f, "\tdepth 1\r\n", 2) +
                  zvtest::PointObject("FirePos0", {0, 12, 8}, "\tdepth 2\r\n") +
                  zvtest::PointObject("flag", {0, 30, 0}, "\tvisible 0\r\n"));
}

TEST_F(KitModels, LoadsFramesBoundsAndTexturesMatchedWithoutRegardToCase) {
    dir_.Write("models/ship.mqo", ShipDoc());
    dir_.Write("models/textures/hull.png", TinyPng());
    dir_.Write("models/deck.png", TinyPng());
    // Backslashes and capitals both differ from the path written above, and the file must be found
    // all the same.
    const int ship = kit_->LoadModel("Models\\Ship.MQO");
    ASSERT_NE(ship, kit::kInvalid);
    EXPECT_EQ(backend_->LiveImages(), 2);
    EXPECT_EQ(kit_->FrameCount(ship), 4);
    EXPECT_EQ(kit_->FindFrame(ship, "FirePos0"), 2);
    EXPECT_EQ(kit_->FindFrame(ship, "firepos0"), -1);  // names compare exactly
    EXPECT_EQ(kit_->FrameName(ship, 1), "turret");
    EXPECT_TRUE(kit_->FrameVisible(ship, 0));
    EXPECT_FALSE(kit_->FrameVisible(ship, 3));  // "visible 0" in the document
    Vec3 min, max;
    // Hidden frames count towards the bounds: the cubes end at y 14, so the 30 comes from the
    // flag's single point.
    ASSERT_TRUE(kit_->ModelBounds(ship, min, max));
    ExpectNear(min, {-10, -10, -10});
    ExpectNear(max, {10, 30, 10});
    EXPECT_EQ(kit_->AnimationCount(ship), 0);
    EXPECT_FLOAT_EQ(kit_->AnimationTotalTime(ship, 0), 0.0f);

    kit_->DrawModel(ship);
    const auto* draw = LastDraw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(backend_->modelDraws, 1);
    ASSERT_EQ(draw->textures.size(), 3u);
    // A material without a picture still takes a slot, which keeps the array in step with the
    // material indexes.
    EXPECT_EQ(draw->textures[0], kit::kInvalid);
    EXPECT_NE(draw->textures[1], kit::kInvalid);
    EXPECT_NE(draw->textures[2], kit::kInvalid);
    EXPECT_EQ(draw->world.size(), 4u);
    EXPECT_EQ(draw->visible, (std::vector<std::uint8_t>{1, 1, 1, 0}));
    EXPECT_FLOAT_EQ(draw->opacity, 1.0f);

    kit_->DeleteModel(ship);
    EXPECT_EQ(backend_->LiveImages(), 0);  // the last copy takes its textures along
}

// Neither texture can be loaded, yet the model can, with both slots kept and set to kInvalid.
TEST_F(KitModels, MissingOrEscapingTexturesLeaveTheModelUntextured) {
    dir_.Write("models/ship.mqo", MqoDoc("Material 2 {\r\n\t\"a\" tex(\"nowhere.png\")\r\n"
                                         "\t\"b\" tex(\"../../outside.png\")\r\n}\r\n" +
                                         zvtest::CubeObject("hull", {0, 0, 0}, 5.0f, "", 0)));
    // From models, "../../outside.png" climbs above the directory that paths start from. This file
    // is what a lookup that stopped climbing there would wrongly find.
    dir_.Write("outside.png", TinyPng());
    const int ship = kit_->LoadModel("models\\ship.mqo");
    ASSERT_NE(ship, kit::kInvalid);
    EXPECT_EQ(backend_->LiveImages(), 0);
    kit_->DrawModel(ship);
    ASSERT_NE(LastDraw(), nullptr);
    EXPECT_EQ(LastDraw()->textures, (std::vector<int>{kit::kInvalid, kit::kInvalid}));
}

TEST_F(KitModels, MissingMalformedOrUnsafePathsGiveNoModel) {
    // The first 300 characters end inside the hull's vertex list, so the object is never closed.
    dir_.Write("cut.mqo", ShipDoc().substr(0, 300));
    // The length keeps the leading zero byte. Without it the string would be empty, the same case
    // as the next file.
    dir_.Write("garbage.mqo", std::string("\x00\x01\x02\xff", 4));
    dir_.Write("empty.mqo", "");
    for (const char* path : {"none.mqo", "cut.mqo", "garbage.mqo", "empty.mqo", "", "..\\cut.mqo", "/cut.mqo",
                             "C:\\cut.mqo"}) {
        EXPECT_EQ(kit_->LoadModel(path), kit::kInvalid) << path;
    }
    // The invalid handle must be dropped by the kit, before it reaches the backend.
    kit_->DrawModel(kit::kInvalid);
    EXPECT_EQ(backend_->modelDraws, 0);
}

// Each load gives a handle of its own, but names that differ only in case lead to one file and so
// to one set of data. Sharing goes by file and not by content: boat.mqo holds the same text and
// still gets separate data.
TEST_F(KitModels, LoadingOneFileTwiceSharesItsData) {
    dir_.Write("ship.mqo", ShipDoc());
    dir_.Write("boat.mqo", ShipDoc());
    const int a = kit_->LoadModel("ship.mqo");
    const int b = kit_->LoadModel("SHIP.mqo");
    const int c = kit_->LoadModel("boat.mqo");
    ASSERT_NE(a, kit::kInvalid);
    ASSERT_NE(b, kit::kInvalid);
    EXPECT_NE(a, b);
    kit_->DrawModel(a);
    kit_->DrawModel(b);
    kit_->DrawModel(c);
    ASSERT_EQ(backend_->draws.size(), 3u);
    EXPECT_EQ(backend_->draws[0].data, backend_->draws[1].data);
    EXPECT_NE(backend_->draws[0].data, backend_->draws[2].data);  // another file, its own data
    EXPECT_NE(backend_->draws[0].data->serial, backend_->draws[2].data->serial);

    // A changed file is read again.
    kit_->DeleteModel(b);
    // Copy a is still alive and holds the old data. The new file must be read into data of its
    // own: d shows the raft's one frame while a keeps its four.
    dir_.Write("ship.mqo", MqoDoc(zvtest::CubeObject("raft", {0, 0, 0})));
    const int d = kit_->LoadModel("ship.mqo");
    EXPECT_EQ(kit_->FrameCount(d), 1);
    EXPECT_EQ(kit_->FrameCount(a), 4);
}

// Duplicating takes over the placement and frame flags as they stand, and after that the two
// copies change separately. The shared textures are freed only when the last copy goes.
TEST_F(KitModels, CopiesShareDataAndTexturesAndOutliveTheOriginal) {
    dir_.Write("ship.mqo", ShipDoc());
    dir_.Write("textures/hull.png", TinyPng());
    const int ship = kit_->LoadModel("ship.mqo");
    kit_->SetModelPosition(ship, {5, 6, 7});
    kit_->SetFrameVisible(ship, 1, false);
    const int copy = kit_->DuplicateModel(ship);
    ASSERT_NE(copy, kit::kInvalid);
    // Only the hull's picture was written, so one image is live, and the copy adds no second one.
    EXPECT_EQ(backend_->LiveImages(), 1);
    ExpectNear(kit_->ModelPosition(copy), {5, 6, 7});  // the original's placement at copy time
    EXPECT_FALSE(kit_->FrameVisible(copy, 1));
    kit_->SetModelPosition(copy, {0, 0, 0});
    ExpectNear(kit_->ModelPosition(ship), {5, 6, 7});  // each copy moves on its own

    // Drawn before the delete, so there is a record to compare with the copy's draw.
    kit_->DrawModel(ship);
    kit_->DeleteModel(ship);
    EXPECT_EQ(backend_->LiveImages(), 1);
    EXPECT_EQ(kit_->FrameCount(ship), 0);
    kit_->DrawModel(copy);
    ASSERT_EQ(backend_->draws.size(), 2u);
    EXPECT_EQ(backend_->draws[0].data, backend_->draws[1].data);
    EXPECT_EQ(backend_->draws[0].textures, backend_->draws[1].textures);
    EXPECT_NE(backend_->draws[1].textures[1], kit::kInvalid);
    kit_->DeleteModel(copy);
    EXPECT_EQ(backend_->LiveImages(), 0);
    // A deleted handle cannot be duplicated. It gives kInvalid, like a failed load.
    EXPECT_EQ(kit_->DuplicateModel(copy), kit::kInvalid);
}

// A copy's placement, with the rotation in radians about x, y and z.
struct Placement {
    const char* what;
    Vec3 position, rotation, scale;
    Vec3 expected;  // where a frame pivot at (10, 0, 0) lands
};

// KitModels already derives from Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second Test base.
class KitFramePosition : public KitModels, public ::testing::WithParamInterface<Placement> {};

TEST_P(KitFramePosition, FollowsTheCopysPlacement) {
    dir_.Write("gun.mqo", MqoDoc(zvtest::PointObject("muzzle", {10, 0, 0})));
    const int gun = kit_->LoadModel("gun.mqo");
    ASSERT_NE(gun, kit::kInvalid);
    const Placement& p = GetParam();
    kit_->SetModelPosition(gun, p.position);
    kit_->SetModelRotation(gun, p.rotation);
    kit_->SetModelScale(gun, p.scale);
    // The order is scale, turns, then position. In the sixth case (10, 0, 0) grows to (30, 0, 0),
    // the turn about y makes it (0, 0, -30), and adding (100, 0, 50) gives (100, 0, 20). The last
    // case fixes x before y: turning about y first would give (0, 0, -10), which the x turn would
    // then swing onto the y axis.
    ExpectNear(kit_->FramePosition(gun, 0), p.expected);
}

// Left-handed, y up: a quarter turn about y takes +x to -z; about z, +x to +y; scale acts first.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitFramePosition,
    ::testing::Values(Placement{"rest", {}, {}, {1, 1, 1}, {10, 0, 0}},
                      Placement{"moved", {1, 2, 3}, {}, {1, 1, 1}, {11, 2, 3}},
                      Placement{"turned about y", {}, {0, kPi / 2, 0}, {1, 1, 1}, {0, 0, -10}},
                      Placement{"turned about z", {}, {0, 0, kPi / 2}, {1, 1, 1}, {0, 10, 0}},
                      Placement{"turned about x", {}, {kPi / 2, 0, 0}, {1, 1, 1}, {10, 0, 0}},
                      Placement{"scaled, turned, moved", {100, 0, 50}, {0, kPi / 2, 0}, {3, 3, 3}, {100, 0, 20}},
                      Placement{"x then y", {}, {kPi / 2, kPi / 2, 0}, {1, 1, 1}, {0, 0, -10}}));

TEST_F(KitModels, FrameMatrixMovesOrTurnsAFrameAboutItsPivot) {
    dir_.Write("ship.mqo", ShipDoc());
    const int ship = kit_->LoadModel("ship.mqo");
    const int turret = kit_->FindFrame(ship, "turret");
    const int muzzle = kit_->FindFrame(ship, "FirePos0");
    ExpectNear(kit_->FramePosition(ship, muzzle), {0, 12, 8});
    // A quarter turn of the turret about its own centre swings the gun on it from +z to +x.
    kit_->SetFrameMatrix(ship, turret, kit::RotationXYZ({0, kPi / 2, 0}));
    // The turret's pivot is the centre of the turn, so it stays put. The gun sits 8 along +z from
    // it, and that offset becomes 8 along +x.
    ExpectNear(kit_->FramePosition(ship, turret), {0, 12, 0});
    ExpectNear(kit_->FramePosition(ship, muzzle), {8, 12, 0});
    // A new matrix replaces the earlier one and does not add to it: the gun is back on +z, only 5
    // higher.
    kit_->SetFrameMatrix(ship, turret, kit::Translation({0, 5, 0}));
    ExpectNear(kit_->FramePosition(ship, turret), {0, 17, 0});
    ExpectNear(kit_->FramePosition(ship, muzzle), {0, 17, 8});
    // A default Mat4 is the identity, which puts the frame back in its rest pose.
    kit_->SetFrameMatrix(ship, turret, kit::Mat4{});
    ExpectNear(kit_->FramePosition(ship, muzzle), {0, 12, 8});
}

TEST_F(KitModels, AnimationsMoveFramesAndTheirChildren) {
    dir_.Write("ship.mqo", ShipDoc());
    // The animation file is found by the model's base name, again without regard to case.
    dir_.Write("Ship.ANIM",
               "pivot turret 0 10 0\n"
               "anim train 60\n"
               "key turret 0\n"
               "key turret 60 turn 0 90 0\n"
               "key FirePos0 30 hide\n"
               "anim rise 100\n"
               "key turret 0\n"
               "key turret 100 move 0 20 0\n"
               "anim raised 10\n"
               "key turret 0 move 0 5 0\n");
    const int ship = kit_->LoadModel("ship.mqo");
    ASSERT_NE(ship, kit::kInvalid);
    ASSERT_EQ(kit_->AnimationCount(ship), 3);
    EXPECT_EQ(kit_->AnimationName(ship, 1), "rise");
    EXPECT_EQ(kit_->AnimationName(ship, 3), "");
    EXPECT_FLOAT_EQ(kit_->AnimationTotalTime(ship, 0), 60.0f);
    EXPECT_FLOAT_EQ(kit_->AnimationTotalTime(ship, 1), 100.0f);
    EXPECT_FLOAT_EQ(kit_->AnimationTotalTime(ship, 3), 0.0f);
    EXPECT_FLOAT_EQ(kit_->AnimationTotalTime(ship, -1), 0.0f);
    const int turret = 1, muzzle = 2;
    // The turret's cube is centred at y 12, but the pivot line moves its pivot to 10, and later
    // positions start from there.
    ExpectNear(kit_->FramePosition(ship, turret), {0, 10, 0});  // the file's pivot

    EXPECT_EQ(kit_->AttachAnimation(ship, 1), 1);
    kit_->SetAnimationTime(ship, 50);
    // Time 50 of 100 gives half of the 20 moved: the turret goes from 10 to 20 and the gun on it
    // from 12 to 22.
    ExpectNear(kit_->FramePosition(ship, turret), {0, 20, 0});  // halfway through the move
    ExpectNear(kit_->FramePosition(ship, muzzle), {0, 22, 8});  // the child rides along
    kit_->SetAnimationTime(ship, 1000);                          // clamped to the end
    ExpectNear(kit_->FramePosition(ship, turret), {0, 30, 0});
    // Times below zero are clamped to the start, where the first key moves nothing.
    kit_->SetAnimationTime(ship, -5);
    ExpectNear(kit_->FramePosition(ship, turret), {0, 10, 0});

    EXPECT_EQ(kit_->AttachAnimation(ship, 0), 0);
    kit_->SetAnimationTime(ship, 60);
    // From the pivot (0, 10, 0) the gun is offset by (0, 2, 8). A quarter turn makes that (8, 2,
    // 0), which lands at (8, 12, 0).
    ExpectNear(kit_->FramePosition(ship, muzzle), {8, 12, 0});  // turned about the turret's pivot
    kit_->DrawModel(ship);
    ASSERT_NE(LastDraw(), nullptr);
    EXPECT_EQ(LastDraw()->visible[muzzle], 0);  // hidden from time 30
    EXPECT_TRUE(kit_->FrameVisible(ship, muzzle));  // the copy's own flag is untouched
    kit_->SetAnimationTime(ship, 15);
    kit_->DrawModel(ship);
    EXPECT_EQ(LastDraw()->visible[muzzle], 0);  // the only key holds before it

    // Attaching starts at time 0; asking for a missing animation leaves the copy in its rest pose.
    EXPECT_EQ(kit_->AttachAnimation(ship, 2), 2);
    // The animation's one key stands at time 0, so its move shows without a SetAnimationTime call:
    // 10 + 5 = 15.
    ExpectNear(kit_->FramePosition(ship, turret), {0, 15, 0});
    EXPECT_EQ(kit_->AttachAnimation(ship, 7), -1);
    ExpectNear(kit_->FramePosition(ship, turret), {0, 10, 0});
    ExpectNear(kit_->FramePosition(ship, muzzle), {0, 12, 8});
    EXPECT_EQ(kit_->AttachAnimation(ship, 1), 1);
    kit_->SetAnimationTime(ship, 100);
    // Detaching drops the pose at once, from the full 20 moved back to the file's pivot.
    kit_->DetachAnimation(ship);
    ExpectNear(kit_->FramePosition(ship, turret), {0, 10, 0});
}

// The unknown frame on the third line refuses the whole animation file, but the model itself still
// loads.
TEST_F(KitModels, ABadAnimationFileLeavesTheModelWithoutAnimations) {
    dir_.Write("ship.mqo", ShipDoc());
    dir_.Write("ship.anim", "pivot turret 0 10 0\nanim train 60\nkey nosuchframe 0\n");
    const int ship = kit_->LoadModel("ship.mqo");
    ASSERT_NE(ship, kit::kInvalid);
    EXPECT_EQ(kit_->AnimationCount(ship), 0);
    EXPECT_EQ(kit_->AttachAnimation(ship, 0), -1);
    // The turret stays at its cube's centre, y 12, even though the pivot line came before the bad
    // one.
    ExpectNear(kit_->FramePosition(ship, 1), {0, 12, 0});  // the bad file's pivot is not taken either
}

TEST_F(KitModels, DrawHandsTheCopysLookToTheRenderer) {
    dir_.Write("ship.mqo", ShipDoc());
    dir_.Write("plain.mqo", MqoDoc("Material 1 {\r\n\t\"a\"\r\n}\r\n" + zvtest::CubeObject("box", {0, 0, 0})));
    dir_.Write("textures/hull.png", TinyPng());
    dir_.Write("other.png", TinyPng());
    const int ship = kit_->LoadModel("ship.mqo");
    const int plain = kit_->LoadModel("plain.mqo");
    const int picture = kit_->LoadImage("other.png");
    ASSERT_NE(picture, kit::kInvalid);
    kit_->SetModelOpacity(ship, 0.25f);
    kit_->SetModelOutline(ship, 0.01f, 0.2f);
    kit_->SetModelDrawMode(ship, 2);
    kit_->SetModelDrawMode(ship, 7);  // not a mode: ignored
    // The override takes the place of one slot only, the first material that names a texture. That
    // is the hull's slot 1 here, and slot 0 stays empty.
    kit_->SetModelTexture(ship, picture);
    kit_->SetModelPosition(ship, {0, 0, 100});
    kit_->SetFrameVisible(ship, 0, false);
    kit_->DrawModel(ship);
    const auto* d = LastDraw();
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->opacity, 0.25f);
    EXPECT_FLOAT_EQ(d->outlineWidth, 0.01f);
    EXPECT_FLOAT_EQ(d->outlineDotWidth, 0.2f);
    EXPECT_EQ(d->drawMode, 2);
    ASSERT_EQ(d->textures.size(), 3u);
    EXPECT_EQ(d->textures[0], kit::kInvalid);
    EXPECT_EQ(d->textures[1], picture);  // the first material with a texture
    // A hidden frame stays in the arrays with its flag at 0, so frame indexes do not shift.
    EXPECT_EQ(d->visible[0], 0);
    // The frame matrix includes the copy's placement: the hull's origin lands where
    // SetModelPosition put the model.
    ExpectNear(kit::TransformPoint(d->world[0], {0, 0, 0}), {0, 0, 100});

    // Setting kInvalid removes the override, and the picture named in the document comes back.
    kit_->SetModelTexture(ship, kit::kInvalid);
    kit_->DrawModel(ship);
    EXPECT_NE(LastDraw()->textures[1], picture);
    EXPECT_NE(LastDraw()->textures[1], kit::kInvalid);

    kit_->SetModelTexture(plain, picture);  // no material has a texture: the first takes it
    kit_->DrawModel(plain);
    EXPECT_EQ(LastDraw()->textures, (std::vector<int>{picture}));

    // Opacity is clamped to the range 0 to 1, so 3 becomes 1 and -1 becomes 0.
    kit_->SetModelOpacity(ship, 3.0f);
    kit_->SetModelOpacity(plain, -1.0f);
    kit_->DrawModel(ship);
    EXPECT_FLOAT_EQ(LastDraw()->opacity, 1.0f);
    kit_->DrawModel(plain);
    EXPECT_FLOAT_EQ(LastDraw()->opacity, 0.0f);
}

TEST_F(KitModels, BadHandlesAreHarmless) {
    dir_.Write("ship.mqo", ShipDoc());
    const int ship = kit_->LoadModel("ship.mqo");
    const int gone = kit_->DuplicateModel(ship);
    kit_->DeleteModel(gone);
    // Deleting the same handle again must do nothing. No model may be made after this point in the
    // test, because freed handles are given out again and gone would then name a good copy.
    kit_->DeleteModel(gone);
    // Three kinds of bad handle: the invalid value, a number that was never given out, and one
    // that has been deleted. Setters must ignore them, and getters answer with zero, an empty
    // name, false or -1.
    for (int h : {kit::kInvalid, 999, gone}) {
        kit_->DrawModel(h);
        kit_->SetModelPosition(h, {1, 2, 3});
        ExpectNear(kit_->ModelPosition(h), {0, 0, 0});
        kit_->SetModelRotation(h, {1, 2, 3});
        kit_->SetModelScale(h, {1, 2, 3});
        kit_->SetModelOpacity(h, 0.5f);
        kit_->SetModelOutline(h, 1, 1);
        kit_->SetModelTexture(h, 0);
        kit_->SetModelDrawMode(h, 2);
        Vec3 min{1, 1, 1}, max{1, 1, 1};
        EXPECT_FALSE(kit_->ModelBounds(h, min, max));
        EXPECT_EQ(kit_->FrameCount(h), 0);
        EXPECT_EQ(kit_->FindFrame(h, "hull"), -1);
        EXPECT_EQ(kit_->FrameName(h, 0), "");
        ExpectNear(kit_->FramePosition(h, 0), {0, 0, 0});
        EXPECT_FALSE(kit_->FrameVisible(h, 0));
        kit_->SetFrameVisible(h, 0, true);
        kit_->SetFrameMatrix(h, 0, kit::Mat4{});
        EXPECT_EQ(kit_->AnimationCount(h), 0);
        EXPECT_EQ(kit_->AnimationName(h, 0), "");
        EXPECT_EQ(kit_->AttachAnimation(h, 0), -1);
        kit_->DetachAnimation(h);
        kit_->SetAnimationTime(h, 1);
        EXPECT_FLOAT_EQ(kit_->AnimationTotalTime(h, 0), 0.0f);
    }
    // Frames out of range on a good copy.
    for (int f : {-1, 4, 1000}) {
        EXPECT_EQ(kit_->FrameName(ship, f), "");
        ExpectNear(kit_->FramePosition(ship, f), {0, 0, 0});
        kit_->SetFrameVisible(ship, f, false);
        kit_->SetFrameMatrix(ship, f, kit::Translation({1, 1, 1}));
        EXPECT_FALSE(kit_->FrameVisible(ship, f));
    }
    // No call so far may have reached the backend. The draw that follows shows that the good copy
    // still works after all the bad calls.
    EXPECT_EQ(backend_->modelDraws, 0);
    kit_->DrawModel(ship);
    EXPECT_EQ(backend_->modelDraws, 1);
}

// Copy c gets the number that a had, so code that keeps a handle past DeleteModel may end up
// steering another model. The data itself lives on through b, which is why c still has its four
// frames.
TEST_F(KitModels, HandlesOfDeletedCopiesAreReused) {
    dir_.Write("ship.mqo", ShipDoc());
    const int a = kit_->LoadModel("ship.mqo");
    const int b = kit_->DuplicateModel(a);
    kit_->DeleteModel(a);
    const int c = kit_->DuplicateModel(b);
    EXPECT_EQ(c, a);
    EXPECT_EQ(kit_->FrameCount(c), 4);
}

}  // namespace
