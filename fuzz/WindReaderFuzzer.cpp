// Wind files of any content: the input is cut at lines "=====" into a script
// "F.sc", a definition "F.df" and the curves "A" and "B"; reading them never
// crashes, and a script that loads gives a finite wind everywhere it is asked.
#include "aero/Wind.h"

#include "FuzzScratch.h"

#include "platform/io/Log.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const std::filesystem::path root = rcsim::fuzz::scratchFolder();
    std::filesystem::create_directories(root / "wind");
    std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::array<const char*, 4> kFiles{"F.sc", "F.df", "A", "B"};
    for (const char* file : kFiles) {
        const std::size_t cut = text.find("\n=====\n");
        const std::string_view part = text.substr(0, cut);
        rcsim::fuzz::writeScratch(std::string("wind/") + file, reinterpret_cast<const std::uint8_t*>(part.data()),
                                  part.size());
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 7);
    }
    rcsim::Wind wind;
    wind.resourcesRoot = root;
    wind.windScriptName = "F";
    wind.loadFlag = 1;
    wind.calcWind(0.02f);
    for (int step = 0; step < 4; ++step) {
        for (const float x : {-1000.0f, -3.5f, 0.0f, 7.25f, 1e6f}) {
            const pf::Vec3 w = wind.getWindVect({x, 2, -x});
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) std::abort();
        }
        wind.windDir = 90.0f * static_cast<float>(step);
        wind.calcWind(0.5f);
    }
    return 0;
}
