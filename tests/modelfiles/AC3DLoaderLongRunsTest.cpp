// Large objects, whose vertex and surface runs the loader reads in parallel parts: the result must be what
// the file says, line for line, whatever the line ends, and errors must name the same file and line.

#include "modelfiles/AC3DLoader.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace rcsim {
namespace {

struct Triangle {
    std::array<int, 3> vertices;
    std::array<pf::Vec2, 3> uv;
    int material;
    bool twoSided;
};

/// A world with a big poly kid and a small one after it, and what the loader must make of them.
struct BigModel {
    std::string text;
    std::vector<pf::Vec3> verts;
    std::vector<Triangle> triangles;  ///< of the big kid, in order
    int lines = 0;                    ///< lines written so far
};

std::string number(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

/// Options of the big kid: line end, surfaces declared against written, and a broken corner line.
struct Shape {
    std::string eol = "\n";
    int vertices = 6000;
    int surfaces = 9000;
    int declaredSurfaces = 9000;
    int brokenSurface = -1;         ///< this surface's second corner line does not parse
    std::string refsWord = "refs";  ///< the reader takes any word before the corner count
};

BigModel makeBigModel(const Shape& shape, int* brokenLine = nullptr) {
    BigModel model;
    const auto line = [&](const std::string& text) {
        model.text += text + shape.eol;
        ++model.lines;
    };
    line("AC3Db");
    line("MATERIAL \"a\" rgb 1 1 1  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 0  trans 0");
    line("OBJECT world");
    line("kids 2");
    line("OBJECT poly");
    line("name \"big\"");
    line("numvert " + std::to_string(shape.vertices));
    for (int i = 0; i < shape.vertices; ++i) {
        const pf::Vec3 v(i * 0.37f - 900.0f, (i % 97) * -1.25e-3f, i * 1.0e-4f);
        model.verts.push_back(v);
        line(number(v.x) + " " + number(v.y) + " " + number(v.z));
    }
    line("numsurf " + std::to_string(shape.declaredSurfaces));
    for (int s = 0; s < shape.surfaces; ++s) {
        const int kind = s % 5;                  // 0, 1: quad; 2, 3: triangle; 4: line
        const int corners = kind < 2 ? 4 : kind < 4 ? 3 : 2;
        const int flags = (kind == 4 ? 2 : 0) | (s % 3 == 0 ? 0x20 : 0x10);
        const int material = (s / 7) % 3;
        line("SURF 0x" + std::string(1, "0123456789abcdef"[flags >> 4]) + std::to_string(flags & 0xF));
        if (s % 11 != 0) line("mat " + std::to_string(material));
        line(shape.refsWord + " " + std::to_string(corners));
        std::array<int, 4> v{};
        std::array<pf::Vec2, 4> uv{};
        for (int c = 0; c < corners; ++c) {
            v[c] = (s * 3 + c * 101) % shape.vertices;
            uv[c] = pf::Vec2(c * 0.25f + s * 1e-5f, 1.0f - c * 0.125f);
            if (s == shape.brokenSurface && c == 1) {
                if (brokenLine != nullptr) *brokenLine = model.lines + 1;
                line(std::to_string(v[c]) + " 0.5x 0.5");
            } else {
                line(std::to_string(v[c]) + " " + number(uv[c].x) + " " + number(uv[c].y));
            }
        }
        if (kind == 4 || s >= shape.declaredSurfaces) continue;
        const int used = s % 11 != 0 ? material : -1;
        const bool twoSided = (flags & 0x20) != 0;
        // The first two corners of each triangle swap places (left-handed frame).
        model.triangles.push_back({{v[1], v[0], v[2]}, {uv[1], uv[0], uv[2]}, used, twoSided});
        if (corners == 4) model.triangles.push_back({{v[2], v[0], v[3]}, {uv[2], uv[0], uv[3]}, used, twoSided});
    }
    line("kids 0");
    line("OBJECT poly");
    line("name \"after\"");
    line("loc 1 2 3");
    line("kids 0");
    return model;
}

std::unique_ptr<AC3DModel> read(const std::string& text) {
    AC3DLoader loader;
    return loader.loadText(text, "/models/m/big.ac");
}

void expectAsWritten(const BigModel& expected, const AC3DModel& model, const std::string& what) {
    ASSERT_EQ(model.worldObject->kids.size(), 2u) << what;
    const AC3DObject& big = *model.worldObject->kids[0];
    ASSERT_EQ(big.verts.size(), expected.verts.size()) << what;
    for (std::size_t i = 0; i < big.verts.size(); ++i) {
        ASSERT_EQ(big.verts[i].x, expected.verts[i].x) << what << " vertex " << i;
        ASSERT_EQ(big.verts[i].y, expected.verts[i].y) << what << " vertex " << i;
        ASSERT_EQ(big.verts[i].z, expected.verts[i].z) << what << " vertex " << i;
    }
    ASSERT_EQ(big.surfaces.size(), expected.triangles.size()) << what;
    for (std::size_t i = 0; i < big.surfaces.size(); ++i) {
        const AC3DSurface& got = big.surfaces[i];
        const Triangle& want = expected.triangles[i];
        ASSERT_EQ(got.surfVerts, want.vertices) << what << " triangle " << i;
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(got.textCoords[c].x, want.uv[c].x) << what << " triangle " << i;
            ASSERT_EQ(got.textCoords[c].y, want.uv[c].y) << what << " triangle " << i;
        }
        ASSERT_EQ(got.material, want.material) << what << " triangle " << i;
        ASSERT_EQ(got.twoSided, want.twoSided) << what << " triangle " << i;
        ASSERT_EQ(got.parentObject, &big) << what << " triangle " << i;
    }
    // Reading went on at the right place after the runs.
    const AC3DObject& after = *model.worldObject->kids[1];
    EXPECT_EQ(after.name, "after") << what;
    EXPECT_EQ(after.location.z, -3.0f) << what;
}

TEST(AC3DLoaderLongRuns, ReadAsWrittenWhateverTheLineEnds) {
    struct Row {
        const char* what;
        Shape shape;
    };
    const std::vector<Row> rows = {
        {"LF", {}},
        {"CR LF", {.eol = "\r\n"}},
        {"CR", {.eol = "\r"}},
        {"a few surfaces only", {.vertices = 3000, .surfaces = 400, .declaredSurfaces = 400}},
        // Blocks beyond the declared count are lines of the object block, which the reader passes over.
        {"more blocks than declared", {.surfaces = 9000, .declaredSurfaces = 8990}},
        // Lines inside blocks that look like block starts, where parts may be cut.
        {"corner counts after SURF", {.refsWord = "SURF"}},
    };
    for (const Row& row : rows) {
        const BigModel expected = makeBigModel(row.shape);
        const auto model = read(expected.text);
        ASSERT_NE(model, nullptr) << row.what;
        expectAsWritten(expected, *model, row.what);
    }
}

TEST(AC3DLoaderLongRuns, ErrorsNameTheirLine) {
    struct Row {
        const char* what;
        Shape shape;
    };
    const std::vector<Row> rows = {
        {"a corner deep in the run", {.brokenSurface = 7000}},
        {"a corner near the start", {.brokenSurface = 20}},
        {"a corner in the last block", {.brokenSurface = 8999}},
    };
    for (const Row& row : rows) {
        int brokenLine = 0;
        const BigModel model = makeBigModel(row.shape, &brokenLine);
        pf::LogCapture log;
        EXPECT_EQ(read(model.text), nullptr) << row.what;
        EXPECT_TRUE(log.contains("/models/m/big.ac:" + std::to_string(brokenLine) + ": not a number: 0.5x"))
            << row.what << " (line " << brokenLine << ")";
    }
}

TEST(AC3DLoaderLongRuns, FewerBlocksThanDeclaredFail) {
    const BigModel model = makeBigModel({.surfaces = 9000, .declaredSurfaces = 9001});
    pf::LogCapture log;
    EXPECT_EQ(read(model.text), nullptr);
    // The line after the last block is read as the missing one.
    EXPECT_TRUE(log.contains("bad surface flags: 0"));
}

TEST(AC3DLoaderLongRuns, OneLoaderReadsManyFiles) {
    AC3DLoader loader;
    const BigModel first = makeBigModel({});
    const BigModel second = makeBigModel({.eol = "\r\n", .vertices = 7000, .surfaces = 5000, .declaredSurfaces = 5000});
    for (int round = 0; round < 3; ++round) {
        const auto a = loader.loadText(first.text, "/models/m/a.ac");
        const auto b = loader.loadText(second.text, "/models/m/b.ac");
        ASSERT_TRUE(a && b);
        expectAsWritten(first, *a, "first");
        expectAsWritten(second, *b, "second");
    }
}

}  // namespace
}  // namespace rcsim
