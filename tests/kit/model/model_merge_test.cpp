// Merged models on the headless backend: one frame placed where the pieces say, a run per material
// and picture, pictures that outlive the copies they came from, the outline kept at the pieces'
// width, boxes for the coarse kind, and bad pieces left out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "kit/model/model_docs.h"
#include "support/temp_dir.h"

namespace {

using kit::Vec3;

class LastDrawBackend : public kit::HeadlessBackend {
public:
    std::shared_ptr<const kit::ModelData> data;
    std::vector<int> textures;
    std::vector<kit::Mat4> world;
    float outline = 0.0f;
    int liveImagesAtDraw = 0;

    void DrawModel(const kit::ModelDrawItem& item) override {
        HeadlessBackend::DrawModel(item);
        data = item.data;
        textures.assign(item.textures, item.textures + item.textureCount);
        world.assign(item.frameWorld, item.frameWorld + item.frameCount);
        outline = item.outlineWidth;
        liveImagesAtDraw = LiveImages();
    }
};

std::string TinyPng() {
    return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\0\0\0\0", 33);
}

class MergeModels : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("paint.png", TinyPng());
        // A cube 10 wide: its top in a textured material, the rest plain.
        std::string cube = zvtest::CubeObject("cube", {0, 0, 0}, 5.0f, "", 0);
        dir_.Write("plain.mqo", zvtest::MqoDoc("Material 1 {\r\n\t\"steel\" col(0.5 0.5 0.5 1)\r\n}\r\n" + cube));
        dir_.Write("painted.mqo", zvtest::MqoDoc("Material 1 {\r\n\t\"paint\" tex(\"paint.png\")\r\n}\r\n" + cube));
        auto backend = std::make_unique<LastDrawBackend>();
        backend_ = backend.get();
        kit_ = std::make_unique<kit::Kit>(std::move(backend));
        ASSERT_EQ(kit_->Init(kit::StartOptions{}), 0);
        plain_ = kit_->LoadModel("plain.mqo");
        painted_ = kit_->LoadModel("painted.mqo");
        ASSERT_NE(plain_, kit::kInvalid);
        ASSERT_NE(painted_, kit::kInvalid);
    }

    int Copy(int model) {
        const int c = kit_->DuplicateModel(model);
        kit_->SetModelScale(c, {3, 3, 3});
        kit_->SetModelOutline(c, 0.01f, 0.2f);
        return c;
    }

    static kit::MergePiece Piece(int model, int x, int y, int z, bool drawn = true) {
        kit::MergePiece p;
        p.model = model;
        p.position = {x * 30.0f, y * 30.0f, z * 30.0f};
        p.cell[0] = x, p.cell[1] = y, p.cell[2] = z;
        p.drawn = drawn;
        return p;
    }

    zvtest::TempDir dir_;
    LastDrawBackend* backend_ = nullptr;
    std::unique_ptr<kit::Kit> kit_;
    int plain_ = kit::kInvalid, painted_ = kit::kInvalid;
};

TEST_F(MergeModels, OneFrameAtThePiecesPlacesWithARunPerMaterialAndPicture) {
    const kit::MergePiece pieces[] = {Piece(Copy(plain_), 0, 0, 0), Piece(Copy(painted_), 0, 0, 1),
                                      Piece(Copy(painted_), 0, 0, 3)};
    const int merged = kit_->MergeModels(pieces, 3, 30.0f, false);
    ASSERT_NE(merged, kit::kInvalid);
    EXPECT_EQ(kit_->ModelTriangleCount(merged), 36 - 4);
    Vec3 lo, hi;
    ASSERT_TRUE(kit_->ModelBounds(merged, lo, hi));
    EXPECT_NEAR(lo.z, -15.0f, 1e-3f);
    EXPECT_NEAR(hi.z, 105.0f, 1e-3f);
    kit_->SetModelPosition(merged, {1000, 0, 0});
    kit_->DrawModel(merged);
    ASSERT_TRUE(backend_->data);
    // The surface, then the outline hull of every piece that shows, shared faces and all (their hulls
    // draw the seams between neighbours).
    ASSERT_EQ(backend_->data->frames.size(), 2u);
    EXPECT_EQ(backend_->data->frames[1].indices.size(), 3u * 36u);
    const kit::FrameData& f = backend_->data->frames[0];
    ASSERT_EQ(f.ranges.size(), 2u);
    ASSERT_EQ(backend_->textures.size(), 2u);
    // The painted material holds both painted cubes (twelve and ten triangles) and names the picture.
    int paintedRun = -1;
    for (std::size_t r = 0; r < f.ranges.size(); ++r)
        if (backend_->textures[static_cast<std::size_t>(f.ranges[r].material)] != kit::kInvalid) paintedRun = static_cast<int>(r);
    ASSERT_GE(paintedRun, 0);
    EXPECT_EQ(f.ranges[static_cast<std::size_t>(paintedRun)].count, 3u * 22u);
    EXPECT_NEAR(backend_->world[0].m[12], 1000.0f, 1e-3f);
    // The outline pushes out as far as each block's own did: width times radius stays the same.
    const float blockPush = 0.01f * std::sqrt(3.0f) * 5.0f * 3.0f;
    const float mergedRadius = Length(hi - lo) * 0.5f;
    EXPECT_NEAR(backend_->outline * mergedRadius, blockPush, 1e-3f);
}

TEST_F(MergeModels, PlainColoursShareOneRunThroughAColourStrip) {
    std::string cube = zvtest::CubeObject("cube", {0, 0, 0}, 5.0f, "", 0);
    dir_.Write("red.mqo", zvtest::MqoDoc("Material 1 {\r\n\t\"red\" col(1 0 0 1)\r\n}\r\n" + cube));
    const int red = kit_->LoadModel("red.mqo");
    const kit::MergePiece pieces[] = {Piece(Copy(plain_), 0, 0, 0), Piece(Copy(red), 0, 0, 1)};
    const int writes = backend_->pixelWrites;
    const int merged = kit_->MergeModels(pieces, 2, 30.0f, false);
    EXPECT_EQ(backend_->pixelWrites, writes + 1) << "one strip of two colours";
    kit_->DrawModel(merged);
    ASSERT_TRUE(backend_->data);
    const kit::FrameData& f = backend_->data->frames[0];
    ASSERT_EQ(f.ranges.size(), 1u);
    EXPECT_EQ(f.ranges[0].count, 3u * 20u);
    const int strip = backend_->textures[static_cast<std::size_t>(f.ranges[0].material)];
    int w = 0, h = 0;
    ASSERT_TRUE(kit_->ImageSize(strip, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // Each cube's corners point at its own texel: the plain one's ten triangles come first.
    for (std::uint32_t i = 0; i < f.ranges[0].count; ++i) {
        const kit::Vertex& v = f.vertices[f.indices[i]];
        EXPECT_FLOAT_EQ(v.uv[0], i >= 30 ? 0.75f : 0.25f) << i;
        EXPECT_FLOAT_EQ(v.uv[1], 0.5f);
    }
    const kit::MaterialData& look = backend_->data->materials[static_cast<std::size_t>(f.ranges[0].material)];
    EXPECT_EQ(look.colour[0], 1.0f);
    kit_->DeleteModel(merged);
    EXPECT_FALSE(kit_->ImageSize(strip, w, h)) << "the strip goes with the merged model";
}

TEST_F(MergeModels, PicturesOutliveTheCopiesTheyCameFrom) {
    const int copy = Copy(painted_);
    const kit::MergePiece piece = Piece(copy, 0, 0, 0);
    const int merged = kit_->MergeModels(&piece, 1, 30.0f, false);
    kit_->DeleteModel(copy);
    kit_->DeleteModel(painted_);
    kit_->DrawModel(merged);
    ASSERT_EQ(backend_->textures.size(), 1u);
    EXPECT_NE(backend_->textures[0], kit::kInvalid);
    EXPECT_EQ(backend_->liveImagesAtDraw, 1) << "the picture is still loaded";
    kit_->DeleteModel(merged);
    EXPECT_EQ(backend_->LiveImages(), 0) << "and goes with the last model that uses it";
}

TEST_F(MergeModels, NeighboursThatAreNotDrawnStillHideFaces) {
    const kit::MergePiece pieces[] = {Piece(Copy(plain_), 0, 0, 0), Piece(Copy(plain_), 1, 0, 0, false),
                                      Piece(Copy(plain_), 0, 1, 0, false)};
    EXPECT_EQ(kit_->ModelTriangleCount(kit_->MergeModels(pieces, 3, 30.0f, false)), 8);
}

TEST_F(MergeModels, APieceHiddenOnEverySideHasNoOutline) {
    std::vector<kit::MergePiece> pieces = {Piece(Copy(plain_), 1, 1, 1)};
    for (const auto& d : {std::array<int, 3>{0, 1, 1}, {2, 1, 1}, {1, 0, 1}, {1, 2, 1}, {1, 1, 0}, {1, 1, 2}})
        pieces.push_back(Piece(Copy(plain_), d[0], d[1], d[2], false));
    const int merged = kit_->MergeModels(pieces.data(), static_cast<int>(pieces.size()), 30.0f, false);
    EXPECT_EQ(kit_->ModelTriangleCount(merged), 0);
    kit_->DrawModel(merged);
    ASSERT_TRUE(backend_->data);
    EXPECT_EQ(backend_->data->frames.size(), 1u) << "no outline frame";
}

TEST_F(MergeModels, CoarseModelsAreBoxesWithoutSharedFaces) {
    // Even a copy turned and shrunk stands as a whole box filling its cell.
    const int small = Copy(plain_);
    kit_->SetModelScale(small, {1, 1, 1});
    kit::MergePiece pieces[] = {Piece(Copy(painted_), 0, 0, 0), Piece(small, 0, 0, 1), Piece(Copy(plain_), 0, 0, 2, false)};
    pieces[1].rotation = {0.3f, 0.0f, 0.0f};
    const int merged = kit_->MergeModels(pieces, 3, 30.0f, true);
    EXPECT_EQ(kit_->ModelTriangleCount(merged), 24 - 2 - 2 - 2);
    Vec3 lo, hi;
    ASSERT_TRUE(kit_->ModelBounds(merged, lo, hi));
    EXPECT_NEAR(hi.z - lo.z, 60.0f, 1e-3f);
}

TEST_F(MergeModels, RemakingKeepsTheHandleAndItsPlace) {
    kit::MergePiece pieces[] = {Piece(Copy(plain_), 0, 0, 0), Piece(Copy(plain_), 0, 0, 1)};
    const int merged = kit_->MergeModels(pieces, 2, 30.0f, false);
    kit_->SetModelPosition(merged, {5, 6, 7});
    EXPECT_EQ(kit_->MergeModels(pieces, 1, 30.0f, false, merged), merged);
    EXPECT_EQ(kit_->ModelTriangleCount(merged), 12);
    const Vec3 at = kit_->ModelPosition(merged);
    EXPECT_EQ(at.x, 5.0f);
    EXPECT_EQ(at.z, 7.0f);
}

TEST_F(MergeModels, BadPiecesAreLeftOut) {
    const int gone = Copy(plain_);
    kit_->DeleteModel(gone);
    const int faint = Copy(plain_);
    kit_->SetModelOpacity(faint, 0.5f);
    const int glowing = Copy(plain_);
    kit_->SetModelDrawMode(glowing, 2);
    kit::MergePiece pieces[] = {Piece(gone, 0, 0, 0), Piece(faint, 1, 0, 0), Piece(glowing, 2, 0, 0),
                                Piece(Copy(plain_), 3, 0, 0), Piece(Copy(plain_), 4, 0, 0), Piece(-7, 5, 0, 0)};
    pieces[4].position.x = std::nanf("");
    const int merged = kit_->MergeModels(pieces, 6, 30.0f, false);
    EXPECT_EQ(kit_->ModelTriangleCount(merged), 12) << "one good piece, hiding nothing and hidden by nothing";
    // A merged model is not a piece of another, nor is a plain copy a merged model to remake.
    const kit::MergePiece nested = Piece(merged, 0, 0, 0);
    EXPECT_EQ(kit_->ModelTriangleCount(kit_->MergeModels(&nested, 1, 30.0f, false)), 0);
    EXPECT_EQ(kit_->MergeModels(pieces, 6, 30.0f, false, plain_), kit::kInvalid);
    EXPECT_EQ(kit_->MergeModels(pieces, 6, 30.0f, false, 12345), kit::kInvalid);
    // No pieces, or a cell size that is no size: an empty model.
    EXPECT_EQ(kit_->ModelTriangleCount(kit_->MergeModels(nullptr, 3, 30.0f, false)), 0);
    EXPECT_EQ(kit_->ModelTriangleCount(kit_->MergeModels(pieces, -1, 30.0f, false)), 0);
    EXPECT_EQ(kit_->ModelTriangleCount(kit_->MergeModels(pieces, 6, std::nanf(""), false)), 0);
}

}  // namespace
