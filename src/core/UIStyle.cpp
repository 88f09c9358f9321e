/*
 * Resolves the five templates of a style and counts the failures: load() zeroes state, and
 * loadTemplate adds one for each null result, so two missing prefabs give state 2 and two null
 * pointers.
 */
#include "core/UIStyle.h"

#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

namespace rcsim {

UIStyle::UIStyle(pf::Engine& engine) : engine_(engine) {
    load();
}

UIStyle::UIStyle(pf::Engine& engine, std::optional<std::string_view> bn, std::optional<std::string_view> tn,
                 std::optional<std::string_view> sn)
    : engine_(engine) {
    // The names must be in place before load() reads them; an unset optional keeps the default
    // name.
    if (bn) btName = *bn;
    if (tn) txtName = *tn;
    if (sn) sprName = *sn;
    load();
}

int UIStyle::load() {
    state = 0;
    button_ = loadTemplate(btName);
    text_ = loadTemplate(txtName);
    sprite_ = loadTemplate(sprName);
    slider_ = loadTemplate(sliderName);
    input_ = loadTemplate(inputName);
    return state;
}

std::shared_ptr<const pf::Prefab> UIStyle::loadTemplate(const std::string& name) {
    pf::Resources* resources = engine_.module<pf::Resources>();
    std::shared_ptr<const pf::Prefab> prefab = resources ? resources->load<pf::Prefab>(path + name) : nullptr;
    if (!prefab) ++state;  // Resources has logged why
    return prefab;
}

}  // namespace rcsim
