// Long vertex or surface runs made of the input repeated are read in parallel parts and one by one: both
// must give the same model, or both refuse the file with the same message (file and line).
#include "modelfiles/AC3DLoader.h"

#include "platform/io/Log.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kItems = 3000;              // enough for several parts
constexpr std::size_t kMaxText = std::size_t{1} << 20;

/// Lines of body that can start an item of the run.
std::size_t itemsIn(std::string_view body, bool surfaces) {
    std::size_t items = 0;
    bool lineStart = true;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (lineStart && (!surfaces || body.substr(i).starts_with("SURF "))) ++items;
        lineStart = body[i] == '\n' || (body[i] == '\r' && (i + 1 == body.size() || body[i + 1] != '\n'));
    }
    return items;
}

struct Outcome {
    bool loaded = false;
    std::vector<float> verts;
    std::vector<int> corners;
    std::vector<float> uv;
    std::string message;
};

Outcome read(rcsim::AC3DLoader& loader, const std::string& text) {
    Outcome outcome;
    pf::LogCapture log;
    const auto model = loader.loadText(text, "/nonexistent-rcsim-fuzz/long.ac");
    const std::vector<std::string> lines = log.lines();
    if (!lines.empty()) outcome.message = lines.back();
    if (model == nullptr || model->worldObject == nullptr) return outcome;
    outcome.loaded = true;
    for (const auto& kid : model->worldObject->kids) {
        for (const pf::Vec3& v : kid->verts) outcome.verts.insert(outcome.verts.end(), {v.x, v.y, v.z});
        for (const rcsim::AC3DSurface& s : kid->surfaces) {
            outcome.corners.insert(outcome.corners.end(), s.surfVerts.begin(), s.surfVerts.end());
            outcome.corners.insert(outcome.corners.end(), {s.material, s.type, s.twoSided ? 1 : 0});
            for (const pf::Vec2& t : s.textCoords) outcome.uv.insert(outcome.uv.end(), {t.x, t.y});
        }
    }
    return outcome;
}

bool same(const Outcome& a, const Outcome& b) {
    // Floats compared as they are: both ways run the same number reader.
    return a.loaded == b.loaded && a.verts == b.verts && a.corners == b.corners && a.uv == b.uv &&
           (a.loaded || a.message == b.message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    static rcsim::AC3DLoader inTurn(1);
    static rcsim::AC3DLoader inParts(4);
    if (size < 2) return 0;

    const bool surfaces = (data[0] & 1) != 0;
    const int declaredOffset = static_cast<int>(data[0] >> 1) % 9 - 4;  // around the items written
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t items = itemsIn(body, surfaces);
    if (items == 0) return 0;
    const std::size_t repeats = std::min((kItems + items - 1) / items, kMaxText / body.size());

    std::string run;
    for (std::size_t r = 0; r < repeats; ++r) run += body;
    const std::string declared = std::to_string(static_cast<long>(repeats * items) + declaredOffset);
    std::string text = "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n";
    text += surfaces ? "numvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nnumsurf " + declared + "\n" + run
                     : "numvert " + declared + "\n" + run + "numsurf 0\n";
    text += "kids 0\n";

    if (!same(read(inTurn, text), read(inParts, text))) std::abort();
    return 0;
}
