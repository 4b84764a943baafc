// The renderer's fill saving: the order of opaque draws and the fit of a layer's texture map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kit/fill_order.h"

namespace {

using kit::FrameData;
using kit::LayerUvMap;
using kit::OpaqueDraw;
using kit::OpaqueRank;

// Returns the drawing order as indexes into draws, so an expected {1, 2, 0} means that the second
// draw given comes first.
std::vector<int> Order(const std::vector<OpaqueDraw>& draws) {
    std::vector<int> out;
    kit::FrontToBackOrder(draws, out);
    return out;
}

TEST(FrontToBackOrder, ObjectsNearestFirstThenSurfacesThenTheBackdrop) {
    struct Case {
        const char* what;
        std::vector<OpaqueDraw> draws;
        std::vector<int> order;
    };
    // A comparison with NaN is false both ways, which would break the strict ordering a sort
    // needs. The last case therefore pins such a distance to one fixed place, in front of 40.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // In the ranks case the ships at 20 and 900 (indexes 3 and 2) come before the surface and the
    // backdrop, although both of those have distance 0.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"nearest first", {{300, OpaqueRank::Object}, {10, OpaqueRank::Object}, {50, OpaqueRank::Object}}, {1, 2, 0}},
        {"equal distances keep their order", {{5, OpaqueRank::Object}, {5, OpaqueRank::Object}, {1, OpaqueRank::Object}}, {2, 0, 1}},
        // The sky is drawn last however near its dome, the sea after the ships standing on it.
        {"ranks before distance",
         {{0, OpaqueRank::Backdrop}, {0, OpaqueRank::Surface}, {900, OpaqueRank::Object}, {20, OpaqueRank::Object}},
         {3, 2, 1, 0}},
        {"a distance that is not a number counts as nearest", {{40, OpaqueRank::Object}, {kNaN, OpaqueRank::Object}}, {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Order(c.draws), c.order) << c.what;
}

TEST(NearestDistance, FromOutsideTheSphereAndZeroInside) {
    // The centre distance less the radius: 100 - 30 = 70. In the next check 10 - 30 = -20 is held
    // at 0, and a radius that is NaN has to give 0 as well.
    EXPECT_FLOAT_EQ(kit::NearestDistance({0, 0, 0}, {100, 0, 0}, 30), 70.0f);
    EXPECT_FLOAT_EQ(kit::NearestDistance({0, 0, 0}, {10, 0, 0}, 30), 0.0f) << "the eye inside the sea's sphere";
    EXPECT_FLOAT_EQ(kit::NearestDistance({0, 0, 0}, {0, 0, 0}, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// A flat grid of n x n quads at height y, its texture repeated `repeats` times across, shifted by `shift`.
FrameData Grid(int n, float y, float repeats, float shift = 0.0f) {
    // The grid spans -500 to 500 in x and z whatever n is, so two grids of different n cover the
    // same ground with different corners.
    FrameData f;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            kit::Vertex v;
            v.position[0] = -500.0f + 1000.0f * static_cast<float>(i) / static_cast<float>(n);
            v.position[1] = y;
            v.position[2] = -500.0f + 1000.0f * static_cast<float>(j) / static_cast<float>(n);
            v.normal[1] = 1.0f;
            // The shift goes into u alone; v stays unshifted, so a fit of two such grids can
            // differ only in the u offset.
            v.uv[0] = repeats * static_cast<float>(i) / static_cast<float>(n) + shift;
            v.uv[1] = repeats * static_cast<float>(j) / static_cast<float>(n);
            f.vertices.push_back(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Corners lie row by row, n + 1 to a row, and neighbouring quads share them. With n =
            // 4, i = 2 and j = 1 the quad has a = 7, b = 8, c = 12 and d = 13.
            const std::uint32_t a = static_cast<std::uint32_t>(j * (n + 1) + i), b = a + 1,
                                c = a + static_cast<std::uint32_t>(n + 1), d = c + 1;
            f.indices.insert(f.indices.end(), {a, b, d, a, d, c});
        }
    return f;
}

TEST(FitLayerUv, ALayerLiftedOverTheSurfaceWithAStretchedTexture) {
    // The sea: waves repeated 32 times, ripples half a unit above repeated 48 times.
    LayerUvMap map;
    // The map takes base coordinates to layer coordinates as scale times base plus offset, so 32
    // repeats become 48 with a scale of 48 / 32 = 1.5.
    ASSERT_TRUE(kit::FitLayerUv(Grid(8, 0.0f, 32.0f), Grid(8, 0.5f, 48.0f), map));
    EXPECT_FLOAT_EQ(map.scaleU, 1.5f);
    EXPECT_FLOAT_EQ(map.scaleV, 1.5f);
    EXPECT_NEAR(map.offsetU, 0.0f, 1e-5f);
    EXPECT_NEAR(map.offsetV, 0.0f, 1e-5f);

    // The map still holds 1.5 from the first fit, so this also shows that a successful fit
    // overwrites the old values.
    ASSERT_TRUE(kit::FitLayerUv(Grid(4, 0.0f, 2.0f), Grid(4, 0.0f, 2.0f, 0.25f), map));
    EXPECT_FLOAT_EQ(map.scaleU, 1.0f);
    EXPECT_FLOAT_EQ(map.offsetU, 0.25f);
}

TEST(FitLayerUv, RefusesWhatIsNotTheSameSurface) {
    const FrameData base = Grid(4, 0.0f, 8.0f);
    struct Case {
        const char* what;
        FrameData layer;
    };
    std::vector<Case> cases;
    cases.push_back({"another grid", Grid(5, 0.5f, 8.0f)});
    cases.push_back({"lifted far above it", Grid(4, 50.0f, 8.0f)});
    FrameData moved = Grid(4, 0.5f, 8.0f);
    // Corner 3 is the fourth in the first row, moved from x = 250 to 290 with its height and
    // texture coordinates kept.
    moved.vertices[3].position[0] += 40.0f;
    cases.push_back({"a corner moved across", moved});
    FrameData bent = Grid(4, 0.5f, 8.0f);
    // Corner 7 is in the second row, where v is 8 * 1 / 4 = 2. It becomes 2.3 while the rest of
    // the row stays at 2, so no single scale and offset suits both.
    bent.vertices[7].uv[1] += 0.3f;
    cases.push_back({"texture coordinates no stretch explains", bent});
    FrameData turned = Grid(4, 0.5f, 8.0f);
    // The first triangle goes from 0, 1, 6 to 1, 0, 6: the same corners wound the other way. The
    // vertices still match, so only a comparison of the indices can refuse it.
    std::swap(turned.indices[0], turned.indices[1]);
    cases.push_back({"other triangles", turned});
    FrameData broken = Grid(4, 0.5f, 8.0f);
    broken.vertices[2].uv[0] = std::numeric_limits<float>::infinity();
    cases.push_back({"a coordinate that is not finite", broken});
    cases.push_back({"no corners", FrameData{}});
    for (const Case& c : cases) {
        LayerUvMap map;
        // A marker no fit here would produce; if it survives the call, the refusal did not write
        // to scaleU.
        map.scaleU = 7.0f;
        EXPECT_FALSE(kit::FitLayerUv(base, c.layer, map)) << c.what;
        EXPECT_EQ(map.scaleU, 7.0f) << c.what << ": the map is left as it was";
    }
    LayerUvMap map;
    // Two empty surfaces match trivially, yet there is no corner to derive a scale from, so this
    // must be refused too.
    EXPECT_FALSE(kit::FitLayerUv(FrameData{}, FrameData{}, map)) << "an empty surface";
}

}  // namespace
