/*
 * Fills a part record from one parameter line, offering each number's current value as the
 * fallback.
 */
#include "modelfiles/PartData.h"

#include "modelfiles/ParamsRecord.h"

namespace rcsim {

void PartData::loadData(std::string_view bname, const ParamsRecord& pr) {
    bpn = std::string(bname);
    partName = pr.getParamVal("noname", bname, 0);
    float* const numbers[] = {&pType, &horizontalSpeed, &verticalSpeed, &crashSpeed,   &breakForce,
                              &pMass, &partNum,         &childPartNum1, &childPartNum2};
    // Value 0 is the part name, so the nine numbers take indices 1 to 9 in array order.
    int index = 1;
    for (float* field : numbers) {
        *field = pr.getParamNum(*field, bname, index++);
    }
    liftSurfName = pr.getParamVal(liftSurfName, bname, 10);
}

}  // namespace rcsim
