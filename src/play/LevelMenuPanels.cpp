// The play screen's autopilot settings: the helicopter and plane panels, their presets and sliders, and
// the push of the stored settings into the model's receivers and propellers.
#include "aero/PhysicsProp.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "core/UIStyle.h"
#include "core/UIUtil.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Node.h"
#include "platform/ui/Slider.h"
#include "play/LevelMenu.h"
#include "radio/SimReceiver.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace rcsim {
namespace {

/// One value row of a panel: its text, label, slider and the field it edits.
struct ApRow {
    // Name of the value text on the page, used to find it again when the number changes.
    const char* text;
    const char* label;
    float y;
    const char* description;
    // Slider names repeat between the two tables; this works because each lookup is made within
    // one page.
    const char* slider;
    float sliderY;
    // A pointer to member, so one loop can build, read and write rows for either kind of panel.
    // The field holds 0..100 while its slider runs from 0 to 1.
    float LevelMenu::*field;
};

constexpr ApRow kHeliRows[] = {
    {"level", "Auto Level : ", 0.26f, "Levels the model when sticks are released", "slider1", 0.35f,
     &LevelMenu::levelCoef},
    {"stop", "Auto Stop : ", 0.38f, "Stops the model when sticks are released", "slider2", 0.47f, &LevelMenu::stopCoef},
    {"gyro", "3D Gyro : ", 0.5f, "From for flybar to 3D gyro head control (0-100)", "slider3", 0.59f,
     &LevelMenu::cyclicGyroCoef},
};

// The last row edits the same cyclicGyroCoef as the helicopter table, so both panels share one
// gyro value.
constexpr ApRow kPlaneRows[] = {
    {"text1", "Auto Ailerons: ", 0.23f, "Levels the wings when sticks are released", "slider1", 0.3f,
     &LevelMenu::autoAileronCoef},
    {"text2", "Auto Elevator: ", 0.33f, "Helps coordinated turns and height control", "slider2", 0.4f,
     &LevelMenu::autoElevatorCoef},
    {"text3", "Auto Hover : ", 0.43f, "Helps prop hang 3d planes", "slider3", 0.5f, &LevelMenu::planeHoverCoef},
    {"text4", "Prop Damping: ", 0.53f, "Increase 3d plane hovering stability", "slider4", 0.6f,
     &LevelMenu::propDampingCoef},
    {"text5", "3D Gyro: ", 0.63f, "3 axis plane gyro control", "slider5", 0.7f, &LevelMenu::cyclicGyroCoef},
};

// Each string serves as both caption and object name of its button, which is how showPreset finds
// it.
constexpr const char* kPresetNames[3] = {"Beginner", "Intermediate", "Expert"};

/// Preset values in row order: helicopter level, stop, 3D gyro, auto height; plane ailerons, elevator,
/// hover, damping, 3D gyro. The buttons and nothing else apply them, so a button shows what it sets.
constexpr float kHeliPresets[3][4] = {{100, 100, 0, 1}, {50, 50, 0, 0}, {25, 25, 100, 0}};
// Expert, for example, switches levelling off and sets hover 25, damping 25 and gyro 100; with the
// autopilot on, that damping becomes a propeller factor of 2.
constexpr float kPlanePresets[3][5] = {{50, 100, 0, 0, 0}, {50, 50, 0, 0, 0}, {0, 0, 25, 25, 100}};

std::span<const ApRow> rowsOf(bool heli) {
    return heli ? std::span<const ApRow>(kHeliRows) : std::span<const ApRow>(kPlaneRows);
}

// Cuts the fraction, so 49.9 shows as 49, and shows 0 for a value that is not finite.
std::string whole(float value) {
    return pf::TextNumbers::format(static_cast<long long>(std::isfinite(value) ? value : 0));
}

std::string heightLabel(float autoHeight) {
    return std::string("Auto Height:") + (autoHeight != 0 ? " On" : " Off");
}

// Looks on the named object itself first, then among its children. Null when the page has no such
// object or it carries no slider.
pf::Slider* sliderOf(const UIMenu& page, std::string_view name) {
    pf::Node* node = page.getObject(name);
    if (node == nullptr) return nullptr;
    if (auto* slider = node->getComponent<pf::Slider>()) return slider;
    return node->getComponentInChildren<pf::Slider>();
}

/// A stored percentage that is not a number counts as 0 and stays within 0..100.
float percent(float value) {
    // The finite check must come first, because clamp would let NaN through. Infinity also becomes
    // 0, not 100.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 100.0f) : 0.0f;
}

}  // namespace

// Values are cleaned on the way in, so the panels and the receivers work with percentages in
// range. Without a catalogue item the fields keep what they had.
void LevelMenu::getAPValues() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const std::shared_ptr<GameItem> item = ctx->getModelGameItem(ctx->curModel);
    if (!item) return;
    // Has to run before the item's values are read below.
    item->initAutoPilotValues();
    autoPilotOn = item->autoPilotOn != 0 ? 1 : 0;
    cyclicGyroCoef = percent(item->cyclicGyroCoef);
    // Not limited to 1..3: any other finite level simply leaves all three preset buttons white.
    apLevel = std::isfinite(item->apLevel) ? item->apLevel : 1;
    levelCoef = percent(item->levelCoef);
    stopCoef = percent(item->stopCoef);
    autoHeight = item->autoHeight != 0 && std::isfinite(item->autoHeight) ? 1.0f : 0.0f;
    autoAileronCoef = percent(item->autoAileronCoef);
    autoElevatorCoef = percent(item->autoElevatorCoef);
    planeHoverCoef = percent(item->planeHoverCoef);
    propDampingCoef = percent(item->propDampingCoef);
}

// Writes the fields to the catalogue item, saves them, then updates the flying model. Without an
// item it returns before the push, so the receivers are left unchanged as well.
void LevelMenu::setAPValues() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const std::shared_ptr<GameItem> item = ctx->getModelGameItem(ctx->curModel);
    if (!item) return;
    item->autoPilotOn = static_cast<float>(autoPilotOn);
    item->cyclicGyroCoef = cyclicGyroCoef;
    item->apLevel = apLevel;
    item->levelCoef = levelCoef;
    item->stopCoef = stopCoef;
    item->autoHeight = autoHeight;
    item->autoAileronCoef = autoAileronCoef;
    item->autoElevatorCoef = autoElevatorCoef;
    item->planeHoverCoef = planeHoverCoef;
    item->propDampingCoef = propDampingCoef;
    item->saveAutoPilotValues();
    // A model that is neither helicopter nor plane is saved but receives no push.
    if (ModelControl* model = ctx->getModelControl())
        pushToReceivers(*model, model->modelType == ModelControl::MODELTYPE_HELI,
                        model->modelType == ModelControl::MODELTYPE_PLANE);
}

// Percentages become fractions here, so 50 is sent as 0.5, while autoHeight goes through as its
// plain 0 or 1. If both kinds are set, helicopter wins; if neither is, nothing is sent.
void LevelMenu::pushToReceivers(ModelControl& model, bool heli, bool plane) {
    if (!model.receivers) return;
    for (const std::unique_ptr<SimReceiver>& receiver : *model.receivers) {
        if (!receiver) continue;
        if (heli)
            receiver->setHeliAP(static_cast<float>(autoPilotOn), levelCoef / 100, stopCoef / 100, cyclicGyroCoef / 100,
                                autoHeight);
        else if (plane)
            receiver->setPlaneAP(static_cast<float>(autoPilotOn), autoAileronCoef / 100, autoElevatorCoef / 100,
                                 planeHoverCoef / 100, propDampingCoef / 100, cyclicGyroCoef / 100);
    }
}

// The same factor goes to each propeller; handles whose propeller is gone are skipped.
void LevelMenu::applyPropDamping(ModelControl& model, float factor) {
    if (!model.props) return;
    for (const pf::Handle<PhysicsProp>& handle : *model.props)
        if (PhysicsProp* prop = handle.get()) prop->setPropDampingAdjustment(factor);
}

float LevelMenu::dampingFactor() const {
    // Maps 0..100 linearly onto 1..5: 25 gives 2 and 100 gives 5. A factor of 1 is also what "Set
    // Off" results in, whatever percentage is stored.
    return autoPilotOn != 0 ? propDampingCoef * 4 / 100 + 1 : 1.0f;
}

// Works from the fields, not from the catalogue item, so getAPValues must have filled them
// beforehand. Models of other types are left alone.
void LevelMenu::applyStoredPropDamping() {
    Context* ctx = context();
    ModelControl* model = ctx != nullptr ? ctx->getModelControl() : nullptr;
    if (model != nullptr && model->modelType == ModelControl::MODELTYPE_PLANE)
        applyPropDamping(*model, dampingFactor());
}

void LevelMenu::openAutoPilot() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // Closes the HUD pages before the panel is chosen; the path without a panel has to bring them
    // back through showMainMenu.
    mainMenuFlag = speedTextFlag = showMenuFlag = ctrlHelpPanelFlag = 0;
    bool heli = false;
    bool plane = false;
    // State 0 goes by the catalogue item's type. Otherwise the current form of the model decides:
    // 1 opens the helicopter panel and 2 the plane panel.
    if (ctx->modelTransState == 0) {
        const std::shared_ptr<GameItem> item = ctx->getModelGameItem(ctx->curModel);
        heli = item && item->mType == ModelControl::M_HELI;
        plane = item && item->mType == ModelControl::M_PLANE;
    } else {
        heli = ctx->modelTransState == 1;
        plane = ctx->modelTransState == 2;
    }
    if (!heli && !plane) {
        showMainMenu();  // no panel for this kind: the HUD comes straight back
        return;
    }
    // Freezing waits until a panel is certain to open, because it is the panel's "Set On" and "Set
    // Off" buttons that resume the game.
    modelFreese(1);
    // The fields must be loaded before the page opens, since buildApPanel takes its slider
    // positions and labels from them.
    getAPValues();
    if (heli) apHeliMenuFlag = 1;
    if (plane) apPlaneMenuFlag = 1;
}

// Lays the panel out from the row table of its kind. The margins and button sizes on the page are
// working state for getHorSpaced, so they have to be set before each group of buttons is placed.
void LevelMenu::buildApPanel(UIMenu& p, bool heli) {
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    p.topMargin = 0.88f;
    p.lMargin = p.rMargin = 0.05f;
    p.bXSize = 0.2f;
    p.bYSize = 0.1f;
    // Created on first use and then kept, so both panels and later openings share one background
    // style.
    if (!panelSprite_)
        panelSprite_ = std::make_unique<UIStyle>(engine(), std::nullopt, std::nullopt, "SpriteWBTrans30");
    add(ui_->CreateImage(0.05f, 0.02f, 0.9f, 0.8f, std::nullopt, panelSprite_.get()));
    // The panel's kind is captured by value, which lets one handler serve both panels.
    add(ui_->CreateButton(p.getHorSpaced(1, 2), std::nullopt, "Set On", [this, heli] { setAutoPilot(heli, true); }));
    add(ui_->CreateButton(p.getHorSpaced(2, 2), std::nullopt, "Set Off", [this, heli] { setAutoPilot(heli, false); }));
    const char* intro = heli ? "Helicopter Auto Pilot (AP) will help you learn flying. Use preset AP levels or set "
                               "exact AP values as needed."
                             : "Plane Auto Pilot (AP) will help you learn flying. Use preset AP levels or set exact "
                               "AP values as needed.";
    add(ui_->CreateText(0.2f, 0.0f, 0.6f, 0.15f, std::nullopt, intro));
    // Moves the layout from the bottom row to the preset row near the top; buttons created from
    // here on use the new margins.
    p.topMargin = heli ? 0.17f : 0.14f;
    p.lMargin = p.rMargin = 0.15f;
    for (int level = 1; level <= 3; ++level) {
        const char* name = kPresetNames[level - 1];
        add(ui_->CreateButton(p.getHorSpaced(level, 3), name, name, [this, heli, level] { applyPreset(heli, level); }));
    }
    if (!heli) pf::Log::info("ap level=" + pf::TextNumbers::format(static_cast<double>(apLevel)));
    // Comes after the three buttons exist, because it colours them by name.
    showPreset(p);
    for (const ApRow& row : rowsOf(heli)) {
        const float value = this->*row.field;
        add(ui_->CreateText(0.1f, row.y, 0.3f, 0.1f, row.text, row.label + whole(value)));
        add(ui_->CreateText(0.3f, row.y, 0.7f, 0.1f, std::nullopt, row.description));
        // The slider callback is empty on purpose: updateApPanel polls the positions instead. The
        // stored 0..100 is divided by 100 for the slider.
        add(ui_->CreateSlider(0.1f, row.sliderY, 0.8f, 0.04f, row.slider, nullptr, value / 100, [](float) {}));
    }
    if (!heli) return;
    // Auto height is an on/off value without a slider, so it sits outside the row table and its
    // button updates the field and its own caption directly.
    add(ui_->CreateButton(0.1f, 0.67f, 0.2f, 0.1f, "ah", heightLabel(autoHeight), [this] {
        autoHeight = autoHeight == 0 ? 1.0f : 0.0f;
        if (UIMenu* open = page(kApHeliSlot)) open->setBText("ah", heightLabel(autoHeight));
    }));
    add(ui_->CreateText(0.3f, 0.67f, 0.6f, 0.1f, std::nullopt, "Auto Height - Keeps constant height at mid stick"));
}

// Copies the slider positions into the fields and refreshes the numbers: a slider at 0.35 gives
// 35. The sliders are therefore the master while a panel is open. A missing slider leaves its
// field unchanged, and nothing reaches the model yet.
void LevelMenu::updateApPanel(UIMenu& p, bool heli) {
    for (const ApRow& row : rowsOf(heli)) {
        if (const pf::Slider* slider = sliderOf(p, row.slider)) this->*row.field = slider->value() * 100;
        p.setTText(row.text, row.label + whole(this->*row.field));
    }
}

// Marks the last chosen preset in yellow. Moving a slider does not change apLevel, so the mark
// stays even when the values no longer match the preset.
void LevelMenu::showPreset(UIMenu& p) {
    for (int level = 1; level <= 3; ++level)
        p.setBColor(kPresetNames[level - 1],
                    static_cast<float>(level) == apLevel ? pf::Color::yellow() : pf::Color::white());
}

// Changes only the fields and the open page; the model and the saved settings follow when "Set On"
// or "Set Off" is pressed. Levels outside 1..3 are ignored, which keeps the table index in 0..2.
void LevelMenu::applyPreset(bool heli, int level) {
    if (level < 1 || level > 3) return;
    apLevel = static_cast<float>(level);
    const std::size_t index = static_cast<std::size_t>(level - 1);
    if (heli) {
        levelCoef = kHeliPresets[index][0];
        stopCoef = kHeliPresets[index][1];
        cyclicGyroCoef = kHeliPresets[index][2];
        autoHeight = kHeliPresets[index][3];
    } else {
        autoAileronCoef = kPlanePresets[index][0];
        autoElevatorCoef = kPlanePresets[index][1];
        planeHoverCoef = kPlanePresets[index][2];
        propDampingCoef = kPlanePresets[index][3];
        cyclicGyroCoef = kPlanePresets[index][4];
    }
    UIMenu* p = page(heli ? kApHeliSlot : kApPlaneSlot);
    if (p == nullptr) return;
    // The sliders must follow the fields, or the next updateApPanel would read the old positions
    // and undo the preset. Setting them without notification avoids running their change
    // callbacks.
    for (const ApRow& row : rowsOf(heli))
        if (pf::Slider* slider = sliderOf(*p, row.slider)) slider->setValueWithoutNotify(this->*row.field / 100);
    if (heli) p->setBText("ah", heightLabel(autoHeight));
    showPreset(*p);
}

// Closes the panel: resumes the game, applies the settings, saves them and returns to the HUD.
// "Set Off" also keeps the slider values, so they are there when the panel is opened again.
void LevelMenu::setAutoPilot(bool heli, bool on) {
    modelFreese(0);
    // Must be set before the pushes below, since both the receivers' values and dampingFactor
    // depend on it.
    autoPilotOn = on ? 1 : 0;
    if (Context* ctx = context())
        if (ModelControl* model = ctx->getModelControl()) {
            // Pushes by the kind of panel, so a convertible model gets the values for its current
            // form. setAPValues pushes by model type instead, and not at all without a catalogue
            // item.
            pushToReceivers(*model, heli, !heli);
            // Propeller damping is applied only here and in applyStoredPropDamping; setAPValues
            // does not touch the propellers.
            if (!heli) applyPropDamping(*model, dampingFactor());
        }
    setAPValues();
    showMainMenu();
}

}  // namespace rcsim
