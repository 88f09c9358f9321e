// Real-world AC3D and OBJ/MTL files that no one here wrote: each must load
// through its reader or be refused with the reader's clear error, never crash.

#include "modelfiles/AC3DLoader.h"
#include "modelfiles/MyObjLoader.h"

#include "SceneFixture.h"

#include "platform/io/Log.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace rcsim {
namespace {

using test::SceneFixture;

std::filesystem::path peerModels() {
    return test::sourceRoot() / ".." / "shared" / "fixtures" / "peer-models";
}

class PeerModelsTest : public SceneFixture {
protected:
    /// True when the file was built into a rigged tree; false when its reader refused it with an error.
    bool loads(const std::filesystem::path& file) {
        try {
            if (file.extension() == ".ac") {
                AC3DLoader loader;
                const auto model = loader.load(file.string());
                if (model == nullptr) return false;
                engine.destroyImmediate(model->createGameObject(engine));
            } else {
                MyObjLoader loader;
                engine.destroyImmediate(loader.organizeModel(loader.LoadObjFile1(engine, file)));
            }
            return true;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()), "") << file;
            return false;
        }
    }
};

TEST_F(PeerModelsTest, EveryFileLoadsOrIsRefusedCleanly) {
    const std::filesystem::path folder = peerModels();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "missing outside fixtures: " << folder;
    std::set<std::string> loaded;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".ac" && extension != ".obj")) continue;
        ++files;
        if (loads(entry.path())) loaded.insert(entry.path().filename().string());
        EXPECT_TRUE(engine.roots().empty()) << entry.path();
    }
    EXPECT_GE(files, 20);
    // Well-formed files among them, of both formats, build.
    for (const char* name :
         {"Wuson.ac", "SphereWithLight.ac", "SphereWithLight_UTF8BOM.ac", "sample_subdiv.ac", "WusonOBJ.obj",
          "spider.obj", "box.obj", "cube_usemtl.obj", "regr01.obj", "mtl_different_folder.obj"}) {
        EXPECT_TRUE(loaded.contains(name)) << name;
    }
}

}  // namespace
}  // namespace rcsim
