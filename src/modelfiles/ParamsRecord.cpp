/*
 * Finds a key's texts in ht and converts them anew on each call, so a changed table shows at once.
 * The getters that take a default build on the plain ones and replace their failure result, P_ERR
 * or an empty optional.
 */
#include "modelfiles/ParamsRecord.h"

#include "platform/io/TextNumbers.h"

#include "platform/Assert.h"

namespace rcsim {

const std::vector<std::string>* ParamsRecord::values(std::string_view key) const {
    RCSIM_ASSERT(stepDepth_ == 0);  // every getter comes through here
    const auto it = ht.find(key);
    return it == ht.end() ? nullptr : &it->second;
}

float ParamsRecord::getParamNum(std::string_view key, int ind) const {
    const auto* list = values(key);
    if (list == nullptr || ind < 0 || static_cast<std::size_t>(ind) >= list->size()) return P_ERR;
    return pf::TextNumbers::parseFloat((*list)[static_cast<std::size_t>(ind)], pf::Trim::WhiteSpace).value_or(P_ERR);
}

float ParamsRecord::getParamNum(float notFoundValue, std::string_view key) const {
    return getParamNum(notFoundValue, key, 0);
}

float ParamsRecord::getParamNum(float notFoundValue, std::string_view key, int ind) const {
    const float value = getParamNum(key, ind);
    // Exact comparison works because P_ERR is handed through unchanged, never computed.
    return value == P_ERR ? notFoundValue : value;
}

pf::Vec3 ParamsRecord::getParamVect(const pf::Vec3& notFound, std::string_view key, int ind) const {
    const auto* list = values(key);
    // A negative ind must stop here: cast to size_t it would be huge, and min would turn it into
    // the last triple.
    if (list == nullptr || list->size() < 3 || ind < 0) return notFound;
    // At least three values are present, so this cannot wrap. With 7 values it is 7 / 3 - 1 = 1;
    // ind 5 then reads values 3 to 5, and the seventh is ignored.
    const std::size_t lastTriple = list->size() / 3 - 1;
    const std::size_t first = 3 * std::min(static_cast<std::size_t>(ind), lastTriple);
    float xyz[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<float> value = pf::TextNumbers::parseFloat((*list)[first + i], pf::Trim::WhiteSpace);
        // One bad component discards the whole triple, so defaults and read values never mix.
        if (!value) return notFound;
        xyz[i] = *value;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

std::optional<std::string> ParamsRecord::getParamVal(std::string_view key, int ind) const {
    const auto* list = values(key);
    if (list == nullptr || ind < 0 || static_cast<std::size_t>(ind) >= list->size()) return std::nullopt;
    return (*list)[static_cast<std::size_t>(ind)];
}

std::string ParamsRecord::getParamVal(std::string_view notFound, std::string_view key) const {
    return getParamVal(notFound, key, 0);
}

std::string ParamsRecord::getParamVal(std::string_view notFound, std::string_view key, int ind) const {
    auto value = getParamVal(key, ind);
    return value ? std::move(*value) : std::string(notFound);
}

}  // namespace rcsim
