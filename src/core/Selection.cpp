// Context: which items a list shows, stepping through them, and keeping the
// current model and field compatible.
//
// List filters (showItem type): 0 models of one kind (mType), 1 fields for one
// model kind, any other type every shown item. Field kinds, from the item's
// suitability flags (1 = suits):
//   1 general (planes)  boat flag not 1, car flag not 1, and not (heli 1 with plane 0)
//   2 helicopter        heli flag 1, plane, boat and car flags not 1
//   3 boat              boat flag 1
//   4 car               car flag 1
//   other               always
// Planes need a general field, helicopters a helicopter or general field,
// boats a boat field, cars a car field, convertible models (5) any field.
// Stepping over a list where nothing passes keeps the current index.

#include "core/Context.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Node.h"

#include <vector>

namespace rcsim {

namespace {

bool fieldSuits(const GameItem& field, int fieldKind) {
    switch (fieldKind) {
        case 1:
            return field.landBoatFlag != 1 && field.landCarFlag != 1 &&
                   !(field.landHeliFlag == 1 && field.landPlaneFlag == 0);
        case 2:
            return field.landHeliFlag == 1 && field.landPlaneFlag != 1 && field.landBoatFlag != 1 &&
                   field.landCarFlag != 1;
        case 3:
            return field.landBoatFlag == 1;
        case 4:
            return field.landCarFlag == 1;
        default:
            return true;
    }
}

/// The model kind a field asks for.
int kindForField(const GameItem& field) {
    if (field.landCarFlag == 1) return ModelControl::M_CAR;
    if (field.landBoatFlag == 1) return ModelControl::M_BOAT;
    if (field.landHeliFlag == 1 && field.landPlaneFlag == 0 && field.landBoatFlag == 0) return ModelControl::M_HELI;
    if (field.landBoatFlag == 0) return ModelControl::M_PLANE;
    return ModelControl::M_HELI;
}

std::shared_ptr<GameItem> itemAt(const GameItemList& items, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= items.size()) return nullptr;
    return items[static_cast<std::size_t>(i)];
}

}  // namespace

bool Context::showItem(const GameItemList& items, int i, int type, int modelType) {
    const std::shared_ptr<GameItem> item = itemAt(items, i);
    if (!item || item->showState != 1) return false;
    if (boolTest1) return true;
    if (type == 0) return item->mType == modelType;
    if (type == 1) return fieldSuits(*item, modelType);
    return true;
}

int Context::getNext(const GameItemList& items, int curInd, int type, int modelType) {
    const int count = static_cast<int>(items.size());
    const int first = curInd < 0 || curInd >= count ? 0 : curInd + 1;
    for (int step = 0; step < count; ++step) {
        const int i = (first + step) % count;
        if (showItem(items, i, type, modelType)) return i;
    }
    return curInd;
}

int Context::getPrev(const GameItemList& items, int curInd, int type, int modelType) {
    const int count = static_cast<int>(items.size());
    const int first = curInd <= 0 || curInd >= count ? count - 1 : curInd - 1;
    for (int step = 0; step < count; ++step) {
        const int i = (first - step + count) % count;
        if (showItem(items, i, type, modelType)) return i;
    }
    return curInd;
}

void Context::getProperLandscape() {
    if (boolTest1) return;
    const std::shared_ptr<GameItem> current = getModelGameItem(curModel);
    if (!current) return;
    // Field kind: a plane needs a general field (1); the other kinds share their number with theirs.
    const int kind = current->mType == ModelControl::M_PLANE ? 1 : current->mType;
    if (current->mType == ModelControl::M_HELI && showItem(landItems, curLandscape, 1, 2)) {
        PurchaseMenu::landTypeStart = 2;
        pf::Log::info("getProperLandscape0 PurchaseMenu.modelType=" + pf::TextNumbers::format(2));
        return;
    }
    if (showItem(landItems, curLandscape, 1, kind)) {
        PurchaseMenu::landTypeStart = kind;
        return;
    }
    if (const int next = getNext(landItems, -1, 1, kind); next >= 0) curLandscape = next;
    PurchaseMenu::landTypeStart = kind;
    pf::Log::info("getProperLandscape2 PurchaseMenu.modelType=" + pf::TextNumbers::format(kind));
}

void Context::getProperModel() {
    if (boolTest1) return;
    const std::shared_ptr<GameItem> field = getLandGameItem(curLandscape);
    if (!field) return;
    const int kind = kindForField(*field);
    pf::Log::info("getProperModel modelType=" + pf::TextNumbers::format(kind));
    const bool keep = kind == ModelControl::M_PLANE ? showItem(modelItems, curModel, 0, ModelControl::M_HELI) ||
                                                          showItem(modelItems, curModel, 0, ModelControl::M_PLANE)
                                                    : showItem(modelItems, curModel, 0, kind);
    if (keep) return;
    if (const int next = getNext(modelItems, -1, 0, kind); next >= 0) curModel = next;
    PurchaseMenu::modelTypeStart = kind;
}

std::shared_ptr<GameItem> Context::getModelGameItem(int i) const {
    return itemAt(modelItems, i);
}

std::shared_ptr<GameItem> Context::getLandGameItem(int i) const {
    return itemAt(landItems, i);
}

std::string Context::getFullName(const pf::Node& go) {
    std::vector<const pf::Node*> ancestors;
    for (const pf::Node* up = go.parent(); up != nullptr; up = up->parent()) ancestors.push_back(up);
    std::string name;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) name += (*it)->name() + "-";
    name += go.name() + pf::TextNumbers::format(mk);
    ++mk;
    return name;
}

}  // namespace rcsim
