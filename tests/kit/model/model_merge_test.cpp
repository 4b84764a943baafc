// Merged models on the headless backend: one frame placed where the pieces say, a run per material
// and picture, pictures that outlive the copies they came from, the outline kept at the pieces'
// width, boxes for the coarse kind, and bad pieces left out.
#include <gtest/gtest.h>

#include <algorithm>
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

// ---- lean merges: coarse faces as few quads, outline hulls without the faces that never show ----

struct Shape {
    const char* name;
    std::vector<std::array<int, 3>> plain, painted;  // cells of plain and of textured copies
    bool coarse;
    int leanTriangles, oldTriangles;  // of the surface
    int leanHull, oldHull;            // triangles of the outline hull
};

// Cells of a cube `n` wide, less those listed.
std::vector<std::array<int, 3>> Block(int n, std::vector<std::array<int, 3>> less = {}) {
    std::vector<std::array<int, 3>> out;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            for (int z = 0; z < n; ++z)
                if (std::find(less.begin(), less.end(), std::array<int, 3>{x, y, z}) == less.end()) out.push_back({x, y, z});
    return out;
}

class LeanMerges : public MergeModels, public ::testing::WithParamInterface<Shape> {
protected:
    struct Made {
        int triangles = 0, hull = 0;
        double area[6] = {};  // of the surface, by the way it faces (-x, +x, -y, +y, -z, +z)
    };
    Made Merge(const Shape& shape, bool lean) {
        std::vector<kit::MergePiece> pieces;
        for (const auto& c : shape.plain) pieces.push_back(Piece(Copy(plain_), c[0], c[1], c[2]));
        for (const auto& c : shape.painted) pieces.push_back(Piece(Copy(painted_), c[0], c[1], c[2]));
        const int merged = kit_->MergeModels(pieces.data(), static_cast<int>(pieces.size()), 30.0f, shape.coarse,
                                             kit::kInvalid, lean);
        Made out;
        out.triangles = kit_->ModelTriangleCount(merged);
        kit_->DrawModel(merged);
        if (!backend_->data) return out;
        const kit::ModelData& d = *backend_->data;
        if (d.frames.size() > 1) out.hull = static_cast<int>(d.frames[1].indices.size() / 3);
        const kit::FrameData& f = d.frames[0];
        for (std::size_t i = 0; i + 3 <= f.indices.size(); i += 3) {
            const float* a = f.vertices[f.indices[i]].position;
            const float* b = f.vertices[f.indices[i + 1]].position;
            const float* c = f.vertices[f.indices[i + 2]].position;
            const Vec3 n = kit::Cross(Vec3{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, Vec3{c[0] - a[0], c[1] - a[1], c[2] - a[2]});
            const float along[3] = {n.x, n.y, n.z};
            for (int axis = 0; axis < 3; ++axis)
                if (std::fabs(along[axis]) > 1e-3f) out.area[2 * axis + (along[axis] > 0 ? 1 : 0)] += std::fabs(along[axis]) * 0.5;
        }
        return out;
    }
};

TEST_P(LeanMerges, CoverTheSameSurfaceWithFewerTriangles) {
    const Shape& shape = GetParam();
    const Made lean = Merge(shape, true), old = Merge(shape, false);
    EXPECT_EQ(old.triangles, shape.oldTriangles);
    EXPECT_EQ(lean.triangles, shape.leanTriangles);
    EXPECT_EQ(old.hull, shape.oldHull);
    EXPECT_EQ(lean.hull, shape.leanHull);
    // The same area facing each way: the quads lie where the faces they stand for lay.
    for (int face = 0; face < 6; ++face) EXPECT_NEAR(lean.area[face], old.area[face], 1e-2) << "face " << face;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LeanMerges,
    ::testing::Values(
        // A solid coarse cube 3 wide: a quad a side; the middle box is hidden on every side, so the
        // six boxes around it leave out the hull face toward it.
        Shape{"coarse_solid", Block(3), {}, true, 12, 54 * 2, 26 * 12 - 6 * 2, 26 * 12},
        // An L of three boxes in one plane: ten quads.
        Shape{"coarse_l", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, true, 20, 28, 36, 36},
        // A textured box keeps its own faces (its picture is laid once a face) and splits the row.
        Shape{"coarse_painted_middle", {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}}, true, 28, 28, 36, 36},
        // Near pieces keep their own triangles; the hull loses the faces toward the hidden middle.
        Shape{"pieces_solid", Block(3), {}, false, 54 * 2, 54 * 2, 26 * 12 - 6 * 2, 26 * 12},
        // A hollow cube: the empty middle is walled in, so the faces toward it never show.
        Shape{"pieces_hollow", Block(3, {{1, 1, 1}}), {}, false, (54 + 6) * 2, (54 + 6) * 2, 26 * 12 - 6 * 2, 26 * 12},
        // A hole in one wall lets the air in: every face toward the middle may show through it.
        Shape{"pieces_open", Block(3, {{1, 1, 1}, {1, 1, 0}}), {}, false, (53 + 4 + 5) * 2, (53 + 4 + 5) * 2, 25 * 12,
              25 * 12}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST_F(MergeModels, LeanHullsShadeACornerOnceWhereItsFacesMeet) {
    // A cube's hull pushes its three corners at one place the same way: one corner serves them all.
    for (const bool lean : {false, true}) {
        const kit::MergePiece piece = Piece(Copy(plain_), 0, 0, 0);
        const int merged = kit_->MergeModels(&piece, 1, 30.0f, false, kit::kInvalid, lean);
        kit_->DrawModel(merged);
        ASSERT_TRUE(backend_->data);
        ASSERT_EQ(backend_->data->frames.size(), 2u);
        const kit::FrameData& hull = backend_->data->frames[1];
        EXPECT_EQ(hull.indices.size(), 36u);
        EXPECT_EQ(hull.vertices.size(), lean ? 8u : 24u);
    }
}
