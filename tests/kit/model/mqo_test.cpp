// The Metasequoia reader on hand-written documents: triangles, materials, normals, frames, textures,
// and refusal of malformed documents.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "kit/model/model_data.h"
#include "kit/model/mqo.h"
#include "kit/model/model_docs.h"

namespace {

using kit::Vec3;
using zvtest::CubeObject;
using zvtest::MqoDoc;

// Vertex keeps its position and normal as arrays, so these two helpers copy them into Vec3 values
// on which the tests can use vector arithmetic and ExpectNear.
Vec3 Pos(const kit::Vertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec3 Normal(const kit::Vertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// The tolerance is absolute and applies to each component on its own, so a failure names the axis
// that is off.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The check is EXPECT_TRUE because the ASSERT macros need a function returning void. A failed
// parse therefore records the reader's error and still returns whatever is in data, so a caller
// that goes on to index frames or materials needs its own ASSERT on their sizes to stop first.
kit::ModelData MustParse(const std::string& doc, std::string_view folder = "",
                         std::vector<std::string>* notes = nullptr) {
    kit::ModelData data;
    std::string error;
    EXPECT_TRUE(kit::mqo::Parse(doc, folder, data, error, notes)) << error;
    return data;
}

// Material 0 sets each shading attribute to a value of its own, so that two swapped fields would
// show. Material 1 leaves dif and the others out to exercise the defaults, and carries the texture
// name that is joined to the document's folder.
const char* const kTwoMaterials =
    "Material 2 {\r\n"
    "\t\"steel\" shader(3) col(0.500 0.250 1.000 0.750) dif(0.700) amb(0.300) emi(0.100) spc(0.200) power(8.00)\r\n"
    "\t\"deck\" col(1 1 1 1) tex(\"deck.png\")\r\n"
    "}\r\n";

// The quad is written first but uses material 1, and the triangle second with material 0, so the
// order in the index list proves that the faces were sorted by material and not merely copied in
// document order.
TEST(MqoReader, QuadSplitsIntoTwoTrianglesAndFacesKeepTheirMaterials) {
    const std::string doc = MqoDoc(std::string(kTwoMaterials) +
                                   "Object \"hull\" {\r\n\tvertex 5 {\r\n"
                                   "\t\t0 10 0\r\n\t\t10 10 0\r\n\t\t10 0 0\r\n\t\t0 0 0\r\n\t\t20 0 0\r\n\t}\r\n"
                                   "\tface 2 {\r\n"
                                   "\t\t4 V(0 1 2 3) M(1) UV(0 0 1 0 1 1 0 1)\r\n"
                                   "\t\t3 V(1 4 2) M(0)\r\n"
                                   "\t}\r\n}\r\n");
    const kit::ModelData data = MustParse(doc, "Models\\Ship");
    ASSERT_EQ(data.materials.size(), 2u);
    const kit::MaterialData& steel = data.materials[0];
    EXPECT_EQ(steel.name, "steel");
    EXPECT_FLOAT_EQ(steel.colour[1], 0.25f);
    EXPECT_FLOAT_EQ(steel.colour[3], 0.75f);
    EXPECT_FLOAT_EQ(steel.diffuse, 0.7f);
    EXPECT_FLOAT_EQ(steel.ambient, 0.3f);
    EXPECT_FLOAT_EQ(steel.emissive, 0.1f);
    EXPECT_FLOAT_EQ(steel.specular, 0.2f);
    EXPECT_FLOAT_EQ(steel.power, 8.0f);
    EXPECT_EQ(steel.texturePath, "");
    EXPECT_EQ(data.materials[1].texturePath, "Models\\Ship\\deck.png");
    EXPECT_FLOAT_EQ(data.materials[1].diffuse, 0.8f);  // missing attributes keep their defaults

    ASSERT_EQ(data.frames.size(), 1u);
    const kit::FrameData& f = data.frames[0];
    // The model's totals count what the document lists: 5 vertices and 2 faces. The frame's own
    // list is longer, 7 vertices, because a corner is split when its texture coordinate differs
    // between faces.
    EXPECT_EQ(data.vertexCount, 5u);
    EXPECT_EQ(data.faceCount, 2u);
    // Two triangles from the quad and one from the triangle make 3 x 3 = 9 indices. This has to be
    // an ASSERT, since the loop below reads up to index 3 + 5 = 8.
    ASSERT_EQ(f.indices.size(), 9u);
    // The quad's diagonal corners are shared; the triangle's differ from the quad's by texture coordinate.
    EXPECT_EQ(f.vertices.size(), 7u);
    // Runs sorted by material: the triangle of material 0 first, then the quad's two.
    ASSERT_EQ(f.ranges.size(), 2u);
    EXPECT_EQ(f.ranges[0].material, 0);
    EXPECT_EQ(f.ranges[0].first, 0u);
    EXPECT_EQ(f.ranges[0].count, 3u);
    EXPECT_EQ(f.ranges[1].material, 1);
    EXPECT_EQ(f.ranges[1].first, 3u);
    EXPECT_EQ(f.ranges[1].count, 6u);
    const Vec3 corners[4] = {{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int expected[6] = {0, 1, 2, 0, 2, 3};  // (a b c) and (a c d)
    for (int k = 0; k < 6; ++k) {
        // The offset 3 is the start of the second range: the triangle of material 0 fills indices
        // 0 to 2, and the quad's six follow.
        const kit::Vertex& v = f.vertices[f.indices[3 + k]];
        ExpectNear(Pos(v), corners[expected[k]]);
        EXPECT_FLOAT_EQ(v.uv[0], uvs[expected[k]][0]);
        EXPECT_FLOAT_EQ(v.uv[1], uvs[expected[k]][1]);
    }
    // The triangle was written as V(1 4 2), and its corners must come out in that same order,
    // since reversing them would turn the face round.
    ExpectNear(Pos(f.vertices[f.indices[0]]), {10, 10, 0});
    ExpectNear(Pos(f.vertices[f.indices[1]]), {20, 0, 0});
    ExpectNear(Pos(f.vertices[f.indices[2]]), {10, 0, 0});
}

TEST(MqoReader, PolygonsFanFromTheirFirstCornerAndLinesAreLeftOut) {
    const std::string doc = MqoDoc(
        "Object \"deck\" {\r\n\tvertex 5 {\r\n\t\t0 0 0\r\n\t\t0 0 10\r\n\t\t5 0 15\r\n\t\t10 0 10\r\n\t\t10 0 0\r\n\t}\r\n"
        "\tface 2 {\r\n\t\t5 V(0 1 2 3 4)\r\n\t\t2 V(0 2)\r\n\t}\r\n}\r\n");
    const kit::ModelData data = MustParse(doc);
    const kit::FrameData& f = data.frames[0];
    // The line V(0 2) still counts as a face of the document although it yields no triangle. The
    // nine indices checked next are the pentagon's alone: 5 - 2 = 3 triangles.
    EXPECT_EQ(data.faceCount, 2u);
    ASSERT_EQ(f.indices.size(), 9u);
    ASSERT_EQ(f.ranges.size(), 1u);
    // Faces without an M attribute go into a range whose material is -1, meaning no entry in the
    // materials list.
    EXPECT_EQ(f.ranges[0].material, -1);
    // Triangle n of the fan is (0, n + 1, n + 2), so the first corner begins each of the three and
    // the winding of the polygon is kept.
    const int fan[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    const Vec3 p[5] = {{0, 0, 0}, {0, 0, 10}, {5, 0, 15}, {10, 0, 10}, {10, 0, 0}};
    for (int k = 0; k < 9; ++k) ExpectNear(Pos(f.vertices[f.indices[k]]), p[fan[k]]);
    // Clockwise seen from above: the face looks up.
    ExpectNear(Normal(f.vertices[f.indices[0]]), {0, 1, 0});
}

// One row of the cube test: attribute lines to place in the object's chunk, and the kind of
// normals they must lead to. When smooth is false, each corner must carry the normal of its own
// face.
struct NormalCase {
    const char* attributes;
    bool smooth;  // corners share one normal pointing away from the cube's centre
};

class MqoCubeNormals : public ::testing::TestWithParam<NormalCase> {};

// The cube stands away from the origin, so a normal worked out from the raw position instead of
// the offset from the centre would fail.
TEST_P(MqoCubeNormals, PointOutOfTheCube) {
    const Vec3 centre{100, 20, -30};
    const kit::ModelData data = MustParse(MqoDoc(CubeObject("box", centre, 5.0f, GetParam().attributes)));
    const kit::FrameData& f = data.frames[0];
    // Six sides of two triangles with three corners each give 36 indices, which the loop over 12
    // triangles relies on.
    ASSERT_EQ(f.indices.size(), 36u);
    for (std::size_t t = 0; t < 12; ++t) {
        const Vec3 p0 = Pos(f.vertices[f.indices[3 * t]]);
        const Vec3 p1 = Pos(f.vertices[f.indices[3 * t + 1]]);
        const Vec3 p2 = Pos(f.vertices[f.indices[3 * t + 2]]);
        // The cross product of two edges follows the winding, and dividing by its length makes it
        // a unit vector. It serves both as the check on the winding and as the expected normal in
        // the flat cases.
        const Vec3 faceNormal = kit::Cross(p1 - p0, p2 - p0) * (1.0f / kit::Length(kit::Cross(p1 - p0, p2 - p0)));
        // The winding as written makes every face look out of the cube.
        EXPECT_GT(kit::Dot(faceNormal, (p0 + p1 + p2) * (1.0f / 3.0f) - centre), 0.0f) << "triangle " << t;
        for (int k = 0; k < 3; ++k) {
            const kit::Vertex& v = f.vertices[f.indices[3 * t + k]];
            EXPECT_NEAR(kit::Length(Normal(v)), 1.0f, 1e-4f);
            if (GetParam().smooth) {
                // At a cube corner the three sides must weigh equally, which gives the diagonal
                // direction. For the corner (105, 25, -25) the offset is (5, 5, 5), its length
                // about 8.66, and the normal about 0.577 on each axis.
                const Vec3 out = Pos(v) - centre;
                ExpectNear(Normal(v), out * (1.0f / kit::Length(out)));
            } else {
                ExpectNear(Normal(v), faceNormal);
            }
        }
    }
}

// Neighbouring sides of a cube meet at 90 degrees, so a facet of 59.5 keeps the edges hard and 95
// smooths them. The last row shows that shading 0 wins over a facet that would otherwise smooth.
INSTANTIATE_TEST_SUITE_P(Facets, MqoCubeNormals,
                         ::testing::Values(NormalCase{"", false},                          // 59.5 by default
                                           NormalCase{"\tfacet 59.5\r\n", false},
                                           NormalCase{"\tshading 1\r\n\tfacet 95\r\n", true},
                                           NormalCase{"\tshading 0\r\n\tfacet 95\r\n", false}));

TEST(MqoReader, SmoothingJoinsGentleBendsOnly) {
    // Three strips: the first two meet at 30 degrees, the third turns down by 90.
    const std::string doc = MqoDoc(
        "Object \"roof\" {\r\n\tfacet 40\r\n\tvertex 8 {\r\n"
        "\t\t0 0 0\r\n\t\t0 0 10\r\n\t\t10 0 0\r\n\t\t10 0 10\r\n"
        "\t\t18.660 5 0\r\n\t\t18.660 5 10\r\n\t\t18.660 -5 0\r\n\t\t18.660 -5 10\r\n\t}\r\n"
        "\tface 3 {\r\n\t\t4 V(0 1 3 2)\r\n\t\t4 V(2 3 5 4)\r\n\t\t4 V(4 5 7 6)\r\n\t}\r\n}\r\n");
    const kit::ModelData data = MustParse(doc);
    const kit::FrameData& f = data.frames[0];
    // The flat strip's normal is (0, 1, 0) and the sloped one's (-0.5, 0.866, 0). Both strips are
    // 10 x 10, so their average leans halfway, by 15 degrees: about (-0.259, 0.966, 0).
    const float c15 = std::cos(15.0f * 3.14159265f / 180.0f), s15 = std::sin(15.0f * 3.14159265f / 180.0f);
    for (std::uint32_t i : f.indices) {
        const kit::Vertex& v = f.vertices[i];
        const Vec3 p = Pos(v);
        // Corners at x = 0 take the first branch and those at x = 10 the second. Corners at x =
        // 18.66 match neither and are left to the count below.
        if (p.x < 5) ExpectNear(Normal(v), {0, 1, 0});                  // only the flat strip
        else if (p.x < 15) ExpectNear(Normal(v), {-s15, c15, 0}, 1e-3f);  // flat and 30-degree strips averaged
    }
    // The steep strip's corners keep their own normal (+x), even where they touch the sloped one.
    int steep = 0;
    // This walks the vertex list and not the indices, so a corner shared by two triangles counts
    // once. The slope's normal is 120 degrees from +x, well over the facet of 40; had the strips
    // been joined along their common edge, only the two lower corners would still point along +x.
    for (const kit::Vertex& v : f.vertices) {
        if (std::fabs(v.normal[0] - 1.0f) < 1e-4f) ++steep;
    }
    EXPECT_EQ(steep, 4);
}

TEST(MqoReader, ObjectsBecomeNamedFramesWithTheirDepthTreeVisibilityAndBounds) {
    // Names with trail bytes that look like '{', '}' and '\'.
    const std::string doc = MqoDoc(CubeObject("hull", {0, 0, 0}, 10.0f) +
                                   CubeObject("ボマソ表", {0, 20, 0}, 2.0f, "\tdepth 1\r\n") +
                                   zvtest::PointObject("FirePos0", {0, 20, 30}, "\tdepth 2\r\n\tvisible 0\r\n") +
                                   zvtest::PointObject("mast", {0, 40, 0}, "\tdepth 1\r\n\tvisible 15\r\n") +
                                   "Object \"empty\" {\r\n\tdepth 0\r\n}\r\n");
    const kit::ModelData data = MustParse(doc);
    ASSERT_EQ(data.frames.size(), 5u);
    const char* names[5] = {"hull", "ボマソ表", "FirePos0", "mast", "empty"};
    // A frame's parent is the nearest earlier frame of smaller depth, or -1 when there is none.
    // After FirePos0 at depth 2, mast at depth 1 goes back to hull (0), and empty at depth 0
    // starts a new root.
    const int parents[5] = {-1, 0, 1, 0, -1};
    // Visible 0 hides a frame, 15 shows it, and an object without the attribute counts as shown.
    const bool visible[5] = {true, true, false, true, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(data.frames[i].name, names[i]);
        EXPECT_EQ(data.frames[i].parent, parents[i]) << names[i];
        EXPECT_EQ(data.frames[i].visible, visible[i]) << names[i];
    }
    ExpectNear(data.frames[1].min, {-2, 18, -2});
    ExpectNear(data.frames[1].max, {2, 22, 2});
    // The pivot is the middle of the frame's bounds, here halfway between 18 and 22 in y. A single
    // point is its own pivot, and a frame without vertices falls back to the origin.
    ExpectNear(data.frames[1].pivot, {0, 20, 0});
    ExpectNear(data.frames[2].pivot, {0, 20, 30});
    ExpectNear(data.frames[4].pivot, {0, 0, 0});
    // The model's bounds cover every object with vertices, the points included.
    ExpectNear(data.min, {-10, -10, -10});
    // The 40 in y comes from mast and the 30 in z from FirePos0, so a hidden object widens the
    // bounds as well.
    ExpectNear(data.max, {10, 40, 30});
    EXPECT_EQ(data.vertexCount, 8u + 8u + 1u + 1u);
    // Two cubes of six quads each; the point objects add vertices but no faces.
    EXPECT_EQ(data.faceCount, 12u);
}

TEST(MqoReader, TexturesResolveBesideTheDocumentAndMayNotLeaveTheGameFolder) {
    const std::string doc = MqoDoc(
        "Material 6 {\r\n"
        "\t\"a\" tex(\"Textures/Hull.PNG\")\r\n"
        "\t\"b\" tex(\"../../secret.png\")\r\n"
        "\t\"c\" tex(\"C:\\Users\\me\\deck.png\")\r\n"
        "\t\"d\" tex(\"/etc/passwd\")\r\n"
        "\t\"e\" tex(\"\")\r\n"
        "\t\"f\" tex(\"旗.png\") aplane(\"旗_a.png\") bump(\"x.png\")\r\n"
        "}\r\n");
    std::vector<std::string> notes;
    const kit::ModelData data = MustParse(doc, "Models", &notes);
    ASSERT_EQ(data.materials.size(), 6u);
    // The slash becomes a backslash, while the upper and lower case of the name stays as written.
    EXPECT_EQ(data.materials[0].texturePath, "Models\\Textures\\Hull.PNG");
    // From the folder Models the first ".." reaches the game folder and the second would leave it,
    // so the path is dropped and the material itself stays.
    EXPECT_EQ(data.materials[1].texturePath, "");
    EXPECT_EQ(data.materials[2].texturePath, "");
    EXPECT_EQ(data.materials[3].texturePath, "");
    EXPECT_EQ(data.materials[4].texturePath, "");
    EXPECT_EQ(data.materials[5].texturePath, "Models\\旗.png");
    // One note for each refused path, b, c and d. An empty tex, as in e, is not a refusal, and
    // neither the aplane nor the bump of f may add to the count.
    EXPECT_EQ(notes.size(), 3u);
    // At the game folder's top the name stands alone.
    EXPECT_EQ(MustParse(doc).materials[0].texturePath, "Textures\\Hull.PNG");
}

// The document mixes the chunks the reader needs with others such as Scene, BackImage, MaterialEx2
// and vertexattr, some of them nested. They must be passed over with their braces matched, or the
// object after them would be lost. The COL values, 4294967295, do not fit a signed 32-bit integer
// and must not get the face refused.
TEST(MqoReader, ReadsWhatTheModellerWrites) {
    const std::string doc = MqoDoc(
        "IncludeXml \"ship.mqx\"\r\n"
        "Scene {\r\n\tpos 0.0000 0.0000 1500.0000\r\n\tamb 0.250 0.250 0.250\r\n"
        "\tdirlights 1 {\r\n\t\tlight {\r\n\t\t\tdir 0.408 0.408 0.816\r\n\t\t\tcolor 1.000 1.000 1.000\r\n"
        "\t\t}\r\n\t}\r\n}\r\n"
        "BackImage {\r\n\tpers \"back.bmp\" 0 0 100 100\r\n}\r\n"
        "Material 1 {\r\n\t\"mat1\" uid(1) shader(3) vcol(1) dbls(1) col(0.800 0.800 0.800 1.000) dif(0.800) "
        "amb(0.600) emi(0.000) spc(0.000) power(5.00) reflect(0.000) refract(1.000) proj_type(1) "
        "proj_pos(0.000 0.000 0.000) proj_scale(1.000 1.000 1.000) proj_angle(0.000 0.000 0.000)\r\n}\r\n"
        "MaterialEx2 {\r\n\tmaterial 0 {\r\n\t\tshadername \"classic\"\r\n\t}\r\n}\r\n"
        "Object \"obj1\" {\r\n\tuid 1\r\n\tdepth 0\r\n\tfolding 0\r\n\tscale 1.000000 1.000000 1.000000\r\n"
        "\trotation 0.000000 0.000000 0.000000\r\n\ttranslation 0.000000 0.000000 0.000000\r\n"
        "\tpatch 0\r\n\tpatchtri 0\r\n\tsegment 1\r\n\tvisible 15\r\n\tlocking 0\r\n\tshading 1\r\n"
        "\tfacet 59.5\r\n\tnormal_weight 1\r\n\tcolor 0.898 0.498 0.698\r\n\tcolor_type 0\r\n\tmirror 0\r\n"
        "\tvertex 3 {\r\n\t\t0.0000 10.0000 0.0000\r\n\t\t10.0000 0.0000 0.0000\r\n\t\t0.0000 0.0000 0.0000\r\n\t}\r\n"
        "\tvertexattr {\r\n\t\tuid {\r\n\t\t\t1\r\n\t\t\t2\r\n\t\t\t3\r\n\t\t}\r\n\t}\r\n"
        "\tface 1 {\r\n\t\t3 V(0 1 2) M(0) UV(0.00000 0.00000 1.00000 1.00000 0.00000 1.00000) "
        "COL(4294967295 4294967295 4294967295) UID(1)\r\n\t}\r\n}\r\n",
        "1.1");
    const kit::ModelData data = MustParse(doc);
    ASSERT_EQ(data.materials.size(), 1u);
    EXPECT_EQ(data.materials[0].name, "mat1");
    ASSERT_EQ(data.frames.size(), 1u);
    EXPECT_EQ(data.frames[0].indices.size(), 3u);
    EXPECT_EQ(data.frames[0].ranges[0].material, 0);
    // LF line ends read the same.
    std::string lf = doc;
    // Dropping each carriage return leaves bare line feeds, with the rest of the document
    // unchanged.
    std::erase(lf, '\r');
    EXPECT_EQ(MustParse(lf).frames[0].indices.size(), 3u);
}

TEST(MqoReader, EveryDocumentCutShortIsRefused) {
    const std::string doc =
        MqoDoc(std::string(kTwoMaterials) + CubeObject("hull", {0, 0, 0}, 5.0f, "\tdepth 0\r\n", 1) +
               CubeObject("turret", {0, 10, 0}, 2.0f, "\tdepth 1\r\n", 0));
    const std::size_t eof = doc.rfind("Eof");
    // The last cut ends right before the final "Eof", so even a document with its whole content
    // but no end mark has to be refused.
    for (std::size_t cut = 0; cut <= eof; ++cut) {
        // Fresh objects for each cut keep an error left by an earlier one from satisfying the
        // check.
        kit::ModelData data;
        std::string error;
        EXPECT_FALSE(kit::mqo::Parse(doc.substr(0, cut), "", data, error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
    // The uncut document must parse, which shows that the refusals above come from the cutting and
    // not from a mistake in the text.
    EXPECT_EQ(MustParse(doc).frames.size(), 2u);
}

// One refused input: what describes the fault and becomes the test's name, and bytes is the
// complete document. A std::string keeps its length, so zero bytes in it do not cut it short.
struct BadDocument {
    const char* what;
    std::string bytes;
};

class MqoRefuses : public ::testing::TestWithParam<BadDocument> {};

// GoogleTest accepts only letters, digits and underscores in parameter names, so "line over 64
// KiB" becomes "line_over_64_KiB". Names must also be unique, so two descriptions may not differ
// in punctuation alone. The cast is needed because isalnum is undefined for negative char values.
std::string CaseName(const ::testing::TestParamInfo<BadDocument>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Refusing is not enough: the reader must also say why, so an empty error fails the test.
TEST_P(MqoRefuses, WithAReason) {
    kit::ModelData data;
    std::string error;
    EXPECT_FALSE(kit::mqo::Parse(GetParam().bytes, "Models", data, error));
    EXPECT_NE(error, "");
}

// Wraps the given chunks in one object. Passing an empty string leaves that chunk out, and the
// document has no materials unless a chunk brings them.
std::string Tri(std::string_view vertexChunk, std::string_view faceChunk) {
    return MqoDoc("Object \"o\" {\r\n" + std::string(vertexChunk) + std::string(faceChunk) + "}\r\n");
}

// The two header lines are valid, so the noise is met by the code that reads the body and not
// turned away at the header.
std::string Garbage() {
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n";
    std::uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
        // The seed is fixed, so each run sees the same bytes. Unsigned arithmetic wraps without
        // undefined behaviour, and the top eight bits are used because the low bits of such a
        // generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        out += static_cast<char>(x >> 24);
    }
    return out;
}

// A well-formed chunk with vertices 0 to 2, so a case built on it is refused for its face chunk or
// for what else is added. Index 3 is the first one out of range.
const char* const kThree = "\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n";

// Most faults sit in an otherwise plausible document. Tri supplies no materials, so even M(0) is
// out of range. The unclosed object is written out by hand because Tri would close it, and in the
// unclosed Scene the one brace closes light instead. The overlong line holds a good vertex
// followed by 70000 spaces, past the 65536 bytes of 64 KiB, so its length is what is wrong with
// it.
INSTANTIATE_TEST_SUITE_P(
    Malformed, MqoRefuses,
    ::testing::Values(
        BadDocument{"empty", ""},
        BadDocument{"no header", "Format Text Ver 1.0\r\nEof\r\n"},
        BadDocument{"header on the second line", "\r\nMetasequoia Document\r\nFormat Text Ver 1.0\r\nEof\r\n"},
        BadDocument{"compressed", "Metasequoia Document\r\nFormat Compress Ver 1.0\r\nEof\r\n"},
        BadDocument{"unknown version", "Metasequoia Document\r\nFormat Text Ver 2.0\r\nEof\r\n"},
        BadDocument{"no Eof", "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"},
        BadDocument{"vertex index out of range", Tri(kThree, "\tface 1 {\r\n\t\t3 V(0 1 3)\r\n\t}\r\n")},
        BadDocument{"negative vertex index", Tri(kThree, "\tface 1 {\r\n\t\t3 V(0 -1 2)\r\n\t}\r\n")},
        BadDocument{"material out of range", Tri(kThree, "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n")},
        BadDocument{"face without V", Tri(kThree, "\tface 1 {\r\n\t\t3 M(0)\r\n\t}\r\n")},
        BadDocument{"V with too few indices", Tri(kThree, "\tface 1 {\r\n\t\t3 V(0 1)\r\n\t}\r\n")},
        BadDocument{"UV with too few numbers", Tri(kThree, "\tface 1 {\r\n\t\t3 V(0 1 2) UV(0 0 1 1)\r\n\t}\r\n")},
        BadDocument{"face of 65 corners", Tri(kThree, "\tface 1 {\r\n\t\t65 V(0 1 2)\r\n\t}\r\n")},
        BadDocument{"face of no corners", Tri(kThree, "\tface 1 {\r\n\t\t0 V()\r\n\t}\r\n")},
        BadDocument{"negative count", Tri("\tvertex -3 {\r\n\t}\r\n", "")},
        BadDocument{"huge vertex count", Tri("\tvertex 2000001 {\r\n\t\t0 0 0\r\n\t}\r\n", "")},
        BadDocument{"count past 64 bits", Tri("\tvertex 99999999999999999999999 {\r\n\t}\r\n", "")},
        BadDocument{"huge face count", Tri(kThree, "\tface 4000000000 {\r\n\t}\r\n")},
        BadDocument{"fewer vertices than said", Tri("\tvertex 4 {\r\n\t\t0 0 0\r\n\t}\r\n", "")},
        BadDocument{"more vertices than said", Tri("\tvertex 1 {\r\n\t\t0 0 0\r\n\t\t1 1 1\r\n\t}\r\n", "")},
        BadDocument{"fewer faces than said", Tri(kThree, "\tface 2 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n")},
        BadDocument{"more materials than said", MqoDoc("Material 1 {\r\n\t\"a\"\r\n\t\"b\"\r\n}\r\n")},
        BadDocument{"fewer materials than said", MqoDoc("Material 3 {\r\n\t\"a\"\r\n}\r\n")},
        BadDocument{"bad number", Tri("\tvertex 1 {\r\n\t\t0 1,5 0\r\n\t}\r\n", "")},
        BadDocument{"not a number", Tri("\tvertex 1 {\r\n\t\tnan 0 0\r\n\t}\r\n", "")},
        BadDocument{"infinite", Tri("\tvertex 1 {\r\n\t\t1e400 0 0\r\n\t}\r\n", "")},
        BadDocument{"vertex of two numbers", Tri("\tvertex 1 {\r\n\t\t0 0\r\n\t}\r\n", "")},
        BadDocument{"bad colour", MqoDoc("Material 1 {\r\n\t\"a\" col(1 1 x 1)\r\n}\r\n")},
        BadDocument{"unclosed group", MqoDoc("Material 1 {\r\n\t\"a\" col(1 1 1 1\r\n}\r\n")},
        BadDocument{"unclosed string", MqoDoc("Material 1 {\r\n\t\"a col(1 1 1 1)\r\n}\r\n")},
        BadDocument{"material without a name", MqoDoc("Material 1 {\r\n\tcol(1 1 1 1)\r\n}\r\n")},
        BadDocument{"object never closed", "Metasequoia Document\r\nFormat Text Ver 1.0\r\nObject \"o\" {\r\n" +
                                               std::string(kThree) + "Eof\r\n"},
        BadDocument{"stray close", MqoDoc("}\r\n")},
        BadDocument{"unknown chunk never closed", MqoDoc("Scene {\r\n\tlight {\r\n}\r\n")},
        BadDocument{"binary vertices", Tri("\tBVertex 1 {\r\n\t\tVector 1 [12]\r\n\t}\r\n", "")},
        BadDocument{"two vertex chunks", Tri(std::string(kThree) + kThree, "")},
        BadDocument{"object without a name", MqoDoc("Object {\r\n}\r\n")},
        BadDocument{"line over 64 KiB", Tri("\tvertex 1 {\r\n\t\t0 0 0" + std::string(70000, ' ') + "\r\n\t}\r\n", "")},
        BadDocument{"binary garbage", Garbage()}),
    CaseName);

}  // namespace
