// A custom airfoil file of any content either installs sound tables or leaves the built-in ones;
// every lookup afterwards stays finite and inside its tables.
#include "FuzzScratch.h"
#include "aero/Airfoil.h"
#include "platform/io/Log.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    rcsim::fuzz::writeScratch("wing.txt", data, size);
    rcsim::Airfoil airfoil;
    airfoil.readAirfoils(rcsim::fuzz::scratchFolder().string(), "", "wing");
    for (float angle = -400.0f; angle <= 400.0f; angle += 0.7f) {
        const float values[] = {airfoil.computeLiftCoef(angle), airfoil.computeDragCoef(angle),
                                airfoil.getLiftCoefV4(angle), airfoil.getDragCoefV4(angle)};
        for (const float value : values) {
            if (!std::isfinite(value)) std::abort();
        }
    }
    return 0;
}
