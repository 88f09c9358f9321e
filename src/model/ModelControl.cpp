/*
 * Builds a model's node tree from its mesh files, then layers its parameter text onto the
 * controller. createInstanceFromFiles makes the root and has loadModel hang the "body", "fmodel"
 * and "Colliders" children under it; createModelFromInstanceNew then resolves an optional
 * template, parses the layers into mParams and refills the rotation tables. The two halves meet in
 * the names of the root's direct children, so those names must stay the same in both. Failures
 * come back as null, false or -1 with a log line; exceptions from loading a mesh file stop at that
 * file's step.
 */
#include "model/ModelControl.h"

#include "modelfiles/ModelLoader.h"

#include "aero/Wind.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"

#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

namespace rcsim {

namespace {

constexpr std::string_view kTemplatesFolder = "models/Templates";

/// Keys of an old-layout main section that stay with the model when a template supplies the rest.
constexpr std::array<std::string_view, 9> kIdentityKeys = {"breakPart",    "verNumber",       "modelSubType",
                                                           "modelType",    "planeType",       "noGearOrIdleUp",
                                                           "noFlapOrHold", "defaultMaterial", "defaultTranspMaterial"};

// The result is a view into the argument, so the text behind it must outlive the result. Text of
// nothing but white space gives an empty view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kWhite = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

/// The tokens of a parameter line as the parameter reader sees them: trimmed, comment cut, split on blanks.
std::vector<std::string_view> lineTokens(std::string_view raw) {
    // The tokens are views into raw and last only as long as it does. Only the space separates: "a
    // b // c" gives "a" and "b", while a tab between two words leaves them one token.
    std::vector<std::string_view> tokens;
    std::string_view line = trimmed(raw);
    const std::size_t comment = line.find("//");
    if (comment == 0) return tokens;
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        // The last token has no blank after it; find then gives npos, which min turns into the
        // line's length.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        tokens.push_back(line.substr(start, end - start));
        pos = end;
    }
    return tokens;
}

/// Where a section's markers stand in the lines; -1 for a marker not seen.
struct SectionMarks {
    long begin = -1;
    long end = -1;
    // A section with no begin marker is neither open nor closed, and one that is closed cannot
    // open again.
    bool open() const { return begin >= 0 && end < 0; }
    bool closed() const { return end >= 0; }
};

/// Records a "#begin"/"#end" marker of the section; an end counts only while the section is open, and a
/// section is taken once.
void markSection(SectionMarks& marks, std::string_view marker, long line) {
    if (marker == "#begin" && marks.begin < 0) marks.begin = line;
    if (marker == "#end" && marks.open()) marks.end = line;
}

bool isIdentityKey(std::string_view key) {
    return std::find(kIdentityKeys.begin(), kIdentityKeys.end(), key) != kIdentityKeys.end();
}

/// The template name T and overlay name O of a first line "$T [O]".
struct TemplateLine {
    std::string name;
    std::optional<std::string> overlay;
};

// The names are copied out, so they do not depend on the caller's line. "$Heli big" gives the name
// "Heli" and the overlay "big"; further words are ignored. The substr(1) needs a first token that
// begins with "$", which the caller has checked.
TemplateLine parseTemplateLine(const std::string& first) {
    TemplateLine parsed;
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < first.size()) {
        const std::size_t start = first.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(first.find(' ', start), first.size());
        tokens.emplace_back(first.data() + start, end - start);
        pos = end;
    }
    // Trimming takes off a carriage return or tab that splitting on blanks leaves on the token.
    if (!tokens.empty()) parsed.name = std::string(trimmed(tokens[0].substr(1)));
    if (tokens.size() > 1) parsed.overlay = std::string(trimmed(tokens[1]));
    return parsed;
}

/// "models/Templates/<parts...>" through the checked join; none (logged) when a part escapes.
std::optional<std::string> templatePath(std::initializer_list<std::string_view> parts) {
    std::string error;
    const auto joined = pf::joinChecked(std::string(kTemplatesFolder), parts, &error);
    if (!joined) {
        pf::Log::warning("createModelFromInstanceNew: template name refused: " + error);
        return std::nullopt;
    }
    // Resource names are built with "/" throughout, so the joined path is taken in its generic
    // form and not with the platform's separator.
    return joined->generic_string();
}

std::string numberText(float value) {
    // to_chars writes the shortest text that reads back as the same float, which fits well within
    // 32 characters. It adds no terminating zero, hence the string is built up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

ModelControl::ModelControl()
    : defaultMaterial("StandardMaterialSpec1"), defaultTranspMaterial("StandardTranspMaterial1") {}

// Defined here, where the radio part classes are complete: the header only declares them, and the
// unique_ptr members need the full types to delete their objects.
ModelControl::~ModelControl() = default;

// pr is left null in the copy because it points into the mParams of the object it came from;
// copying the pointer would tie the clone to another controller's lifetime.
std::unique_ptr<pf::Component> ModelControl::clone() const {
    auto copy = std::make_unique<ModelControl>();
    copy->colliderMode = colliderMode;
    copy->defaultMaterial = defaultMaterial;
    copy->defaultTranspMaterial = defaultTranspMaterial;
    copy->setEnabled(enabled());
    return copy;
}

// --- creation from files ----------------------------------------------------------------------------

pf::Node* ModelControl::createInstanceFromFiles(pf::Engine& engine, const std::string& dirPath,
                                                const std::string& modelDirName) {
    pf::Log::info("==========McreateInstanceFromFiles: createModel: - create model from files");
    pf::Node& root = engine.createNode("Model");
    ModelControl& controller = root.addComponent<ModelControl>();
    controller.setPaths(dirPath, modelDirName);
    if (controller.loadModel() != 0) {
        // loadModel may already have hung children under the root, so the whole node is destroyed
        // and not just the controller.
        engine.destroyImmediate(root);
        return nullptr;
    }
    return &root;
}

void ModelControl::setPaths(const std::string& p1, const std::string& p2) {
    appDataPath = p1;
    if (appDataPath.empty() || appDataPath.back() != '/') appDataPath += '/';
    modelDirName = p2;
    mParams.setPaths(p1, p2);
}

// The body must be loaded before the colliders, since without a collision file the collider step
// copies the "body" child and its rotation table. The flight model's outcome does not affect the
// result.
float ModelControl::loadModel() {
    std::string error;
    // The join is used only as a check on the folder name; the path itself is put together below
    // from the same two strings.
    if (!pf::joinChecked(appDataPath, {modelDirName, "data"}, &error)) {
        pf::Log::error("Model Control: LoadModel: bad model folder: " + error);
        return -1;
    }
    ModelLoader loader(engine());
    const std::string folder = appDataPath + modelDirName + "/data/";
    bool bodyFailed = false;
    loadBody(loader, folder, bodyFailed);
    loadFlightModel(loader, folder);
    if (!loadColliders(loader, folder, bodyFailed)) return -1;
    return 0;
}

void ModelControl::adoptChild(pf::Node& child, const std::string& name) {
    child.setParent(&node(), false);
    child.setName(name);
}

void ModelControl::loadBody(ModelLoader& loader, const std::string& folder, bool& failed) {
    try {
        pf::Node* root = loader.loadModelFile(folder, "body");
        if (root == nullptr) {
            pf::Log::warning("load is NULL------------");
            // An empty node stands in for the missing mesh, so the root still has a "body" child.
            // The failed flag is what tells loadColliders not to copy it.
            root = &engine().createNode("body");
            failed = true;  // nothing to copy into a collision tree
        } else {
            mParams.bHT = loader.ht;
        }
        adoptChild(*root, "body");
    } catch (const std::exception& e) {
        pf::Log::error(appDataPath + modelDirName + "/data/body/body");
        pf::Log::error(std::string("===============AC3D=======") + e.what());
        failed = true;
    }
}

void ModelControl::loadFlightModel(ModelLoader& loader, const std::string& folder) {
    try {
        pf::Node* root = loader.loadModelFile(folder, "fmodel");
        if (root == nullptr) {
            // A flight model file is optional: without one, fHT stays as it is and loading goes
            // on.
            pf::Log::info("===============AC3D=======no fmodel file in " + folder);
            return;
        }
        mParams.fHT = loader.ht;
        adoptChild(*root, "fmodel");
    } catch (const std::exception& e) {
        pf::Log::error(std::string("===============AC3D=======") + e.what());
    }
}

bool ModelControl::loadColliders(ModelLoader& loader, const std::string& folder, bool bodyFailed) {
    try {
        pf::Node* root = loader.loadModelFile(folder, "colbody");
        // Mode 3 stands for a collision mesh of its own; it drops to 0 below once a copy of the
        // body takes its place.
        colliderMode = 3;
        if (root == nullptr) {
            pf::Node* bodyNode = ownChild("body");
            if (bodyFailed || bodyNode == nullptr) {
                // A copy of a body that is missing or did not load would be a model without any collider.
                pf::Log::error("Model Control: LoadModel: the body did not load and there is no colbody: " +
                               appDataPath + modelDirName + " cannot be built");
                return false;
            }
            pf::Log::info("Model Control: LoadModel: no colbody, using body as colliders");
            root = &engine().instantiate(*bodyNode);
            // The copy has the same node names as the body, so the body's table is taken over for
            // now; rebuildRotHT later fills cHT again from the "Colliders" tree itself.
            mParams.cHT = mParams.bHT;
            colliderMode = 0;
        } else {
            mParams.cHT = loader.ht;
        }
        adoptChild(*root, "Colliders");
    } catch (const std::exception& e) {
        pf::Log::error(std::string("===============AC3D=======") + e.what());
    }
    return true;
}

// Looks at direct children only and takes the first match, so a node deeper in a mesh that happens
// to be called "body" or "fmodel" is not mistaken for the root's own.
pf::Node* ModelControl::ownChild(std::string_view name) const {
    const pf::Node& own = node();
    for (std::size_t i = 0; i < own.childCount(); ++i)
        if (pf::Node* child = own.child(i); child->name() == name) return child;
    return nullptr;
}

// --- parameters -------------------------------------------------------------------------------------

ModelControl* ModelControl::createModelFromInstanceNew(pf::Node& go, const std::vector<std::string>* paramLines,
                                                       const std::vector<std::string>* paramLines1) {
    if (paramLines == nullptr) return nullptr;
    pf::Engine& engine = go.engine();
    pf::Resources* resources = engine.module<pf::Resources>();

    // The layers in parse order; the first must parse.
    std::vector<std::vector<std::string>> layers;
    // Each layer is a copy, so it does not matter that the overlay text below goes out of scope
    // before the layers are parsed. A null source adds no layer.
    const auto addLayer = [&layers](const std::vector<std::string>* lines) {
        if (lines != nullptr) layers.push_back(*lines);
    };

    const std::string first = paramLines->empty() ? std::string() : (*paramLines)[0];
    if (!first.empty() && first[0] == '$') {
        const TemplateLine line = parseTemplateLine(first);
        const auto folder = templatePath({line.name});
        // Without an overlay name the folder stands in here only so that the check below passes;
        // the path is read only when an overlay was named.
        const auto overlayPath = line.overlay ? templatePath({line.name, *line.overlay}) : folder;
        if (!folder || !overlayPath) {
            // A refused name: the model stands on its own lines.
            addLayer(paramLines);
        } else {
            std::optional<std::vector<std::string>> overlay;
            if (line.overlay && resources != nullptr) overlay = readResourceText(*resources, *overlayPath);
            // The second lines from the caller serve as the overlay when none is named or the
            // named one cannot be read.
            const std::vector<std::string>* overlayLines = overlay ? &*overlay : paramLines1;

            const std::shared_ptr<pf::Prefab> prefab =
                resources != nullptr ? resources->load<pf::Prefab>(*folder + "/fmodel") : nullptr;
            if (prefab == nullptr) {
                pf::Log::warning("load fmodel template failed " + *folder + "/fmodel: no such scene object");
                // With no template scene object the model's own lines go first, because the first
                // layer is the one that has to parse.
                addLayer(paramLines);
                addLayer(overlayLines);
                addLayer(paramLines1);
            } else {
                pf::Node& flightModel = prefab->instantiate(engine);
                const auto templateLines =
                    resources != nullptr ? readResourceText(*resources, *folder + "/params") : std::nullopt;
                if (!templateLines) pf::Log::warning("Template params file missing: " + *folder + "/params.txt");
                for (std::size_t i = 0; i < go.childCount(); ++i) {
                    pf::Node* old = go.child(i);
                    if (old->name() != "fmodel") continue;
                    // The old flight model is detached and renamed before it is destroyed, so that
                    // a lookup by name under go finds only its replacement. The loop must stop
                    // here, as the child list it was counting through has changed.
                    old->setParent(nullptr, true);
                    old->setName("old-fmodel");
                    engine.destroyImmediate(*old);
                    break;
                }
                flightModel.setParent(&go, false);
                flightModel.setName("fmodel");
                // Own lines move to paramsOld.1 only when a template is there to supply what moves.
                if (templateLines) {
                    // The template comes first and so becomes the layer that must parse; the
                    // model's own lines follow last, in their rewritten form.
                    layers.push_back(*templateLines);
                    addLayer(overlayLines);
                    if (auto rewritten = rewriteParamLines(paramLines)) layers.push_back(std::move(*rewritten));
                } else {
                    addLayer(paramLines);
                    addLayer(overlayLines);
                }
            }
        }
    } else {
        addLayer(paramLines);
        addLayer(paramLines1);
    }

    go.setName("Model");
    ModelControl* controller = go.getComponent<ModelControl>();
    if (controller == nullptr) controller = &go.addComponent<ModelControl>();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Every layer is handed to the parser, but only a failure of the first one refuses the
        // model; a later layer that fails is passed over.
        if (controller->mParams.loadParams(layers[i]) != 0 && i == 0) return nullptr;
    }

    controller->pr = controller->mParams.getComponentPR("params", "params");
    controller->model = go.handle();
    controller->verNumber =
        controller->pr != nullptr ? controller->pr->getParamNum("verNumber", 0) : ParamsRecord::P_ERR;
    // Written as a negated comparison so that a NaN version is refused too: 5 and NaN are turned
    // away, 6 passes.
    if (!(controller->verNumber >= kMinVerNumber)) {
        pf::Log::warning("createModelFromInstanceNew: verNumber not supported " + numberText(controller->verNumber));
        return nullptr;
    }
    // Must follow the exchange of "fmodel": tables filled while loading could still refer to nodes
    // of the destroyed tree.
    controller->rebuildRotHT();
    return controller;
}

// Lines that do not start with "$" come back as an unchanged copy. Otherwise one pass finds the
// markers of "params" and "params1" and collects the identity lines, and the sections are then
// renamed according to which of the two are complete. If either has begun but not ended, the lines
// come back unchanged.
std::optional<std::vector<std::string>> ModelControl::rewriteParamLines(const std::vector<std::string>* plines) {
    if (plines == nullptr) return std::nullopt;
    if (plines->empty() || (*plines)[0].empty() || (*plines)[0][0] != '$') return *plines;
    try {
        std::vector<std::string> lines = *plines;
        SectionMarks main;
        SectionMarks next;  // "params1"
        std::vector<std::string> identity;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::vector<std::string_view> tokens = lineTokens(lines[i]);
            // This also drops an identity key without a value, so such a line is not carried over.
            if (tokens.size() < 2) continue;
            const bool marker = tokens[0] == "#begin" || tokens[0] == "#end";
            if (!marker) {
                if (main.closed() && next.closed()) break;
                // Only lines inside "params" are collected; the same keys in "params1" already
                // stand in the section that will become the main one.
                if (main.open() && isIdentityKey(tokens[0])) identity.push_back(lines[i]);
                continue;
            }
            const long at = static_cast<long>(i);
            if (tokens[1] == "params") markSection(main, tokens[0], at);
            if (tokens[1] == "params1") markSection(next, tokens[0], at);
        }

        const auto at = [](long index) { return static_cast<std::size_t>(index); };
        if (main.closed() && next.closed()) {
            lines[at(main.begin)] = "#begin paramsOld.1";
            lines[at(main.end)] = "#end paramsOld.1";
            lines[at(next.begin)] = "#begin params";
            lines[at(next.end)] = "#end params";
            // The insertion comes after all renaming because it shifts the later lines and would
            // make the recorded indices wrong. With "verNumber 7" and "mass 2" in params and "mass
            // 3" in params1, the new params holds "verNumber 7" and "mass 3".
            lines.insert(lines.begin() + next.begin + 1, identity.begin(), identity.end());
        } else if (main.closed() && next.begin < 0) {
            // Only "params" exists: it is set aside whole, and a new "params" with just the
            // identity lines goes in front of it. From "verNumber 7" and "mass 2" the new section
            // keeps "verNumber 7", leaving the mass to the template.
            lines[at(main.begin)] = "#begin paramsOld.1";
            lines[at(main.end)] = "#end paramsOld.1";
            lines[0] = "    ";
            std::vector<std::string> section{"#begin params"};
            section.insert(section.end(), identity.begin(), identity.end());
            section.emplace_back("#end params");
            lines.insert(lines.begin() + 1, section.begin(), section.end());
        } else if (next.closed() && main.begin < 0) {
            // Only "params1" exists: it becomes the main section as it stands, and there are no
            // identity lines to add.
            lines[at(next.begin)] = "#begin params";
            lines[at(next.end)] = "#end params";
            lines[0] = "   ";
        }
        return lines;
    } catch (const std::exception& e) {
        pf::Log::error(std::string("rewriteParamLines: ") + e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> ModelControl::readResourceText(pf::Resources& resources,
                                                                       std::string_view respath) {
    return ModelParams::readResourceText(resources, respath);
}

// The tables are emptied first, so a tree that is missing leaves its table empty and does not keep
// old entries.
void ModelControl::rebuildRotHT() {
    mParams.bHT.clear();
    mParams.cHT.clear();
    mParams.fHT.clear();
    if (const pf::Node* tree = ownChild("body")) collectRotHT(mParams.bHT, *tree);
    if (const pf::Node* tree = ownChild("Colliders")) collectRotHT(mParams.cHT, *tree);
    if (const pf::Node* tree = ownChild("fmodel")) collectRotHT(mParams.fHT, *tree);
}

// tr itself is not tested, only the nodes below it. A parent is added before its descendants, and
// the search goes on below a node that matched.
void ModelControl::collectRotHT(pf::NodeTable& ht, const pf::Node& tr) {
    for (std::size_t i = 0; i < tr.childCount(); ++i) {
        pf::Node& child = *tr.child(i);
        if (rotPosition(child.name())) ht.add(child);
        collectRotHT(ht, child);
    }
}

// --- accessors and node helpers ---------------------------------------------------------------------

int ModelControl::getSkillLevel() const {
    return std::clamp(curSkill, 1, 3);
}

// The search starts at index 1 so that a section name of at least one character stands before the
// suffix: "wing_rot" gives 4, a bare "_rot" gives none.
std::optional<std::size_t> ModelControl::rotPosition(std::string_view name) {
    const std::size_t at = name.find("_rot", 1);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

pf::Node* ModelControl::findTransform(std::string_view name, pf::Node* tr) {
    if (tr == nullptr) return nullptr;
    if (tr->name() == name) return tr;
    for (std::size_t i = 0; i < tr->childCount(); ++i)
        if (pf::Node* found = findTransform(name, tr->child(i))) return found;
    return nullptr;
}

// All direct children are compared before any subtree is entered, and t itself is not. With
// children A (holding an X) and X, this returns the direct X, where findTransform would return the
// one inside A.
pf::Node* ModelControl::findChild(pf::Node* t, std::string_view s) {
    if (t == nullptr) return nullptr;
    for (std::size_t i = 0; i < t->childCount(); ++i)
        if (t->child(i)->name() == s) return t->child(i);
    for (std::size_t i = 0; i < t->childCount(); ++i)
        if (pf::Node* found = findChild(t->child(i), s)) return found;
    return nullptr;
}

// The extent is measured on the first call that finds a root and then kept, so later movement of
// the model does not change it while boundsFlag stays 1. Without a root the result is zero and the
// flag stays unset, leaving the measurement to a later call.
pf::Vec3 ModelControl::getModelBoundsMax() {
    pf::Node* root = model.get();
    if (root == nullptr) return {};
    if (boundsFlag == 0) {
        boundsFlag = 1;
        getModelBounds(*root);
    }
    return max;
}

pf::Vec3 ModelControl::getModelBoundsMin() {
    // Called for its side effect: it makes sure min has been measured along with max.
    getModelBoundsMax();
    return model ? min : pf::Vec3();
}

}  // namespace rcsim
