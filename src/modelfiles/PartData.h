#pragma once
// One breakable part, read from a numbered "breakPart" line of the main
// parameter section:
//   breakPartN partName pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum
//              childPartNum1 childPartNum2 liftSurfName
// A value that is missing or does not parse keeps the field's default.

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

#include <string>
#include <string_view>

namespace pf = rcsim::platform;

namespace rcsim {

class ParamsRecord;

class PartData {
public:
    std::string bpn = "breakPart";    ///< the numbered key the record was read from
    std::string partName;             ///< breakable node in the body tree and its collider
    float pType = 0.0f;               ///< 1 own speed limits, 10 tail rotor or propeller, 20 main rotor
    float horizontalSpeed = 1000.0f;  ///< m/s
    float verticalSpeed = 1000.0f;    ///< m/s
    float crashSpeed = 1000.0f;       ///< m/s; the part breaks above it
    float breakForce = 100.0f;        ///< read, not used
    float pMass = 1.0f;               ///< read, not used
    float partNum = 0.0f;             ///< number by which other records name this one as a child
    float childPartNum1 = 0.0f;       ///< partNum of a part that breaks with this one, <= 0 for none
    float childPartNum2 = 0.0f;       ///< likewise
    std::string liftSurfName;         ///< lifting surface whose flight-model node goes with the part
    float colideFlag = 0.0f;          ///< 1 collider hit, 2 handled, 3 queued as a child
    float statusFlag = 0.0f;          ///< 1 once broken off
    pf::Vec3 velocity;                ///< m/s, relative velocity of the collision that hit the part
    pf::Handle<pf::Node> go;          ///< the part's node in the body tree

    /// Fills the record from the line bname of pr; partName is "noname" when the key is absent.
    void loadData(std::string_view bname, const ParamsRecord& pr);
    const std::string& getLiftSurfName() const { return liftSurfName; }
};

}  // namespace rcsim
