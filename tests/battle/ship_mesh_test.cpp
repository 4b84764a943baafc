// Ship meshes: still blocks merged slab by slab without the faces neighbours hide from each other,
// merged again when a block is lost, turns or moves, blocks that animate or turn drawn one by one,
// far ships drawn from boxes, and block by block while a slab waits for its merge.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "battle/mechanism.h"
#include "battle/ship_mesh.h"
#include "data/block_table.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "support/temp_dir.h"

namespace {

constexpr float kPi = 3.14159265f;

std::string Document(const std::string& vertices, int vertexCount, const std::string& faces, int faceCount) {
    return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"block\" {\r\n\tvertex " +
           std::to_string(vertexCount) + " {\r\n" + vertices + "\t}\r\n\tface " + std::to_string(faceCount) +
           " {\r\n" + faces + "\t}\r\n}\r\nEof\r\n";
}

// A cube 10 units wide (30 once the battle's scale of three is applied: one cell).
std::string CubeDoc() {
    return Document(
        "\t\t-5 -5 -5\r\n\t\t5 -5 -5\r\n\t\t5 5 -5\r\n\t\t-5 5 -5\r\n\t\t-5 -5 5\r\n\t\t5 -5 5\r\n\t\t5 5 5\r\n\t\t-5 5 5\r\n", 8,
        "\t\t4 V(0 3 2 1)\r\n\t\t4 V(4 5 6 7)\r\n\t\t4 V(0 4 7 3)\r\n\t\t4 V(1 2 6 5)\r\n\t\t4 V(0 1 5 4)\r\n"
        "\t\t4 V(3 7 6 2)\r\n",
        6);
}

// A wedge: full bottom (-y) and back (+z) faces, a slope down to the front, triangles at -x and +x.
// Eight triangles.
std::string WedgeDoc() {
    return Document("\t\t-5 -5 -5\r\n\t\t5 -5 -5\r\n\t\t5 -5 5\r\n\t\t-5 -5 5\r\n\t\t-5 5 5\r\n\t\t5 5 5\r\n", 6,
                    "\t\t4 V(0 1 2 3)\r\n\t\t4 V(3 2 5 4)\r\n\t\t4 V(0 4 5 1)\r\n\t\t3 V(0 3 4)\r\n\t\t3 V(1 5 2)\r\n", 5);
}

class ShipMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("cube.mqo", CubeDoc());
        dir_.Write("wedge.mqo", WedgeDoc());
        auto backend = std::make_unique<kit::HeadlessBackend>();
        backend_ = backend.get();
        kit_ = std::make_unique<kit::Kit>(std::move(backend));
        ASSERT_EQ(kit_->Init(kit::StartOptions{}), 0);
        cube_ = kit_->LoadModel("cube.mqo");
        wedge_ = kit_->LoadModel("wedge.mqo");
        ASSERT_NE(cube_, kit::kInvalid);
        ASSERT_NE(wedge_, kit::kInvalid);
        ship_ = std::make_unique<zv::BattleShip>();
        for (auto& layer : ship_->weaponOfCell)
            for (auto& row : layer)
                for (auto& cell : row) cell = -1;
        ship_->weight = 1.0f;
        ship_->position[0] = 100.0f;
        kit_->SetCameraNearFar(1.0f, 50000.0f);
        kit_->SetCamera({240, 1500, -1500}, {240, 0, 240});
        view_.eye = kit_->CameraEye();
        view_.lookAt = kit_->CameraTarget();
    }

    zv::ShipCell& Put(int l, int r, int c, int model, float turn = 0.0f) {
        zv::ShipCell& cell = ship_->cells[l][r][c];
        cell.model = kit_->DuplicateModel(model);
        kit_->SetModelScale(cell.model, {3, 3, 3});
        kit_->SetModelOutline(cell.model, 0.01f, 0.2f);
        cell.present = 1;
        cell.blockType = model;
        cell.offset[0] = static_cast<float>(l * zv::CellSize);
        cell.offset[1] = static_cast<float>(r * zv::CellSize);
        cell.offset[2] = static_cast<float>(c * zv::CellSize);
        cell.rotation[1] = turn;
        ++ship_->lineBlockCount[l][c];
        return cell;
    }

    // What the damage model leaves of a lost block.
    void Lose(int l, int r, int c) {
        zv::ShipCell& cell = ship_->cells[l][r][c];
        kit_->DeleteModel(cell.model);
        cell.model = kit::kInvalid;
        cell.present = 0;
        cell.state = -3;
        --ship_->lineBlockCount[l][c];
    }

    // Turns the ship as the world does: every offset about the ship's position, and its heading.
    void TurnShip(float offsetAngle, float headingAngle) {
        const float cs = std::cos(offsetAngle), sn = std::sin(offsetAngle);
        for (auto& layer : ship_->cells)
            for (auto& row : layer)
                for (zv::ShipCell& cell : row) {
                    const float x = cell.offset[0], z = cell.offset[2];
                    cell.offset[0] = cs * x + sn * z;
                    cell.offset[2] = cs * z - sn * x;
                }
        ship_->rotation[1] += headingAngle;
    }

    int Draw() {
        const int before = backend_->modelDraws;
        meshes_.Draw(*kit_, 0, *ship_, view_);
        return backend_->modelDraws - before;
    }
    int Triangles(int slab = 0) { return kit_->ModelTriangleCount(meshes_.SlabModel(0, slab)); }

    zvtest::TempDir dir_;
    kit::HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<kit::Kit> kit_;
    std::unique_ptr<zv::BattleShip> ship_;
    zv::ShipMeshes meshes_;
    zv::ShipView view_;
    int cube_ = kit::kInvalid, wedge_ = kit::kInvalid;
};

struct PairCase {
    const char* name;
    int dl, dr, dc;     // where the cube stands from the first block
    bool wedge;         // the first block is a wedge (else a cube)
    float turn;         // the first block's own turn about y
    int triangles;      // of the merged slab
};

class ShipMeshPairs : public ShipMeshTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ShipMeshPairs, NeighboursLeaveOutOnlyTheFacesTheyCover) {
    const PairCase& p = GetParam();
    Put(1, 1, 1, p.wedge ? wedge_ : cube_, p.turn);
    Put(1 + p.dl, 1 + p.dr, 1 + p.dc, cube_);
    EXPECT_EQ(Draw(), 1) << "one draw for the whole slab";
    EXPECT_EQ(Triangles(), p.triangles);
    EXPECT_EQ(meshes_.LooseBlocks(0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShipMeshPairs,
    ::testing::Values(PairCase{"CubesSideBySideAlongLayers", 1, 0, 0, false, 0.0f, 20},
                      PairCase{"CubesOneAboveTheOther", 0, 1, 0, false, 0.0f, 20},
                      PairCase{"CubesAlongColumns", 0, 0, 1, false, 0.0f, 20},
                      PairCase{"CubesACellApart", 0, 0, 2, false, 0.0f, 24},
                      PairCase{"CubesTouchingAtAnEdgeOnly", 1, 1, 0, false, 0.0f, 24},
                      // The wedge's full back face meets the cube's: both go.
                      PairCase{"WedgeBackAgainstCube", 0, 0, 1, true, 0.0f, 16},
                      // Turned half round, its slope faces the cube: the cube's face shows.
                      PairCase{"WedgeSlopeTowardsCube", 0, 0, 1, true, kPi, 20},
                      // Turned a quarter, its triangle side lies on the cube's face: only it goes.
                      PairCase{"WedgeSideAgainstCube", 0, 0, 1, true, kPi / 2, 19},
                      // Sitting on the cube its full bottom hides the cube's top, and the other way.
                      PairCase{"WedgeOnTopOfCube", 0, -1, 0, true, 0.0f, 16}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST_F(ShipMeshTest, ALostBlockBringsBackItsNeighboursFace) {
    Put(1, 1, 1, cube_);
    Put(1, 1, 2, cube_);
    Put(1, 1, 3, cube_);
    Draw();
    EXPECT_EQ(Triangles(), 28);
    const int merges = meshes_.Merges(0);
    Draw();
    EXPECT_EQ(meshes_.Merges(0), merges) << "nothing changed, nothing merged";
    Lose(1, 1, 2);
    Draw();
    EXPECT_EQ(Triangles(), 24) << "both neighbours show their faces again";
    EXPECT_EQ(meshes_.Merges(0), merges + 1) << "only the slab that lost the block";
}

TEST_F(ShipMeshTest, BlocksOnBothSidesOfASlabEdgeHideEachOther) {
    Put(zv::ShipSlabLayers - 1, 0, 0, cube_);
    Put(zv::ShipSlabLayers, 0, 0, cube_);
    Put(3 * zv::ShipSlabLayers, 0, 0, cube_);
    Draw();
    EXPECT_EQ(Triangles(0), 10);
    EXPECT_EQ(Triangles(1), 10);
    const int merges = meshes_.Merges(0);
    Lose(zv::ShipSlabLayers, 0, 0);
    Draw();
    EXPECT_EQ(Triangles(0), 12);
    EXPECT_EQ(Triangles(1), 0);
    EXPECT_EQ(meshes_.Merges(0), merges + 2) << "the slab that lost it and its neighbour, not the far one";
}

TEST_F(ShipMeshTest, ABlockThatTurnsIsMergedAgain) {
    zv::ShipCell& wedge = Put(1, 1, 1, wedge_);
    Put(1, 1, 2, cube_);
    Draw();
    EXPECT_EQ(Triangles(), 16);
    wedge.rotation[1] = kPi;
    Draw();
    EXPECT_EQ(Triangles(), 20);
}

struct MovingCase {
    const char* name;
    void (*set)(zv::BattleShip&, zv::ShipCell&, zv::ShipView&);
    bool oneByOne;
};

class ShipMeshMoving : public ShipMeshTest, public ::testing::WithParamInterface<MovingCase> {};

TEST_P(ShipMeshMoving, BlocksWhoseLookChangesAreDrawnOneByOne) {
    Put(1, 1, 1, cube_);
    zv::ShipCell& other = Put(1, 1, 2, cube_);
    GetParam().set(*ship_, other, view_);
    const int draws = Draw();
    if (GetParam().oneByOne) {
        EXPECT_EQ(meshes_.LooseBlocks(0), 1);
        EXPECT_EQ(Triangles(), 12) << "left out of the mesh, and hiding none of its neighbour";
        EXPECT_EQ(draws, 2) << "the slab, then the block on its own";
    } else {
        EXPECT_EQ(meshes_.LooseBlocks(0), 0);
        EXPECT_EQ(Triangles(), 20);
        EXPECT_EQ(draws, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShipMeshMoving,
    ::testing::Values(
        MovingCase{"LoopingAnimation",
                   [](zv::BattleShip&, zv::ShipCell& c, zv::ShipView&) { c.animIndex = 0, c.animKind = 1; }, true},
        MovingCase{"LoopingAnimationWithAnimationsOff",
                   [](zv::BattleShip&, zv::ShipCell& c, zv::ShipView& v) {
                       c.animIndex = 0, c.animKind = 1;
                       v.animate = false;
                   },
                   false},
        MovingCase{"DestructionWithAnimationsOff",
                   [](zv::BattleShip&, zv::ShipCell& c, zv::ShipView& v) {
                       c.animIndex = 1, c.animKind = 4;
                       v.animate = false;
                   },
                   true},
        MovingCase{"Turret", [](zv::BattleShip&, zv::ShipCell& c, zv::ShipView&) { c.blockKind = zv::BlockTurret; },
                   true},
        MovingCase{"WeaponMount", [](zv::BattleShip& s, zv::ShipCell&, zv::ShipView&) { s.weaponOfCell[1][1][2] = 0; },
                   true},
        MovingCase{"MovedByTheMechanism",
                   [](zv::BattleShip& s, zv::ShipCell&, zv::ShipView&) {
                       s.cellStepsLeft[1][1][2] = 3;
                       s.mechanism.framesLeft = 3;
                   },
                   true},
        MovingCase{"TiltedAboutZ", [](zv::BattleShip&, zv::ShipCell& c, zv::ShipView&) { c.rotation[2] = 0.3f; }, true},
        MovingCase{"StillBlockWithAnAnimationNotRunning",
                   [](zv::BattleShip&, zv::ShipCell& c, zv::ShipView&) { c.animIndex = 0, c.animKind = 0; }, false}),
    [](const ::testing::TestParamInfo<MovingCase>& info) { return std::string(info.param.name); });

TEST_F(ShipMeshTest, AMovedPartIsMergedWhereItStopped) {
    Put(1, 1, 1, cube_);
    zv::ShipCell& part = Put(1, 1, 2, cube_);
    Draw();
    EXPECT_EQ(Triangles(), 20);
    // The mechanism slides it up a cell over a few frames: drawn on its own meanwhile.
    ship_->mechanism.framesLeft = 2;
    ship_->cellStepsLeft[1][1][2] = 2;
    part.offset[1] += 15.0f;
    Draw();
    EXPECT_EQ(meshes_.LooseBlocks(0), 1);
    EXPECT_EQ(Triangles(), 12);
    ship_->mechanism.framesLeft = 0;
    ship_->cellStepsLeft[1][1][2] = 0;
    part.offset[1] += 15.0f;
    Draw();
    EXPECT_EQ(meshes_.LooseBlocks(0), 0);
    EXPECT_EQ(Triangles(), 24) << "a cell above its old place touches its old neighbour at an edge only";
}

TEST_F(ShipMeshTest, TurningTheShipKeepsItsMeshesUnlessItsBlocksTurnedOtherwise) {
    Put(1, 1, 1, cube_);
    Put(1, 1, 2, cube_);
    Put(6, 1, 2, wedge_);
    Draw();
    const int merges = meshes_.Merges(0);
    for (int i = 0; i < 20; ++i) {
        TurnShip(0.05f, 0.05f);
        Draw();
    }
    EXPECT_EQ(meshes_.Merges(0), merges) << "the whole ship turned as one";
    // Blocks turned by another angle than the heading (the heading wrapped round, say): merged afresh.
    TurnShip(0.05f, 0.05f - 2.0f * kPi + 0.001f);
    Draw();
    EXPECT_GT(meshes_.Merges(0), merges);
    EXPECT_EQ(Triangles(0) + Triangles(1), 28);
}

TEST_F(ShipMeshTest, FarShipsAreDrawnFromBoxes) {
    Put(1, 1, 1, wedge_);
    Put(1, 1, 2, cube_);
    Draw();
    EXPECT_FALSE(meshes_.DrewCoarse(0));
    view_.coarseBeyond = 10.0f;
    EXPECT_EQ(Draw(), 1);
    EXPECT_TRUE(meshes_.DrewCoarse(0));
    // Lean (as made): the two boxes' faces in one plane and paint are one quad each.
    EXPECT_EQ(kit_->ModelTriangleCount(meshes_.CoarseModel(0)), 12) << "a quad a side";
    meshes_.SetLean(false);
    Draw();
    EXPECT_EQ(kit_->ModelTriangleCount(meshes_.CoarseModel(0)), 20) << "two boxes without the face they share";
    meshes_.SetLean(true);
    Lose(1, 1, 2);
    Draw();
    EXPECT_EQ(kit_->ModelTriangleCount(meshes_.CoarseModel(0)), 12);
}

TEST_F(ShipMeshTest, SlabsWaitingForTheirMergeAreDrawnBlockByBlock) {
    Put(1, 1, 1, cube_);
    Put(1, 1, 2, cube_);
    Put(5, 1, 2, cube_);
    view_.mergesPerFrame = 0;
    EXPECT_EQ(Draw(), 3);
    EXPECT_EQ(meshes_.SlabModel(0, 0), kit::kInvalid);
    view_.mergesPerFrame = 1;
    EXPECT_EQ(Draw(), 2) << "the first slab merged, the second still block by block";
    EXPECT_EQ(Draw(), 2) << "both merged";
}

TEST_F(ShipMeshTest, ForgettingAShipFreesItsModels) {
    Put(1, 1, 1, cube_);
    Draw();
    const int slab = meshes_.SlabModel(0, 0);
    ASSERT_NE(slab, kit::kInvalid);
    meshes_.Forget(*kit_, 0);
    EXPECT_EQ(meshes_.SlabModel(0, 0), kit::kInvalid);
    EXPECT_EQ(kit_->ModelTriangleCount(slab), 0);
    EXPECT_EQ(Draw(), 1) << "merged afresh";
}

TEST_F(ShipMeshTest, BrokenCellsNeverReachTheMesh) {
    zv::ShipCell& cell = Put(1, 1, 1, cube_);
    Put(1, 1, 2, cube_);
    cell.offset[0] = std::nanf("");
    Draw();
    EXPECT_EQ(Triangles(), 12);
    ship_->rotation[1] = std::nanf("");
    Draw();  // nothing to check but that it neither crashes nor merges garbage
    EXPECT_LE(Triangles(), 12);
}

}  // namespace
