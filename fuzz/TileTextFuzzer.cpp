// Course tile texts of any content: the lines are read as a composite tile
// text and every sub-tile name and gate name is parsed as a tile name; nothing
// crashes, every kind is known, and every number read is finite and bounded.
#include "play/TileObject.h"
#include "play/TileText.h"

#include "platform/io/Log.h"
#include "platform/res/TextAsset.h"

#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

namespace {

void checkName(const std::string& line) {
    const rcsim::TileObject tile(line);
    if (tile.type < rcsim::TileObject::DU || tile.type > rcsim::TileObject::BAD) std::abort();
    if (tile.name.size() < 4 || tile.filename != tile.name.substr(3)) std::abort();
    if (!std::isfinite(tile.stepY) || std::fabs(tile.stepY) > rcsim::TileObject::kMaxStepY) std::abort();
    const int entry = tile.entryEdge();
    const int exit = tile.exitEdge();
    if (entry < rcsim::TileObject::kNoEdge || entry > 3 || exit < rcsim::TileObject::kNoEdge || exit > 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const pf::TextAsset text = pf::TextAsset::fromBytes("CustomLevel1", std::span<const std::uint8_t>(data, size));
    const rcsim::TileText parsed = rcsim::TileText::parse(text.lines());
    for (const std::string& name : parsed.names) checkName(name);
    if (parsed.lGateName) checkName(*parsed.lGateName);
    if (parsed.rGateName) checkName(*parsed.rGateName);
    if (parsed.scale) {
        for (const float s : {parsed.scale->x, parsed.scale->y, parsed.scale->z})
            if (!(s > 0 && s <= rcsim::TileText::kMaxScale)) std::abort();
    }
    return 0;
}
