/*
 * Picks the mesh reader by testing which file exists, the ".ac" path before the ".obj" one, and
 * hands back the built root while keeping the reader's table in ht; a broken ".ac" file throws and
 * does not fall through to ".obj".
 */
#include "modelfiles/ModelLoader.h"

#include "modelfiles/AC3DLoader.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <chrono>
#include <stdexcept>

namespace rcsim {

ModelLoader::ModelLoader(pf::Engine& engine) : engine_(engine) {
    startTimer();
}

std::int64_t ModelLoader::now() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void ModelLoader::startTimer() {
    tm1 = now();
}

float ModelLoader::getDeltaTime() {
    const std::int64_t mark = now();
    // The ticks are subtracted as integers first, because a float could not hold the full count;
    // 5,000,000 ticks give 0.5 s. Setting the system clock back can make the result negative.
    const float seconds = static_cast<float>(mark - tm1) / 10'000'000.0f;
    tm1 = mark;
    return seconds;
}

pf::Node* ModelLoader::loadModelFile(const std::string& path, const std::string& name) {
    const std::string ac3d = path + name + ".ac";
    if (pf::FileIO::isFile(ac3d)) {
        pf::Log::info("--123----Load ac3d file:" + ac3d);
        const auto model = ac3dLoader_.load(ac3d);
        if (model == nullptr) throw std::runtime_error(ac3dLoader_.lastError());
        pf::Node& root = model->createGameObject(engine_);
        // Copied after the build, so a throw above leaves the previous table.
        ht = model->ht;
        return &root;
    }
    const std::string obj = path + name + ".obj";
    if (pf::FileIO::isFile(obj)) {
        pf::Node& root = objLoader_.LoadObjFile1(engine_, obj);
        pf::Log::info("--123----Load obj  file:" + obj);
        objLoader_.organizeModel(root);
        ht = objLoader_.ht;
        return &root;
    }
    return nullptr;
}

}  // namespace rcsim
