#pragma once
// A headless engine with physics, rendering state and the content registry,
// a context with its game context, and a course field in a temporary
// resources folder: the field item "course" whose tile folder is
// "course/Tiles". The helpers write tiles (a 20 m square floor with water at
// the default scale), gate tiles (with the gate component and both bars) and
// tile texts; the default course is one level between two gates.
//
// Or, given a resources folder, the same engine and context on it, with the
// field item on the folder named.

#include "core/Context.h"
#include "core/GameItem.h"
#include "support/TempDir.h"

#include "platform/math/Vec3.h"
#include "platform/scene/Engine.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace rcsim {
class WorldControl;
}

namespace rcsim::test {

/// Positions on a course agree to CourseFixture::kTolerance in each axis.
void expectNear(const pf::Vec3& actual, const pf::Vec3& expected);

class CourseFixture {
public:
    static constexpr std::string_view kTiles = "course/Tiles";
    static constexpr float kTolerance = 1e-4f;  ///< m, positions the tiles compute

    /// The default course in a temporary folder.
    CourseFixture();
    /// A resources root and the field folder below it.
    CourseFixture(const std::filesystem::path& resources, const std::string& fieldPath);
    ~CourseFixture();
    CourseFixture(const CourseFixture&) = delete;
    CourseFixture& operator=(const CourseFixture&) = delete;

    pf::Engine& engine() { return *engine_; }
    Context& ctx() { return *ctx_; }
    GameItem& field() { return *field_; }

    /// A resource tile "Tiles/<file>": floor square, walls with a "Default" material, water with its surface.
    void writeTile(std::string_view file, bool withFloor = true);
    /// A gate tile: a tile with the gate component on its root and the bars "LGate" and "RGate".
    void writeGate(std::string_view file);
    /// A text "Tiles/<file>.txt".
    void writeText(std::string_view file, std::string_view content);

    /// The model's body node, which the tests move (the context's mobj).
    pf::Node& body() { return *body_; }
    /// Starts the course world on a "TileManager" node (runs one frame).
    WorldControl& startWorld();
    /// Puts the model at a world point and tells the course which tile's water it is in (null: none).
    void moveModel(const pf::Vec3& position);
    /// Runs one frame of 1/60 s.
    void frame();
    /// Live scene nodes named like instantiated tiles ("007_LR-Hor1").
    int tileNodes() const;

private:
    void makeEngine(const std::filesystem::path& resources, const std::string& fieldPath);

    TempDir dir_;
    std::unique_ptr<pf::Engine> engine_;
    Context* ctx_ = nullptr;
    std::shared_ptr<GameItem> field_;
    pf::Node* body_ = nullptr;
};

}  // namespace rcsim::test
