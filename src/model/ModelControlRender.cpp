// The model's look before its first frame: the system's standard materials in
// place of the loaded ones, the metallic render parts, the per-node material
// and standard-shader overrides of the main section, and the field's cube map
// on reflective materials.
//
// A model changes only materials of its own. Renderers are worked on through
// their own instances, and a material loaded from the resources (shared with
// every other model that names it) is copied for each slot it fills, so each
// slot also keeps its own main texture.

#include "model/ModelControl.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <unordered_map>

namespace rcsim {

namespace {

using MaterialSlots = std::vector<std::shared_ptr<pf::Material>>;

constexpr std::string_view kMaterialFolder = "Common/Materials/";
constexpr int kRenderPartLines = 20;
constexpr int kEntryLines = 200;
constexpr std::size_t kEntryValues = 200;  ///< values 0 to 199 of a "material" or "stdshader" line
constexpr std::size_t kShaderNumbers = 6;  ///< metallic, smoothness, red, green, blue, alpha

constexpr std::string_view kTwoSided = "Custom/Standard2Sided";
constexpr std::string_view kTwoSidedSpec = "Custom/Standard2SidedSpec";
constexpr std::string_view kReflective = "Custom/ReflectiveSpecular";

constexpr pf::PropertyId kMetallic = pf::PropertyId::of("_Metallic");
constexpr pf::PropertyId kGlossiness = pf::PropertyId::of("_Glossiness");
constexpr pf::PropertyId kSpecColor = pf::PropertyId::of("_SpecColor");
constexpr pf::PropertyId kMode = pf::PropertyId::of("_Mode");
constexpr pf::PropertyId kSrcBlend = pf::PropertyId::of("_SrcBlend");
constexpr pf::PropertyId kDstBlend = pf::PropertyId::of("_DstBlend");
constexpr pf::PropertyId kZWrite = pf::PropertyId::of("_ZWrite");
constexpr pf::PropertyId kShininess = pf::PropertyId::of("_Shininess");
constexpr pf::PropertyId kCube = pf::PropertyId::of("_Cube");
constexpr pf::PropertyId kReflectColor = pf::PropertyId::of("_ReflectColor");

constexpr float kTransparentMode = 3;
// Blend factors: one, one minus source alpha, zero.
constexpr int kBlendOne = 1;
constexpr int kBlendOneMinusSrcAlpha = 10;
constexpr int kBlendZero = 0;

std::string numberText(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// Nodes the pass leaves alone with their whole subtree: the hidden trees and the effects.
bool keepsOwnMaterials(std::string_view name) {
    return name == "fmodel" || name == "Colliders" || name == "Smoke1" || name.starts_with("WaterJet");
}

std::shared_ptr<pf::Material> loadMaterial(pf::Engine& engine, std::string_view name) {
    pf::Resources* resources = engine.module<pf::Resources>();
    if (resources == nullptr || name.empty()) return nullptr;
    return resources->load<pf::Material>(std::string(kMaterialFolder) + std::string(name));
}

/// The named material under the materials folder, else the fall-back; none when neither loads.
std::shared_ptr<const pf::Material> loadReplacement(pf::Engine& engine, std::string_view name,
                                                    std::string_view fallBack) {
    if (std::shared_ptr<pf::Material> material = loadMaterial(engine, name)) return material;
    return loadMaterial(engine, fallBack);
}

bool isTransparent(const pf::Material& material) {
    const std::string& shader = material.shaderName();
    return contains(shader, "Transparent") ||
           (contains(shader, "Standard") && material.getFloat(kMode) == kTransparentMode);
}

void setTransparentMode(pf::Material& material) {
    material.setFloat(kMode, kTransparentMode);
    material.setOverrideTag("RenderType", "Transparent");
    material.setInt(kSrcBlend, kBlendOne);
    material.setInt(kDstBlend, kBlendOneMinusSrcAlpha);
    material.setInt(kZWrite, 0);
    material.disableKeyword("_ALPHATEST_ON");
    material.disableKeyword("_ALPHABLEND_ON");
    material.enableKeyword("_ALPHAPREMULTIPLY_ON");
    material.setRenderQueue(pf::renderqueue::kTransparent);
}

void setOpaqueMode(pf::Material& material) {
    material.setFloat(kMode, 0);
    material.setOverrideTag("RenderType", "");
    material.setInt(kSrcBlend, kBlendOne);
    material.setInt(kDstBlend, kBlendZero);
    material.setInt(kZWrite, 1);
    material.disableKeyword("_ALPHATEST_ON");
    material.disableKeyword("_ALPHABLEND_ON");
    material.disableKeyword("_ALPHAPREMULTIPLY_ON");
    material.setRenderQueue(-1);
}

/// What the pass needs for every node, found once: the replacement materials, the shaders and, for
/// each node name, the first entry of each list that applies to it.
class SkyPass {
public:
    SkyPass(ModelControl& owner, std::shared_ptr<pf::Cubemap> cubeMap) : owner_(owner), cubeMap_(std::move(cubeMap)) {
        pf::Engine& engine = owner.engine();
        opaque_ = loadReplacement(engine, owner.defaultMaterial, owner.defaultMaterialSaved);
        transparent_ = loadReplacement(engine, owner.defaultTranspMaterial, owner.defaultTranspMaterialSaved);
        if (auto* world = engine.module<pf::RenderWorld>()) shaders_ = &world->shaders();
        indexEntries();
    }

    /// Node first, then its children in order; a skipped node's subtree is not visited.
    void run(pf::Node& top) {
        std::vector<pf::Node*> open{&top};
        while (!open.empty()) {
            pf::Node* node = open.back();
            open.pop_back();
            if (keepsOwnMaterials(node->name())) continue;
            dress(*node);
            for (std::size_t i = node->childCount(); i-- > 0;) open.push_back(node->child(i));
        }
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // A node name is looked up in a table rather than against every name of every entry: a hostile
    // file may hold 200 lines of 199 names each, and a hostile mesh many thousands of nodes.
    void indexEntries() {
        for (std::size_t i = 0; i < owner_.materialList.size(); ++i)
            for (const std::string& name : owner_.materialList[i].objNames) firstMaterial_.try_emplace(name, i);
        for (std::size_t i = 0; i < owner_.stdshaderList.size(); ++i) {
            for (const std::string& name : owner_.stdshaderList[i].objNames) {
                if (name == "*") firstStar_ = std::min(firstStar_, i);
                firstShader_.try_emplace(name, i);
            }
        }
    }

    materialEntry* materialEntryFor(const std::string& name) {
        const auto found = firstMaterial_.find(name);
        return found != firstMaterial_.end() ? &owner_.materialList[found->second] : nullptr;
    }

    /// As getShaderEntry: the first entry holding the name or "*"; hasName sets its all flag.
    stdshaderEntry* shaderEntryFor(const std::string& name) {
        const auto found = firstShader_.find(name);
        const std::size_t first = std::min(found != firstShader_.end() ? found->second : kNone, firstStar_);
        if (first == kNone) return nullptr;
        stdshaderEntry& entry = owner_.stdshaderList[first];
        entry.hasName(name);
        return &entry;
    }

    void dress(pf::Node& node) {
        pf::MeshRenderer* renderer = node.getComponent<pf::MeshRenderer>();
        if (renderer == nullptr || renderer->sharedMaterial() == nullptr) return;
        MaterialSlots slots = renderer->materials();
        bool replaced = replaceStandard(slots);
        if (materialEntry* entry = materialEntryFor(node.name()))
            replaced = applyMaterialEntry(slots, *entry) || replaced;
        if (stdshaderEntry* entry = shaderEntryFor(node.name())) applyShaderEntry(slots, *entry);
        if (replaced) renderer->setSharedMaterials(slots);
        reflect(node, slots);
    }

    /// Every material in the standard opaque or transparent replacement, keeping its main texture.
    bool replaceStandard(MaterialSlots& slots) {
        bool replaced = false;
        for (std::shared_ptr<pf::Material>& slot : slots) {
            if (slot == nullptr) continue;
            const bool transparent = isTransparent(*slot);
            const pf::Material* source = transparent ? transparent_.get() : opaque_.get();
            if (source == nullptr) continue;
            std::shared_ptr<const pf::Shader> shader =
                shaders_ != nullptr ? shaders_->find(source->shaderName()) : nullptr;
            if (shader == nullptr) {
                pf::Log::warning(std::string(transparent ? "222aaa" : "111") + " cant find shader " +
                                 std::string(kMaterialFolder) + source->shaderName());
                continue;
            }
            std::shared_ptr<pf::Material> made = source->clone();
            made->setShader(std::move(shader));
            made->setMainTexture(slot->mainTexture());
            slot = std::move(made);
            replaced = true;
        }
        return replaced;
    }

    /// The entry's material in every slot, a copy of it each, with the slot's texture unless "*" was given.
    bool applyMaterialEntry(MaterialSlots& slots, const materialEntry& entry) {
        const std::shared_ptr<pf::Material> loaded = loadMaterial(owner_.engine(), entry.name);
        if (loaded == nullptr) {
            pf::Log::warning("material load failed");
            return false;
        }
        for (std::shared_ptr<pf::Material>& slot : slots) {
            std::shared_ptr<pf::Material> made = loaded->clone();
            if (entry.copyFlag == 1) made->setMainTexture(slot != nullptr ? slot->mainTexture() : nullptr);
            slot = std::move(made);
        }
        return true;
    }

    /// Colour, metallic or specular level, smoothness, and the blend mode that suits the alpha.
    static void applyShaderEntry(MaterialSlots& slots, const stdshaderEntry& entry) {
        const std::string& first = slots.front()->shaderName();
        const int kind = first == kTwoSided ? 1 : first == kTwoSidedSpec ? 2 : 0;
        for (const std::shared_ptr<pf::Material>& material : slots) {
            if (material == nullptr) continue;
            pf::Color color = material->color();
            if (!entry.all) {
                const auto pick = [](float wanted, float own) { return wanted >= 0 ? wanted : own; };
                color = pf::Color(pick(entry.c.r, color.r), pick(entry.c.g, color.g), pick(entry.c.b, color.b),
                                  pick(entry.c.a, color.a));
                material->setColor(color);
            }
            if (kind == 1) material->setFloat(kMetallic, entry.metallic);
            if (kind == 2) material->setColor(kSpecColor, pf::Color(entry.metallic, entry.metallic, entry.metallic, 1));
            if (kind == 0) continue;
            material->setFloat(kGlossiness, entry.smoothness);
            if (color.a < 1) setTransparentMode(*material);
            if (color.a == 1) setOpaqueMode(*material);
        }
    }

    /// The field's cube map on the shiny materials of a node drawn with the reflective shader.
    void reflect(const pf::Node& node, const MaterialSlots& slots) {
        const std::string& first = slots.front()->shaderName();
        if (first != kReflective) return;
        pf::Log::info("name=" + node.name() + " shader=" + first + " setting reflection cubemap because shinines>0");
        for (const std::shared_ptr<pf::Material>& material : slots) {
            if (material == nullptr || material->getFloat(kShininess) == 0) continue;
            material->setCubemap(kCube, cubeMap_);
            material->setColor(kReflectColor, pf::Color(0.2f, 0.2f, 0.2f, 0.2f));
        }
    }

    ModelControl& owner_;
    std::shared_ptr<pf::Cubemap> cubeMap_;
    std::shared_ptr<const pf::Material> opaque_;
    std::shared_ptr<const pf::Material> transparent_;
    const pf::ShaderRegistry* shaders_ = nullptr;
    std::unordered_map<std::string, std::size_t> firstMaterial_;
    std::unordered_map<std::string, std::size_t> firstShader_;
    std::size_t firstStar_ = kNone;
};

}  // namespace

void ModelControl::initRenderParts() {
    pf::Node* bodyNode = findTransform("body", model.get());
    if (bodyNode == nullptr || pr == nullptr) return;
    int k = 0;
    for (int i = 0; i < kRenderPartLines; ++i) {
        const std::string key = "renderPart" + pf::TextNumbers::format(i);
        const std::vector<std::string>* values = pr->values(key);
        if (values == nullptr || values->empty()) break;
        const std::string& name = values->front();
        const float flag = pr->getParamNum(key, 1);
        const float rf = pr->getParamNum(key, 2);
        pf::Log::info("render part name=" + name + " i=" + pf::TextNumbers::format(i) + " flag=" + numberText(flag) +
                      " rf=" + numberText(rf) + " k=" + pf::TextNumbers::format(k));
        if (flag != 2) continue;
        pf::Node* part = findTransform(name, bodyNode);
        pf::MeshRenderer* renderer = part != nullptr ? part->getComponent<pf::MeshRenderer>() : nullptr;
        if (renderer == nullptr || renderer->sharedMaterial() == nullptr) continue;
        for (const std::shared_ptr<pf::Material>& material : renderer->materials()) {
            if (material == nullptr) continue;
            material->setFloat(kMetallic, 1);
            pf::Log::info("seting metallic in material " + pf::TextNumbers::format(i) + " k=" + pf::TextNumbers::format(k));
            ++k;
        }
    }
}

void ModelControl::initMaterials() {
    materialList.clear();
    if (pr == nullptr) return;
    for (int i = 0; i < kEntryLines; ++i) {
        const std::vector<std::string>* values = pr->values("material" + pf::TextNumbers::format(i));
        if (values == nullptr) break;
        const std::size_t count = std::min(values->size(), kEntryValues);
        if (count < 2) break;  // a name without objects ends the lines
        materialEntry entry;
        entry.name = values->front();
        for (std::size_t j = 1; j < count; ++j) {
            if ((*values)[j] == "*")
                entry.copyFlag = 0;
            else
                entry.objNames.push_back((*values)[j]);
        }
        materialList.push_back(std::move(entry));
    }
    for (const materialEntry& entry : materialList) entry.print();
}

void ModelControl::initStdShaders() {
    stdshaderList.clear();
    if (pr == nullptr) return;
    for (int i = 0; i < kEntryLines; ++i) {
        const std::string key = "stdshader" + pf::TextNumbers::format(i);
        std::array<float, kShaderNumbers> numbers{};
        bool complete = true;
        for (std::size_t j = 0; j < kShaderNumbers && complete; ++j) {
            numbers[j] = pr->getParamNum(key, static_cast<int>(j));
            complete = numbers[j] != ParamsRecord::P_ERR;
        }
        const std::vector<std::string>* values = pr->values(key);
        if (!complete || values == nullptr || values->size() <= kShaderNumbers) break;
        stdshaderEntry entry;
        entry.metallic = numbers[0];
        entry.smoothness = numbers[1];
        entry.c = pf::Color(numbers[2], numbers[3], numbers[4], numbers[5]);
        const std::size_t count = std::min(values->size(), kEntryValues);
        entry.objNames.assign(values->begin() + static_cast<std::ptrdiff_t>(kShaderNumbers),
                              values->begin() + static_cast<std::ptrdiff_t>(count));
        stdshaderList.push_back(std::move(entry));
    }
    for (const stdshaderEntry& entry : stdshaderList) entry.print();
}

materialEntry* ModelControl::getMaterialEntry(std::string_view name) {
    for (materialEntry& entry : materialList)
        if (entry.hasName(name)) return &entry;
    return nullptr;
}

stdshaderEntry* ModelControl::getShaderEntry(std::string_view name) {
    for (stdshaderEntry& entry : stdshaderList)
        if (entry.hasName(name)) return &entry;
    return nullptr;
}

void ModelControl::setSkyBox(const std::shared_ptr<pf::Cubemap>& cm, pf::Node* go) {
    if (go == nullptr) return;
    SkyPass(*this, cm).run(*go);
}

}  // namespace rcsim
