// The SDL backend's 3D pass, checked on real pixels: projection, culling, depth, fog, blending,
// instancing, outlines, quads in the world, and the 2D pass that follows.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/sdl/gl_renderer3d.h"
#include "kit/view3d.h"
#include "cube3d_support.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

using kit::Vec3;

// Both tables hold the same six colours in the same order, one in floats from 0 to 1 for MakeCube
// and one in bytes for reading back. The face names such as kFront and kTop index kSixPixels, so
// reordering one table without the other makes the face checks compare the wrong colours.
const std::vector<Rgbf> kSixColours = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
const std::vector<Pixel> kSixPixels = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

class Render3DTest : public SdlBackendTest {
protected:
    // The base SetUp runs first because the lines after it already use the backend. Each test then
    // starts from a cleared picture, a camera 100 units in front of the origin looking along +z,
    // and lighting off.
    void SetUp() override {
        SdlBackendTest::SetUp();
        renderer = kit::SdlRenderer3D(*backend);
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->Ready());
        backend->Clear();
        Camera({0, 0, -100}, {0, 0, 0});
        state.lighting = false;  // exact colours unless a test wants light
        Apply();
    }
    // UpdateView has to run after the fields are filled in and before the backend is given the
    // view. The same view object also serves At(), so what is drawn and where the tests look for
    // it agree.
    void Camera(Vec3 eye, Vec3 target, float nearPlane = 1.0f, float farPlane = 10000.0f) {
        view.eye = eye;
        view.target = target;
        view.nearPlane = nearPlane;
        view.farPlane = farPlane;
        kit::UpdateView(view);
        backend->SetView3D(view);
    }
    // Changes to `state` reach the backend only through this call, so a test that edits a switch
    // must call it before the next DrawCopy.
    void Apply() { backend->SetRenderState3D(state); }
    // The screen pixel where a world point shows.
    Pixel At(const Shot& s, Vec3 world) {
        // The projection uses the camera as it is now, so a shot has to be read before the camera
        // is moved again. The casts drop the fraction, so probes should sit well inside a face and
        // not on its edge.
        const Vec3 p = kit::WorldToScreen(view, world);
        return s.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // This is an ordinary 2D fill, called before any cube is queued so that translucent copies
    // have a known colour to mix with.
    void Background(Pixel c) {
        backend->FillRect(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::Rgb(c.r, c.g, c.b));
    }

    // Obtained from the backend in SetUp and never deleted here; the tests use it for the
    // instancing switch and the counters.
    kit::GlRenderer3D* renderer = nullptr;
    kit::View3D view;
    kit::RenderState3D state;
};

TEST_F(Render3DTest, CubeCoversTheCentreAtItsProjectedSize) {
    DrawCopy(*backend, MakeCube(10, {{1, 0, 0}}), {0, 0, 0});
    Shot s = Screen();
    EXPECT_EQ(s.At(400, 300), (Pixel{255, 0, 0}));
    // The front face (z = -10, 90 ahead) is 10 / (90 tan 30deg) * 300 = 57.7 pixels from the centre to its edge.
    for (auto [x, y] : {std::pair{452, 300}, {348, 300}, {400, 248}, {400, 352}})
        EXPECT_EQ(s.At(x, y), (Pixel{255, 0, 0})) << x << "," << y;
    // These probes lie 63 pixels from the centre, just past the 57.7 of the front face. The back
    // face is 110 ahead and reaches only about 47 pixels, so it cannot widen the outline.
    for (auto [x, y] : {std::pair{463, 300}, {337, 300}, {400, 237}, {400, 363}, {0, 0}})
        EXPECT_EQ(s.At(x, y), (Pixel{0, 0, 0})) << x << "," << y;
}

// From this eye the front (-z), right (+x) and top (+y) faces look toward the camera. Culling the
// wrong side would show the colours of the faces opposite them instead.
TEST_F(Render3DTest, BackCullingKeepsTheOuterFaces) {
    Camera({60, 80, -100}, {0, 0, 0});
    DrawCopy(*backend, MakeCube(10, kSixColours), {0, 0, 0});
    Shot s = Screen();
    EXPECT_EQ(At(s, {0, 0, -10}), kSixPixels[kFront]);
    EXPECT_EQ(At(s, {10, 0, 0}), kSixPixels[kRight]);
    EXPECT_EQ(At(s, {0, 10, 0}), kSixPixels[kTop]);
}

// Mirroring along x reverses the winding of every triangle, so the culling side has to be swapped
// for that copy alone. Both copies come from the same model, which catches a swap that leaks from
// one to the other.
TEST_F(Render3DTest, MirroredCopiesStillShowTheirOuterFaces) {
    Camera({60, 80, -100}, {0, 0, 0});
    CopyLook mirrored;
    mirrored.mirrorX = true;
    const auto cube = MakeCube(10, kSixColours, 1.0f, true);
    DrawCopy(*backend, cube, {-25, 0, 0}, 1.0f, mirrored);
    DrawCopy(*backend, cube, {25, 0, 0});
    Shot s = Screen();
    EXPECT_EQ(At(s, {25, 0, -10}), kSixPixels[kFront]);
    EXPECT_EQ(At(s, {-25, 0, -10}), kSixPixels[kFront]);
    // The copy's centre is at x = -25 and its half size is 10, so x = -15 is its right side in the
    // world. The line of sight passes above the other copy, at a height of 32 or more against its
    // top at 10.
    EXPECT_EQ(At(s, {-15, 0, 0}), kSixPixels[kLeft]) << "the mirrored copy's left face is on its right";
    EXPECT_EQ(At(s, {25, 10, 0}), kSixPixels[kTop]);
    EXPECT_EQ(At(s, {-25, 10, 0}), kSixPixels[kTop]);
}

TEST_F(Render3DTest, FromInsideTheCubeCullingDecidesWhatShows) {
    for (bool culling : {true, false}) {
        backend->Clear();
        state.backCulling = culling;
        Apply();
        // The eye at z = -2 is inside a cube that reaches from -10 to 10, looking at its far face.
        Camera({0, 0, -2}, {0, 0, 10});
        DrawCopy(*backend, MakeCube(10, kSixColours), {0, 0, 0});
        Shot s = Screen();
        // Every face is seen from behind: culled, or else the far (+z) face shows.
        EXPECT_EQ(s.At(400, 300), culling ? (Pixel{0, 0, 0}) : kSixPixels[kBack]) << "culling " << culling;
    }
}

// All four mixes of queue order and depth test are tried. With the test on, order must not matter;
// with it off, copies must land in the order they were queued.
TEST_F(Render3DTest, NearCubeHidesFarCubeWhateverTheOrder) {
    const auto nearCube = MakeCube(5, {{1, 0, 0}});
    const auto farCube = MakeCube(20, {{0, 1, 0}});
    for (bool nearFirst : {true, false}) {
        for (bool depthTest : {true, false}) {
            backend->Clear();
            state.depthTest = depthTest;
            Apply();
            if (nearFirst) DrawCopy(*backend, nearCube, {0, 0, 0});
            DrawCopy(*backend, farCube, {0, 0, 100});
            if (!nearFirst) DrawCopy(*backend, nearCube, {0, 0, 0});
            Shot s = Screen();
            // With the depth test off the later copy wins.
            const bool nearShows = depthTest || !nearFirst;
            EXPECT_EQ(s.At(400, 300), nearShows ? (Pixel{255, 0, 0}) : (Pixel{0, 255, 0}))
                << "near first " << nearFirst << ", depth test " << depthTest;
            // This point is 40 pixels above the centre. The near cube reaches about 27 pixels (5
            // units at 95 ahead) and the far one about 58 (20 units at 180 ahead), so only the far
            // cube covers it.
            EXPECT_EQ(s.At(400, 260), (Pixel{0, 255, 0})) << "the far cube shows around the near one";
        }
    }
}

// Fog is linear between the two distances: (600 - 490) / 500 = 0.22 of the cube's colour stays.
// Against white fog, green rises to 0.78 * 255 = 199, while red is 255 in both colours and must
// not move.
TEST_F(Render3DTest, FogPushesFarCopiesTowardTheFogColour) {
    const auto cube = MakeCube(10, {{1, 0, 0}});
    state.fogStart = 100;
    state.fogEnd = 600;
    state.fogColour = kit::Rgb(255, 255, 255);
    for (bool fog : {false, true}) {
        backend->Clear();
        state.fog = fog;
        Apply();
        DrawCopy(*backend, cube, {0, 0, 400});   // front face 490 ahead: 22% of its colour left
        DrawCopy(*backend, cube, {-60, 0, 0});   // 90 ahead, before the fog starts
        Shot s = Screen();
        const Pixel far = s.At(400, 300);
        EXPECT_EQ(far.r, 255);
        if (fog) EXPECT_NEAR(far.g, 199, 4);
        else EXPECT_EQ(far.g, 0);
        EXPECT_EQ(At(s, {-60, 0, -10}), (Pixel{255, 0, 0}));
    }
}

// One row of the blending table. The material's alpha and the copy's opacity are multiplied
// together; drawMode 0 mixes with the background and 2 adds to it.
struct BlendCase {
    const char* name;
    Pixel background;
    Rgbf colour;
    float materialAlpha, opacity;
    int drawMode;
    Pixel expected;
};

class Blend3DTest : public Render3DTest, public ::testing::WithParamInterface<BlendCase> {};

// AlphaTimesOpacity gives 0.5 * 0.5 = 0.25, so red is 0.25 * 255 = 64 and blue 0.75 * 200 = 150.
// AdditiveWithOpacity adds half of (200, 100, 0) to 100 grey, giving (200, 150, 100). The values
// count a single layer of the cube, so a back face drawn as well would upset them.
TEST_P(Blend3DTest, MixesWithWhatIsBehind) {
    const BlendCase& c = GetParam();
    Background(c.background);
    CopyLook look;
    look.opacity = c.opacity;
    look.drawMode = c.drawMode;
    DrawCopy(*backend, MakeCube(10, {c.colour}, c.materialAlpha), {0, 0, 0}, 1.0f, look);
    Shot s = Screen();
    EXPECT_TRUE(Near(s.At(400, 300), c.expected, 3)) << c.name << ": got " << ::testing::PrintToString(s.At(400, 300));
    EXPECT_EQ(s.At(10, 10), c.background);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, Blend3DTest,
    ::testing::Values(BlendCase{"Opaque", {0, 0, 200}, {1, 0, 0}, 1, 1, 0, {255, 0, 0}},
                      BlendCase{"HalfOpacity", {0, 0, 200}, {1, 0, 0}, 1, 0.5f, 0, {128, 0, 100}},
                      BlendCase{"HalfMaterialAlpha", {0, 0, 200}, {1, 0, 0}, 0.5f, 1, 0, {128, 0, 100}},
                      BlendCase{"AlphaTimesOpacity", {0, 0, 200}, {1, 0, 0}, 0.5f, 0.5f, 0, {64, 0, 150}},
                      BlendCase{"AdditiveBrightens", {100, 100, 100}, {100 / 255.f, 50 / 255.f, 0}, 1, 1, 2, {200, 150, 100}},
                      BlendCase{"AdditiveWithOpacity", {100, 100, 100}, {200 / 255.f, 100 / 255.f, 0}, 1, 0.5f, 2, {200, 150, 100}},
                      BlendCase{"ZeroOpacityDrawsNothing", {0, 0, 200}, {1, 0, 0}, 1, 0, 0, {0, 0, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Render3DTest, TranslucentCopiesAreDrawnFarthestFirstAfterTheOpaqueOnes) {
    CopyLook half;
    half.opacity = 0.5f;
    // Queued nearest first: drawn in that order, the far one would cover the near one.
    DrawCopy(*backend, MakeCube(5, {{1, 0, 0}}), {0, 0, 0}, 1.0f, half);
    DrawCopy(*backend, MakeCube(10, {{0, 1, 0}}), {0, 0, 50}, 1.0f, half);
    // The expected mix builds up from here: blue alone, then (0, 128, 128) once green is laid over
    // it, then (128, 64, 64) with red on top.
    DrawCopy(*backend, MakeCube(40, {{0, 0, 1}}), {0, 0, 200});  // opaque, queued last, drawn first
    Shot s = Screen();
    // red/2 + (green/2 + blue/2)/2
    EXPECT_TRUE(Near(s.At(400, 300), {128, 64, 64}, 3)) << ::testing::PrintToString(s.At(400, 300));
}

// The copies form a grid of 40 columns and 25 rows, 5 units apart, from (-97.5, -60) to (97.5,
// 60). The probes are the centres of the first copy, of copy 540 (column 20, row 13) and of the
// last.
TEST_F(Render3DTest, ThousandCopiesTakeOneDrawCallInstancedAndOneEachWithout) {
    const auto cube = MakeCube(1, {{1, 1, 1}});
    const std::vector<Vec3> probes = {{-97.5f, -60, 0}, {2.5f, 5, 0}, {97.5f, 60, 0}};
    Camera({0, 0, -200}, {0, 0, 0});
    for (bool instancing : {true, false}) {
        backend->Present();  // counters start afresh
        backend->Clear();
        renderer->SetInstancing(instancing);
        for (int i = 0; i < 1000; ++i)
            DrawCopy(*backend, cube, {-97.5f + 5.0f * static_cast<float>(i % 40), -60.0f + 5.0f * static_cast<float>(i / 40), 0});
        // Copies are queued, so the shot must be taken before the draw calls are counted.
        Shot s = Screen();
        EXPECT_EQ(renderer->DrawCalls3D(), instancing ? 1u : 1000u);
        for (Vec3 p : probes) EXPECT_EQ(At(s, p), (Pixel{255, 255, 255})) << p.x << "," << p.y;
        // The nearest copies are centred 2.5 units away on both axes and reach only 1 unit, so
        // this point falls in a gap. It would turn white if the instances were placed or scaled
        // wrongly.
        EXPECT_EQ(At(s, {0, 2.5f, 0}), (Pixel{0, 0, 0})) << "between copies";
    }
}

// Three ways of being out of sight are mixed: behind the eye at z = -100, outside the right edge,
// and past the far plane at 10000. Each cube has one frame, so 1000 + 10 + 1 copies give 1011
// culled frames.
TEST_F(Render3DTest, CopiesOutOfViewCostNoDrawCalls) {
    const auto cube = MakeCube(1, {{1, 1, 1}});
    backend->Present();
    for (int i = 0; i < 1000; ++i) DrawCopy(*backend, cube, {static_cast<float>(i % 10), 0, -150.0f - i});  // behind
    for (int i = 0; i < 10; ++i) DrawCopy(*backend, cube, {5000.0f, 0, 100.0f + i});  // far off to the right
    DrawCopy(*backend, cube, {0, 0, 20000});                                           // beyond the far plane
    // The picture itself is not looked at; the call makes the queue run so that the counters are
    // filled in.
    Screen();
    EXPECT_EQ(renderer->DrawCalls3D(), 0u);
    EXPECT_EQ(renderer->CulledFrames(), 1011u);
}

// The first Present keeps the mesh because the test still holds the model. In the second, the
// model is let go after queuing: the copy must still be drawn, and the mesh dropped by the time
// Present returns. The last-frame counter is read because Present starts the running one afresh.
TEST_F(Render3DTest, MeshIsFreedOnceTheModelIsGone) {
    auto cube = MakeCube(1, {{1, 1, 1}});
    DrawCopy(*backend, cube, {0, 0, 0});
    backend->Present();
    EXPECT_EQ(renderer->MeshCount(), 1);
    EXPECT_EQ(renderer->LastFrameDrawCalls3D(), 1u);
    DrawCopy(*backend, cube, {0, 0, 0});
    cube.reset();  // the queue still holds what it needs
    backend->Present();
    EXPECT_EQ(renderer->LastFrameDrawCalls3D(), 1u);
    EXPECT_EQ(renderer->MeshCount(), 0);
}

TEST_F(Render3DTest, DocumentsSharingASerialKeepTheirOwnMeshes) {
    auto red = MakeCube(10, {{1, 0, 0}});
    auto green = MakeCube(10, {{0, 1, 0}});
    // With equal serials, a mesh store that went by serial alone would draw the second cube with
    // the first one's red mesh.
    green->serial = red->serial;
    DrawCopy(*backend, red, {-30, 0, 0});
    DrawCopy(*backend, green, {30, 0, 0});
    Shot s = Screen();
    EXPECT_EQ(At(s, {-30, 0, -10}), (Pixel{255, 0, 0}));
    EXPECT_EQ(At(s, {30, 0, -10}), (Pixel{0, 255, 0}));
}

// Bad indices and ranges must cost only the triangles they touch. The second model has frames with
// nothing in them, which must be accepted too.
TEST_F(Render3DTest, BrokenModelDataDrawsWhatIsSoundAndNeverCrashes) {
    auto cube = MakeCube(10, {{1, 0, 0}});
    kit::FrameData& f = cube->frames[0];
    f.indices[0] = 999;                  // the first triangle names a corner that is not there
    f.ranges.push_back({7, 30, 1000});   // reaches past the index list, material out of range
    f.vertices[7].normal[0] = NAN;
    DrawCopy(*backend, cube, {0, 0, 0});
    auto empty = std::make_shared<kit::ModelData>();
    empty->serial = 42;
    empty->frames.resize(2);
    DrawCopy(*backend, empty, {0, 0, 0});
    Shot s = Screen();
    // The two probes lie 30 pixels either side of the diagonal that splits the front face. Where
    // the first triangle is missing, the cube's other faces are seen from behind and culled, so
    // black shows through.
    EXPECT_EQ(s.At(370, 330), (Pixel{255, 0, 0})) << "the second front triangle is sound";
    EXPECT_EQ(s.At(430, 270), (Pixel{0, 0, 0})) << "the first is left out";
}

// The distance is how far back the eye stands, and the scale multiplies the 10-unit block.
struct OutlineCase {
    const char* name;
    float distance, scale;
};

class Outline3DTest : public Render3DTest, public ::testing::WithParamInterface<OutlineCase> {};

// Walks from the centre outwards and returns the first pixel that is not the cube's white.
Pixel FirstPastTheEdge(const Shot& s, int dx, int dy) {
    // The walk relies on the centre being on the cube. Both the grey background and a dark outline
    // are under 200, so either ends it; the bounds end it at the screen's border if the cube never
    // does.
    int x = 400, y = 300;
    while (x > 0 && x < 799 && y > 0 && y < 599 && s.At(x, y).r > 200) {
        x += dx;
        y += dy;
    }
    return s.At(x, y);
}

// Each case is drawn without and with the outline, so the same four edge pixels are shown to be
// background grey first and dark only when the outline is asked for.
TEST_P(Outline3DTest, DarkensTheSilhouetteOnly) {
    const OutlineCase& c = GetParam();
    Camera({0, 20, -c.distance}, {0, 0, 0});
    const auto block = MakeCube(5, {{1, 1, 1}}, 1.0f, true);  // a 10-unit block model
    for (bool outlined : {false, true}) {
        backend->Clear();
        Background({128, 128, 128});
        CopyLook look;
        if (outlined) {
            look.outlineWidth = 0.01f;
            look.outlineDotWidth = 0.2f;
        }
        DrawCopy(*backend, block, {0, 0, 0}, c.scale, look);
        Shot s = Screen();
        EXPECT_EQ(s.At(400, 300), (Pixel{255, 255, 255})) << c.name;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const Pixel edge = FirstPastTheEdge(s, dx, dy);
            if (outlined) EXPECT_LT(edge.r, 60) << c.name << " " << dx << "," << dy;
            else EXPECT_NEAR(edge.r, 128, 30) << c.name << " " << dx << "," << dy;
        }
        // Crisp: a few pixels further out the background is untouched.
        const Vec3 side = kit::WorldToScreen(view, {5 * c.scale, 0, -5 * c.scale});
        // Five pixels right of the front face's edge the grey must be exact, which caps the
        // outline's width on screen at every distance.
        EXPECT_EQ(s.At(static_cast<int>(side.x) + 5, static_cast<int>(side.y)), (Pixel{128, 128, 128})) << c.name;
    }
}

// The cases differ in size on screen: half the front face is about 27, 89, 20 and 8 pixels wide.
// An outline that grew or vanished with distance would fail one of them.
INSTANTIATE_TEST_SUITE_P(Distances, Outline3DTest,
                         ::testing::Values(OutlineCase{"Near", 100, 1}, OutlineCase{"BlockAt100", 100, 3},
                                           OutlineCase{"BlockAt400", 400, 3}, OutlineCase{"BlockAt1000", 1000, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Render3DTest, LightComesFromAboveOverTheCamerasShoulder) {
    Camera({0, 60, -100}, {0, 0, 0});
    const auto cube = MakeCube(10, {{1, 1, 1}}, 1.0f, true);
    struct Case {
        bool lighting, sun;
    };
    // The third case leaves the sun on with lighting off, to show that the sun has no effect by
    // itself and the plain colour comes through.
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        backend->Clear();
        state.lighting = c.lighting;
        state.defaultLight = c.sun;
        Apply();
        DrawCopy(*backend, cube, {0, 0, 0});
        Shot s = Screen();
        const Pixel top = At(s, {0, 10, 0}), front = At(s, {0, -3, -10});
        if (!c.lighting) {
            EXPECT_EQ(top, (Pixel{255, 255, 255}));
            EXPECT_EQ(front, (Pixel{255, 255, 255}));
        } else if (c.sun) {
            EXPECT_GT(top.r, front.r + 30) << "the top faces the sun";
            EXPECT_GT(front.r, 100) << "the front is lit from behind the camera";
        } else {
            // Without the sun both faces must be equally bright whatever way they face, and
            // between black and full white.
            EXPECT_NEAR(top.r, front.r, 2) << "ambient light only";
            EXPECT_LT(top.r, 200);
            EXPECT_GT(top.r, 40);
        }
    }
}

TEST_F(Render3DTest, TextureAndBrightnessMultiplyTheColour) {
    ASSERT_TRUE(WritePng("grey.png", 8, 8, [](int, int) { return 0xFFC8C8C8u; }));
    const int image = backend->LoadImage("grey.png");
    ASSERT_NE(image, kit::kInvalid);
    CopyLook look;
    look.texture = image;
    // The texture is grey 200 (0xC8), so a colour of (1, 0.5, 1) gives (200, 100, 200).
    DrawCopy(*backend, MakeCube(10, {{1, 0.5f, 1}}), {-30, 0, 0}, 1.0f, look);
    backend->SetBright(128, 255, 255);
    DrawCopy(*backend, MakeCube(10, {{1, 1, 1}}), {30, 0, 0});
    // Brightness goes back to full before the shot is taken, so the second cube must keep the
    // value in force when it was queued. The textured cube, queued earlier, must not be dimmed.
    backend->SetBright(255, 255, 255);
    Shot s = Screen();
    EXPECT_TRUE(Near(At(s, {-30, 0, -10}), {200, 100, 200}, 2)) << ::testing::PrintToString(At(s, {-30, 0, -10}));
    EXPECT_TRUE(Near(At(s, {30, 0, -10}), {128, 255, 255}, 2)) << ::testing::PrintToString(At(s, {30, 0, -10}));
}

TEST_F(Render3DTest, WorldQuadShowsItsImageUprightWithItsAlpha) {
    // Top-left green, bottom-left blue, the right half see-through.
    ASSERT_TRUE(WritePng("sign.png", 32, 32, [](int x, int y) {
        // The clear half is white with zero alpha, so it would stand out against the red
        // background if its alpha were ignored.
        if (x >= 16) return 0x00FFFFFFu;
        return y < 16 ? 0xFF00FF00u : 0xFF0000FFu;
    }));
    const int image = backend->LoadImage("sign.png");
    ASSERT_NE(image, kit::kInvalid);
    Background({255, 0, 0});
    // The corners go round from the top left: top right, bottom right, bottom left. The 32 texels
    // span 40 units, so the point (-10, 10) falls on texel (8, 8), in the green quarter.
    const Vec3 corners[4] = {{-20, 20, 0}, {20, 20, 0}, {20, -20, 0}, {-20, -20, 0}};
    backend->DrawQuad3D(image, 0, 0, 32, 32, corners, true);
    Shot s = Screen();
    EXPECT_EQ(At(s, {-10, 10, 0}), (Pixel{0, 255, 0}));
    EXPECT_EQ(At(s, {-10, -10, 0}), (Pixel{0, 0, 255}));
    EXPECT_EQ(At(s, {10, 10, 0}), (Pixel{255, 0, 0})) << "the transparent half lets the background through";
    EXPECT_EQ(At(s, {-30, 0, 0}), (Pixel{255, 0, 0}));

    // Not transparent: the image's alpha is ignored; the blend's alpha still counts.
    backend->Clear();
    backend->SetBlend(kit::Blend::Alpha, 128);
    // Only the green quarter is used, stretched over the whole quad. At alpha 128 over black it
    // leaves green at 128.
    backend->DrawQuad3D(image, 0, 0, 16, 16, corners, false);
    backend->SetBlend(kit::Blend::None, 255);
    s = Screen();
    EXPECT_TRUE(Near(At(s, {10, -10, 0}), {0, 128, 0}, 2)) << ::testing::PrintToString(At(s, {10, -10, 0}));
}

TEST_F(Render3DTest, TwoDAfterThreeDDrawsOnTopAndClearResetsDepth) {
    DrawCopy(*backend, MakeCube(10, {{1, 0, 0}}), {0, 0, 0});
    backend->FillRect(390, 0, 410, 600, kit::Rgb(0, 0, 255));  // after the cube: over it
    // Depth writing is left off on purpose as the last 3D switch before the next Clear. OpenGL's
    // depth clear obeys the depth mask, so Clear has to turn writing back on itself. The small
    // cube lands far left of the probes.
    state.depthWrite = false;
    Apply();
    DrawCopy(*backend, MakeCube(2, {{0, 1, 0}}), {-40, 0, 0});
    Shot s = Screen();
    EXPECT_EQ(s.At(400, 300), (Pixel{0, 0, 255}));
    EXPECT_EQ(s.At(420, 300), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(500, 500), (Pixel{0, 0, 0}));

    backend->Present();
    backend->Clear();  // must clear depth too, whatever the last 3D switches were
    state.depthWrite = true;
    Apply();
    // This cube's front is 350 ahead and reaches about 74 pixels from the centre, so it covers x =
    // 420. The red cube stood there at 90 ahead in the frame before, and its depth would win if it
    // were still stored.
    DrawCopy(*backend, MakeCube(50, {{0, 1, 0}}), {0, 0, 300});
    s = Screen();
    EXPECT_EQ(s.At(420, 300), (Pixel{0, 255, 0})) << "a stale depth buffer would hide the far cube";
}

// OpenGL images have their first row at the bottom, so drawing into one needs a vertical flip, and
// a flip also reverses which side of a triangle is culled. The off-centre cube shows the first
// mistake and its six colours the second.
TEST_F(Render3DTest, DrawingIntoAnImageKeepsItUprightAndFacesOut) {
    const int target = backend->MakeImage(800, 600, false);
    ASSERT_NE(target, kit::kInvalid);
    backend->SetDrawTarget(target);
    Camera({0, 0, -100}, {0, 0, 0});
    Apply();
    DrawCopy(*backend, MakeCube(10, kSixColours), {0, 30, 0});
    backend->SetDrawTarget(kit::kScreen);
    // The image is as large as the screen and is copied to its corner, so the view's projection
    // still tells where the cube is.
    Blit(target, 0, 0, false);
    Shot s = Screen();
    const Vec3 p = kit::WorldToScreen(view, {0, 30, -10});
    EXPECT_EQ(s.At(static_cast<int>(p.x), static_cast<int>(p.y)), kSixPixels[kFront]);
    // The cube is centred about 173 pixels above the middle, near y = 127; turned over, it would
    // be near y = 473 instead.
    EXPECT_EQ(s.At(static_cast<int>(p.x), 600 - static_cast<int>(p.y)), (Pixel{0, 0, 0})) << "upside down";
}

}  // namespace
}  // namespace zvtest
