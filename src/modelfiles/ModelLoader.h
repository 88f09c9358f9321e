#pragma once
// Loads one mesh file of a model folder into a rigged node tree: folder +
// name + ".ac" when it exists (AC3DLoader, AC3DModel), else folder + name +
// ".obj" (MyObjLoader). Also a wall-clock lap timer for load-time log lines.

#include "modelfiles/AC3DLoader.h"
#include "modelfiles/MyObjLoader.h"
#include "platform/scene/NodeTable.h"

#include "platform/scene/Node.h"

#include <cstdint>
#include <string>

namespace rcsim::platform {
class Engine;
}

namespace rcsim {

class ModelLoader {
public:
    /// Starts the timer.
    explicit ModelLoader(pf::Engine& engine);

    std::int64_t tm1 = 0;  ///< timer mark, 100 ns ticks of the wall clock
    pf::NodeTable ht;      ///< rotation nodes of the last successful load

    void startTimer();
    /// Seconds since the mark, and a new mark.
    float getDeltaTime();

    /// The rigged root, or null (and ht unchanged) when neither file exists. path ends in the separator.
    /// Throws std::runtime_error, leaving no node behind, when the file found cannot be read or built; its
    /// message names the file, line and reason, and nothing else logs the failure, so the caller's report is
    /// its one log line.
    pf::Node* loadModelFile(const std::string& path, const std::string& name);

private:
    static std::int64_t now();

    pf::Engine& engine_;
    AC3DLoader ac3dLoader_;
    MyObjLoader objLoader_;
};

}  // namespace rcsim
