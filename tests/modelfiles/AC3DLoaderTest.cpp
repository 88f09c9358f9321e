/*
 * Feeds short AC3D texts to AC3DLoader and checks the object tree, the triangles, the transformed
 * vertices and the error messages that come back. Texts are put together from small pieces:
 * worldWith wraps keyword lines in one poly kid below a world, and surface writes one surface
 * block to go into them. The helper read parses the result under a fixed path that never has to
 * exist on disk, and onlyKid takes the kid out of the model. Tests that need the loader's last
 * error or another path create their own loader.
 */
#include "modelfiles/AC3DLoader.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim {
namespace {

// Ends with its own line end, so it can be put in front of the next block as it stands.
const char* kMaterial = "MATERIAL \"red\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n";

// Each call uses a fresh loader, so nothing carries over from one text to the next. The path only
// supplies names: the model's, its folder's and the one at the head of error messages.
std::unique_ptr<AC3DModel> read(const std::string& text) {
    AC3DLoader loader;
    return loader.loadText(text, "/models/m/body.ac");
}

/// A world with one poly kid built from the given keyword lines.
std::string worldWith(const std::string& polyLines) {
    return std::string("AC3Db\n") + kMaterial + "OBJECT world\nkids 1\nOBJECT poly\n" + polyLines + "kids 0\n";
}

// Corner lines refer to these vertices by position, from 0 to 3. A surface that uses them must
// come after this run and keep within that range.
const std::string kSquare = "numvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

// Writes one block without the numsurf line, which the caller must add with the right count. An
// empty mat leaves the material line out, which is how a surface without a material is made.
std::string surface(const std::string& flags, const std::string& refs, const std::string& mat = "mat 0\n") {
    return "SURF " + flags + "\n" + mat + refs;
}

// Each corner line is a vertex index followed by u and v, so corner 1 is vertex 1 at (1, 0) and
// corner 3 is vertex 3 at (0, 1).
const std::string kQuadRefs = "refs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n";

// The model must have a world, since the pointer is followed unchecked; a world without kids makes
// at() throw. The reference is good only while the model lives.
const AC3DObject& onlyKid(const AC3DModel& model) {
    return *model.worldObject->kids.at(0);
}

// The fourth character of the first line is the version as one hexadecimal digit, so b reads as
// 11. The rest of the text is the same valid world in each row, so the first line alone decides
// the outcome.
TEST(AC3DLoader, Header) {
    struct Row {
        std::string firstLine;
        bool loads;
        int version;
    };
    const std::vector<Row> rows = {
        {"AC3Db", true, 11},  // hexadecimal version
        {"AC3Dz", true, 1},   // not hexadecimal: version 1, still loads
        {"AC3", false, 0},    // shorter than four characters
        {"OBJ1", false, 0},   // not an AC3D file
    };
    for (const Row& row : rows) {
        auto model = read(row.firstLine + "\nOBJECT world\nkids 0\n");
        // Stops the test on a mismatch, so the version below is never read through a null model.
        ASSERT_EQ(model != nullptr, row.loads) << row.firstLine;
        if (row.loads) {
            EXPECT_EQ(model->header->version, row.version) << row.firstLine;
        }
    }
}

// An empty text is no error for the reader. Callers therefore have to check worldObject themselves
// before they use a model that loaded.
TEST(AC3DLoader, EmptyFileGivesModelWithoutWorld) {
    auto model = read("");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->header.has_value());
    EXPECT_EQ(model->worldObject, nullptr);
}

// The name loses its extension and the folder has no slash at its end. A header alone is enough
// text for both, since they come from the path.
TEST(AC3DLoader, NamesModelAndFolderFromThePath) {
    AC3DLoader loader;
    auto model = loader.loadText("AC3Db\n", "/models/m/body.ac");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->modelName, "body");
    EXPECT_EQ(model->texturePath, "/models/m");
}

// The quad is cut as a fan from its first corner: 0 1 2 and 0 2 3. Swapping the first two corners
// of each turns the winding round for the mirrored frame, giving 1 0 2 and 2 0 3.
TEST(AC3DLoader, QuadSplitsIntoTwoTrianglesMirroredIntoTheLeftHandedFrame) {
    auto model = read(worldWith(kSquare + "numsurf 1\n" + surface("0x10", kQuadRefs)));
    ASSERT_NE(model, nullptr);
    const auto& surfaces = onlyKid(*model).surfaces;
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].surfVerts, (std::array<int, 3>{1, 0, 2}));
    EXPECT_EQ(surfaces[1].surfVerts, (std::array<int, 3>{2, 0, 3}));
    // Texture coordinates travel with their corners.
    EXPECT_EQ(surfaces[0].textCoords[0].x, 1.0f);
    // Slot 1 of the first triangle holds file corner 0, whose u is 0, and slot 2 of the second
    // holds file corner 3, whose v is 1. Coordinates left in file order would fail here.
    EXPECT_EQ(surfaces[0].textCoords[1].x, 0.0f);
    EXPECT_EQ(surfaces[1].textCoords[2].y, 1.0f);
    EXPECT_EQ(surfaces[1].material, 0);
}

// The low digit of the flags is the surface type, where 0 is a polygon; 0x10 means shaded and 0x20
// two-sided. The declared count of 6 includes the dropped surfaces, and their lines must still be
// consumed so that the next block is found.
TEST(AC3DLoader, SurfaceFlagsAndDroppedSurfaces) {
    const std::string pentagon = "refs 5\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n0 0 0\n";
    const std::string triangle = "refs 3\n0 0 0\n1 0 0\n2 0 0\n";
    const std::string text = worldWith(kSquare + "numsurf 6\n" +       //
                                       surface("0x30", pentagon) +     // pentagon: dropped
                                       surface("0x1", triangle) +      // closed line: dropped
                                       surface("0x2", triangle) +      // line: dropped
                                       surface("0x30", triangle) +     // shaded, two-sided
                                       surface("0x10", triangle) +     // shaded, one-sided
                                       surface("0x0", triangle, ""));  // no mat line: -1
    auto model = read(text);
    ASSERT_NE(model, nullptr);
    const auto& surfaces = onlyKid(*model).surfaces;
    // Of the six blocks the last three remain, in file order, so index 0 is the 0x30 triangle and
    // index 2 the one without a mat line.
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_TRUE(surfaces[0].shaded);
    EXPECT_TRUE(surfaces[0].twoSided);
    EXPECT_TRUE(surfaces[1].shaded);
    EXPECT_FALSE(surfaces[1].twoSided);
    EXPECT_EQ(surfaces[2].material, -1);
    EXPECT_EQ(surfaces[2].type, AC3DSurface::POLYGON);
}

// The plain text is read first and serves as the reference for every row. Each row must spell the
// same three vertices and one triangle, so a new row may change the writing but not the values.
TEST(AC3DLoader, EveryFormOfALineReadsLikeItsPlainForm) {
    // Plain lines are read in place, every other spelling field by field: both must give the same object.
    const std::string plainVertices = "numvert 3\n1 2 3\n-0.5 0.25 4\n0 0 1\n";
    const std::string plainSurface = "numsurf 1\nSURF 0x10\nmat 0\nrefs 3\n0 0.5 0.25\n1 1 0\n2 0 1\n";
    struct Row {
        const char* what;
        std::string vertices;
        std::string surface;
    };
    const std::vector<Row> rows = {
        {"runs of blanks", "numvert 3\n1  2   3\n -0.5 0.25  4\n0 0 1 \n",
         "numsurf 1\nSURF  0x10\nmat  0\nrefs  3 \n0  0.5  0.25\n 1 1 0\n2 0 1  \n"},
        {"signs, exponents and long digits", "numvert 3\n+1 2e0 3.000000000000000000001\n-5e-1 .25 4\n0 -0 1E0\n",
         plainSurface},
        {"extra values and a tab after the last", "numvert 3\n1 2 3 9 9\n-0.5 0.25 4\t\n0 0 1\n",
         "numsurf 1\nSURF 0x10\nmat 0\nrefs 3\n0 0.5 0.25 7\n1 1 0\t\n2 0 1\n"},
        {"capital hexadecimal", plainVertices, "numsurf 1\nSURF 0X10\nmat 0\nrefs 3\n0 0.5 0.25\n1 1 0\n2 0 1\n"},
        // Eight digits, the top bit set: unsigned, type and flags from the low byte.
        {"eight hexadecimal digits", plainVertices,
         "numsurf 1\nSURF 0x80000010\nmat 0\nrefs 3\n0 0.5 0.25\n1 1 0\n2 0 1\n"},
        {"eight hexadecimal digits, the general way", plainVertices,
         "numsurf 1\nSURF  0xFFFFFF10 \nmat 0\nrefs 3\n0 0.5 0.25\n1 1 0\n2 0 1\n"},
        {"CR LF", "numvert 3\r\n1 2 3\r\n-0.5 0.25 4\r\n0 0 1\r\n",
         "numsurf 1\r\nSURF 0x10\r\nmat 0\r\nrefs 3\r\n0 0.5 0.25\r\n1 1 0\r\n2 0 1\r\n"},
    };
    // The wrapper's own lines always end in LF, so the CR LF row also covers a text with mixed
    // line ends.
    const auto plain = read(worldWith(plainVertices + plainSurface));
    ASSERT_NE(plain, nullptr);
    const AC3DObject& expected = onlyKid(*plain);
    ASSERT_EQ(expected.surfaces.size(), 1u);
    for (const Row& row : rows) {
        const auto model = read(worldWith(row.vertices + row.surface));
        ASSERT_NE(model, nullptr) << row.what;
        const AC3DObject& object = onlyKid(*model);
        ASSERT_EQ(object.verts.size(), expected.verts.size()) << row.what;
        // Values are compared exactly, not within a tolerance, since both ways of reading must
        // round alike: 3.000000000000000000001 has to become the float 3. A written -0 still
        // matches, as it compares equal to 0.
        for (std::size_t i = 0; i < object.verts.size(); ++i) {
            EXPECT_EQ(object.verts[i].x, expected.verts[i].x) << row.what << " vertex " << i;
            EXPECT_EQ(object.verts[i].y, expected.verts[i].y) << row.what << " vertex " << i;
            EXPECT_EQ(object.verts[i].z, expected.verts[i].z) << row.what << " vertex " << i;
        }
        ASSERT_EQ(object.surfaces.size(), 1u) << row.what;
        const AC3DSurface& got = object.surfaces[0];
        const AC3DSurface& want = expected.surfaces[0];
        EXPECT_EQ(got.surfVerts, want.surfVerts) << row.what;
        EXPECT_EQ(got.material, want.material) << row.what;
        EXPECT_EQ(got.shaded, want.shaded) << row.what;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(got.textCoords[c].x, want.textCoords[c].x) << row.what << " corner " << c;
            EXPECT_EQ(got.textCoords[c].y, want.textCoords[c].y) << row.what << " corner " << c;
        }
    }
}

// A quoted value runs to its closing quote, so blanks inside it do not split it. The loader keeps
// trans unchanged as the colour's alpha, 0.25 here; it is not turned into an opacity at this
// stage.
TEST(AC3DLoader, QuotedNamesAreReadWhole) {
    auto model = read(std::string("AC3Db\n") +
                      "MATERIAL \"shiny red\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans "
                      "0.25\n" +
                      "OBJECT world\nkids 1\nOBJECT poly\nname \"left wing\"\ntexture \"my tex.png\"\nkids 0\n");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->materials.size(), 1u);
    EXPECT_EQ(model->materials[0].name, "shiny red");
    EXPECT_EQ(model->materials[0].colour.r, 1.0f);
    EXPECT_EQ(model->materials[0].colour.a, 0.25f);
    EXPECT_EQ(model->materials[0].shininess, 10.0f);
    EXPECT_EQ(model->materials[0].translucency, 0.25f);
    EXPECT_EQ(onlyKid(*model).name, "left wing");
    EXPECT_EQ(onlyKid(*model).textureName, "my tex.png");
}

// The loader mirrors z in the transform: loc 1 2 3 gives z = -3 while y stays 2, and an identity
// rot gets -1 as its last diagonal element.
TEST(AC3DLoader, LocationAndRotationAreMirrored) {
    auto model = read(worldWith("rot 1 0 0 0 1 0 0 0 1\nloc 1 2 3\n"));
    ASSERT_NE(model, nullptr);
    const AC3DObject& object = onlyKid(*model);
    EXPECT_EQ(object.location.z, -3.0f);
    EXPECT_EQ(object.location.y, 2.0f);
    EXPECT_EQ(object.rotation[8], -1.0f);
    EXPECT_EQ(object.rotation[0], 1.0f);
}

// The line holds six values, of which the last three are ignored. The raw z stays 3, not mirrored,
// while the adjusted x is 1 from the vertex plus 1 from loc, so 2.
TEST(AC3DLoader, VertexLinesUseTheirFirstThreeValues) {
    auto model = read(worldWith("loc 1 0 0\nnumvert 1\n1 2 3 0 0 1\n"));
    ASSERT_NE(model, nullptr);
    const AC3DObject& object = onlyKid(*model);
    ASSERT_EQ(object.verts.size(), 1u);
    EXPECT_EQ(object.verts[0].z, 3.0f);
    // Vertices as read; adjusted ones carry the object's own location.
    EXPECT_EQ(object.adjustedVerts[0].x, 2.0f);
}

TEST(AC3DLoader, FailuresReturnNoModel) {
    const std::string world = "AC3Db\nOBJECT world\nkids 0\n";
    struct Row {
        const char* what;
        std::string text;
    };
    // Each row breaks one rule and must give null, not a partial model. In the last row the
    // closing kids line turns up where the second of five vertices is due, and in the row before
    // it the text ends without the kids line that closes a block.
    const std::vector<Row> rows = {
        {"unclosed quote in a name", worldWith("name \"wing\n")},
        {"unknown object type", "AC3Db\nOBJECT mesh\nkids 0\n"},
        {"name without value", worldWith("name\n")},
        {"number that does not parse", worldWith("loc 1 x 3\n")},
        {"corner without u and v", worldWith(kSquare + "numsurf 1\n" + surface("0x0", "refs 3\n0\n1\n2\n"))},
        {"flags too short", worldWith(kSquare + "numsurf 1\nSURF 0x\nrefs 0\n")},
        {"flags not hexadecimal", worldWith(kSquare + "numsurf 1\nSURF 0xZZ\nrefs 0\n")},
        {"flags beyond 32 bits", worldWith(kSquare + "numsurf 1\nSURF 0x100000010\nrefs 0\n")},
        {"end of file inside a block", "AC3Db\nOBJECT world\nname \"w\"\n"},
        {"more vertices declared than given", worldWith("numvert 5\n0 0 0\n")},
    };
    pf::LogCapture log;
    for (const Row& row : rows) EXPECT_EQ(read(row.text), nullptr) << row.what;
    EXPECT_TRUE(log.contains("/models/m/body.ac:"));  // errors name the file and line
}

TEST(AC3DLoader, EmptyLinesBetweenBlocksAreSkippedAndInsideABlockFail) {
    // A std::string copy, because joining a literal to the plain character pointer with + does not
    // compile.
    const std::string mat = kMaterial;
    const std::string kid =
        "OBJECT poly\nname \"kid\"\n" + kSquare + "numsurf 1\n" + surface("0x10", kQuadRefs) + "kids 0\n";
    const std::string world = "OBJECT world\nkids 1\n" + kid;
    struct Row {
        const char* what;
        std::string text;
        int failingLine;  ///< 0: the model loads
    };
    const std::vector<Row> rows = {
        {"no empty line", "AC3Db\n" + mat + mat + world, 0},
        {"at the end of the file", "AC3Db\n" + mat + world + "\n", 0},
        {"several at the end, CR LF", "AC3Db\r\n" + mat + world + "\r\n  \r\n\r\n", 0},
        {"before the first material", "AC3Db\n\n" + mat + world, 0},
        {"between materials", "AC3Db\n" + mat + "\n" + mat + world, 0},
        {"blank, between materials", "AC3Db\n" + mat + "   \n" + mat + world, 0},
        {"between a material and the world", "AC3Db\n" + mat + "\n" + world, 0},
        {"after the world's last block", "AC3Db\n" + mat + world + "\n" + mat, 0},
        // Inside a block an empty line stays an error with its line.
        {"between keyword lines", "AC3Db\n" + mat + "OBJECT world\n\nkids 0\n", 4},
        {"between kids", "AC3Db\nOBJECT world\nkids 2\n" + kid + "\n" + kid, 20},
        {"inside a vertex run", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 4\n0 0 0\n\n1 1 0\n0 1 0\nkids 0\n",
         7},
        {"blank, inside a vertex run", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 2\n0 0 0\n   \nkids 0\n", 7},
        {"inside a surface",
         "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n" + kSquare + "numsurf 1\nSURF 0x10\n\nrefs 3\n", 12},
        {"between corner lines",
         "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n" + kSquare + "numsurf 1\nSURF 0x10\nrefs 3\n0 0 0\n\n1 0 0\n", 14},
    };
    for (const Row& row : rows) {
        pf::LogCapture log;
        // A loader of its own instead of read(), since the error text is fetched from the loader
        // after the call.
        AC3DLoader loader;
        const auto model = loader.loadText(row.text, "/models/m/body.ac");
        if (row.failingLine == 0) {
            ASSERT_NE(model, nullptr) << row.what << ": " << loader.lastError();
            ASSERT_NE(model->worldObject, nullptr) << row.what;
            ASSERT_EQ(model->worldObject->kids.size(), 1u) << row.what;
            // The quad's two triangles show that the kid was read to its end. The material count
            // is only bounded from below, as rows hold one or two of them.
            EXPECT_EQ(onlyKid(*model).surfaces.size(), 2u) << row.what;
            EXPECT_GE(model->materials.size(), 1u) << row.what;
        } else {
            EXPECT_EQ(model, nullptr) << row.what;
            EXPECT_EQ(loader.lastError().rfind("/models/m/body.ac:" + std::to_string(row.failingLine) + ":", 0), 0u)
                << row.what << ": " << loader.lastError();
        }
    }
}

// A count of zero has no lines after it, so the next line must be read as a keyword again. Without
// a name line the world is called world, while a poly's name stays empty.
TEST(AC3DLoader, KidsCounts) {
    auto model = read(worldWith("numvert 0\nnumsurf 0\n"));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(onlyKid(*model).kids.empty());
    EXPECT_TRUE(onlyKid(*model).verts.empty());
    EXPECT_EQ(onlyKid(*model).name, "");  // no name line
    EXPECT_EQ(model->worldObject->name, "world");
}

// The stray object has a kid of its own, so the whole subtree must be read past before the first
// world is found.
TEST(AC3DLoader, TopLevelObjectBeforeWorldIsDroppedAndALaterWorldReplaces) {
    auto model = read(
        "AC3Db\nOBJECT poly\nname \"stray\"\nkids 1\nOBJECT poly\nkids 0\n"
        "OBJECT world\nkids 1\nOBJECT poly\nname \"first\"\nkids 0\n"
        "OBJECT world\nkids 1\nOBJECT poly\nname \"second\"\nkids 0\n");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->worldObject->kids.size(), 1u);
    EXPECT_EQ(onlyKid(*model).name, "second");
}

TEST(AC3DLoader, KidsNestingIsBounded) {
    // Each group announces one kid, so the single kids 0 at the bottom completes all levels at
    // once. The poly lies depth + 1 levels below the world.
    const auto nested = [](int depth) {
        std::string text = "AC3Db\nOBJECT world\nkids 1\n";
        for (int i = 0; i < depth; ++i) text += "OBJECT group\nkids 1\n";
        return text + "OBJECT poly\nkids 0\n";
    };
    // With this many groups the poly lies exactly kMaxKidsDepth levels below the world, the
    // deepest nesting tried here that must still load.
    EXPECT_NE(read(nested(AC3DLoader::kMaxKidsDepth - 1)), nullptr);
    pf::LogCapture log;
    EXPECT_EQ(read(nested(100000)), nullptr);  // would overflow the stack if read by plain recursion
    EXPECT_TRUE(log.contains("kids nested deeper than"));
}

// The locations add up along the chain: x is 10 + 0 + 1, y is 0 + 1 + 0 and z is 1 + 2 + 3 before
// mirroring.
TEST(AC3DLoader, KidsOfGroupsGetTheirAncestorsTransforms) {
    auto model = read(
        "AC3Db\nOBJECT world\nkids 1\nOBJECT group\nloc 10 0 1\nkids 1\n"
        "OBJECT poly\nloc 0 1 2\nnumvert 1\n1 0 3\nkids 0\n");
    ASSERT_NE(model, nullptr);
    const AC3DObject& kid = *onlyKid(*model).kids.at(0);
    ASSERT_EQ(kid.adjustedVerts.size(), 1u);
    // In the file's frame the vertex lies at (11, 1, 6); the scene's frame mirrors z.
    EXPECT_FLOAT_EQ(kid.adjustedVerts[0].x, 11.0f);
    EXPECT_FLOAT_EQ(kid.adjustedVerts[0].y, 1.0f);
    EXPECT_FLOAT_EQ(kid.adjustedVerts[0].z, -6.0f);
}

// Groups come in order of first use, not by index, so material 2 precedes material 0. Each lists
// positions in the surface array, here 0 and 2. Index 2 is kept although the table holds a single
// material; a replacement is chosen only when the scene is built.
TEST(AC3DLoader, ShapeNodesOnePerMaterialIndex) {
    const std::string triangle = "refs 3\n0 0 0\n1 0 0\n2 0 0\n";
    auto model = read(worldWith(kSquare + "numsurf 3\n" + surface("0x0", triangle, "mat 2\n") +
                                surface("0x0", triangle, "mat 0\n") + surface("0x0", triangle, "mat 2\n")));
    ASSERT_NE(model, nullptr);
    const auto& shapes = onlyKid(*model).shapeNodes;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].materialIndex, 2);
    EXPECT_EQ(shapes[0].surfaces, (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(shapes[1].materialIndex, 0);
}

}  // namespace
}  // namespace rcsim
