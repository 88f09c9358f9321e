/*
 * Shows the two titles once at the start and afterwards only passes the frame time on. Both steps
 * depend on the context: without one, start leaves the interface and both handles empty, and
 * update does nothing.
 */
#include "core/MainMenuTitles.h"

#include "core/AddManager.h"
#include "core/Context.h"
#include "core/UIUtil.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

namespace rcsim {

MainMenuTitles::MainMenuTitles() = default;
MainMenuTitles::~MainMenuTitles() = default;

std::unique_ptr<pf::Component> MainMenuTitles::clone() const {
    return std::make_unique<MainMenuTitles>();
}

void MainMenuTitles::start() {
    Context* ctx = Context::getContext(engine());
    if (ctx == nullptr) return;
    Context::ScreenVisit("MainMenu", std::nullopt);
    ctx->instantiateLandscape();
    const std::shared_ptr<GameItem> model = ctx->getModelGameItem(ctx->curModel);
    const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape);
    // A missing item is shown as "none", so the screen still opens without a valid choice.
    const std::string modelName = model ? model->title : "none";
    const std::string fieldName = field ? field->title : "none";
    pf::Log::info("Main menu: model=" + modelName + " field=" + fieldName);

    ui_ = std::make_unique<UIUtil>(engine());
    // A result above 0 means failure; the titles are then left out, but the field built above
    // stays.
    if (ui_->CreateUI() > 0) {
        pf::Log::warning("Main menu: the interface could not be built");
        return;
    }
    // The handle is set only when the text was created, so users of it must expect it to be empty.
    if (pf::Node* text = ui_->CreateText(0.05f, 0.04f, 0.9f, 0.08f, "ModelTitle", "Model: " + modelName))
        modelTitle = text->handle();
    if (pf::Node* text = ui_->CreateText(0.05f, 0.12f, 0.9f, 0.08f, "FieldTitle", "Field: " + fieldName))
        fieldTitle = text->handle();
}

void MainMenuTitles::update() {
    Context* ctx = Context::getContext();
    if (ctx != nullptr && ctx->addMan)
        ctx->addMan->Update(engine().time().deltaTime(), static_cast<float>(Context::LEVEL_MENU), false);
}

}  // namespace rcsim
