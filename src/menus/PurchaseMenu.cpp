/*
 * Runs the screen where models or flying fields are browsed, chosen, downloaded and deleted; type
 * 0 means models. start refreshes the content lists if needed and builds one page, then update
 * turns the preview picture and ticks that page. The action button does no work itself: it sets
 * buyButtonPressed, and the next tickPage passes it to handlePress, which acts according to the
 * item's state. Items are shared with the context's lists, and curInd says which one is shown.
 */
#include "menus/PurchaseMenu.h"

#include "core/Context.h"
#include "core/FileUtils.h"
#include "core/UIMenu.h"
#include "core/UIUtil.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/Color.h"
#include "platform/net/WebRequest.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <initializer_list>

namespace fs = std::filesystem;

namespace rcsim {
namespace {

constexpr const char* kCameraName = "Camera";
constexpr const char* kPreviewName = "Cube";
const pf::Color kYellow(1, 0.92f, 0.016f, 1);

std::string number(long long value) {
    return pf::TextNumbers::format(value);
}

/// The digits of text[at, at + width) as a number; nullopt unless they are all digits.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t width) {
    if (at + width > text.size()) return std::nullopt;
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + width, value);
    // The whole width must be consumed, so "1a" is refused instead of being read as 1.
    if (error != std::errc() || end != first + width) return std::nullopt;
    return value;
}

// States are small whole numbers kept in a float, which are held exactly, so comparing with == is
// sound here.
bool isItemState(float state, std::initializer_list<int> states) {
    for (const int s : states)
        if (state == static_cast<float>(s)) return true;
    return false;
}

/// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. For 1970-01-01 the year becomes 1969: era 4, year of era 369, day of
    // year 306, day of era 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    // Division rounds toward zero, so negative years are moved down by 399 first to land in the
    // right 400-year block.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

PurchaseMenu::PurchaseMenu() = default;
PurchaseMenu::~PurchaseMenu() = default;

std::unique_ptr<pf::Component> PurchaseMenu::clone() const {
    return std::make_unique<PurchaseMenu>();
}

Context* PurchaseMenu::context() const {
    return Context::getContext(const_cast<PurchaseMenu*>(this)->engine());
}

// --- pure rules ------------------------------------------------------------------------------------

std::string PurchaseMenu::statusFor(float state) {
    // States outside 1 to 10, such as 0, fall through to the plain word at the end.
    if (isItemState(state, {1, 7, 8, 9, 10})) return "Status: Ready";
    if (state == 2) return "Status: Downloading, Please Wait...";
    if (state == 3) return "Status: Coming Soon";
    if (state == 4) return "Status: Download Failed";
    if (state == 5) return "Status: Waiting to Download";
    if (state == 6) return "Status: Download Cancelled";
    return "status";
}

// The tests are not exclusive and the last match wins, so their order matters: state 1 is first
// given "Loading" and ends as "Select". States 3 and 5 match nothing and give an empty label.
std::string PurchaseMenu::actionFor(float state) {
    std::string label;
    if (isItemState(state, {1, 9, 10})) label = "Loading";
    if (isItemState(state, {4, 6})) label = "Retry";
    if (state == 2) label = "Cancel";
    if (isItemState(state, {8, 7, 1})) label = "Select";
    return label;
}

// Turns a stored time into UTC seconds since 1970, or nullopt when its shape or a range check
// fails. For example 1970-01-02T01:00:00+0100 gives 86400 + 3600 - 3600 = 86400.
std::optional<std::int64_t> PurchaseMenu::parseStoredTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS+hhmm
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || (text[19] != '+' && text[19] != '-'))
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    const auto offHours = digits(text, 20, 2), offMinutes = digits(text, 22, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offHours || !offMinutes) return std::nullopt;
    // A second of 60 is accepted for a leap second.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60 ||
        *offHours > 23 || *offMinutes > 59)
        return std::nullopt;
    // Local time with a positive offset is ahead of UTC, so the offset is subtracted from the
    // result.
    const std::int64_t offset = (*offHours * 3600 + *offMinutes * 60) * (text[19] == '-' ? -1 : 1);
    return daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

// Writes the 24-character form that parseStoredTime reads, with %z giving the sign and four offset
// digits. The two must change together.
std::string PurchaseMenu::storedTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[40];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
    return std::string(buffer, length);
}

// A text that cannot be read is not due, and neither is a time in the future, since the difference
// is then negative.
bool PurchaseMenu::resyncDue(std::string_view stored, std::time_t now) {
    const std::optional<std::int64_t> then = parseStoredTime(stored);
    return then && static_cast<std::int64_t>(now) - *then > kResyncAfter;
}

// Keeps an index on the same item after another was removed: with item 2 gone, 5 becomes 4. If the
// indexed item itself went, the index stays and points to its successor, or to the new last item
// when it was at the end. An empty list gives 0.
int PurchaseMenu::indexAfterRemoval(int index, int removed, int newSize) {
    if (newSize <= 0) return 0;
    if (index > removed) --index;
    if (index < 0) return 0;
    return index < newSize ? index : newSize - 1;
}

// Compares paths as text, without looking at the disk. Both are normalised first, so with root
// /a/b the folder /a/b/../c becomes /a/c, whose relative path starts with ".." and is refused. The
// root itself is refused too, since deleting it would take every imported model along.
bool PurchaseMenu::insideFolder(std::string_view folder, std::string_view userModels) {
    if (folder.empty() || userModels.empty()) return false;
    const fs::path root = fs::path(userModels).lexically_normal();
    const fs::path inner = fs::path(folder).lexically_normal();
    const fs::path relative = inner.lexically_relative(root);
    if (relative.empty() || relative == ".") return false;
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return inner.is_absolute() == root.is_absolute();
}

// --- lifecycle -------------------------------------------------------------------------------------

void PurchaseMenu::start() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    loading = false;
    if (!ctx->internetConnect) ctx->checkInternet();
    // Content is reloaded when a connection exists that was not there before. tickPage clears
    // internetConnectOld when the connection drops, which prepares this test for a later start.
    if (!ctx->internetConnectOld && ctx->internetConnect) {
        ctx->internetConnectOld = ctx->internetConnect;
        reloadContent(*ctx);
    }
    // May replace gItems and gInd, so it has to run before curInd is taken from gInd below.
    checkResync(*ctx);
    pf::Node* preview = engine().find(kPreviewName);
    go = preview != nullptr ? preview->handle() : pf::Handle<pf::Node>();
    curInd = gInd;
    ctx->lakeLevel = ctx->sectorStartPos.y;
    ctx->instantiateLandscape();
    if (type == 0) {
        modelType = modelTypeStart;
        pf::Log::info("PurchaseMenu **** modelTypeStart=" + number(modelTypeStart));
    } else {
        modelType = landTypeStart;
        pf::Log::info("PurchaseMenu **** landTypeStart=" + number(landTypeStart));
    }
    ui_ = std::make_unique<UIUtil>(engine());
    // A positive result means failure. Without ui_ no page is made here, and buildPage also checks
    // for it.
    if (const float state = ui_->CreateUI(); state > 0) {
        pf::Log::warning("Unable to init UI - state=" + number(static_cast<long long>(state)));
        ui_.reset();
        return;
    }
    pf::Log::info("UI Created");
    mn_.clear();
    mn_.resize(kMenuNum);
    mn_[0] = std::make_unique<UIMenu>(
        1, [this](UIMenu& p) { buildPage(p); }, [this](UIMenu& p) { tickPage(p); }, nullptr);
}

void PurchaseMenu::reloadContent(Context& ctx) {
    pf::Log::info("******** Reload Content!!! *********");
    if (Context::debugFlag) pf::Log::debug("******** Internet Access Detected, load all content! ************");
    ctx.loadContent();
    // The list is copied but the items are shared pointers, so state changes reach the context's
    // items, while adding or removing entries must be done in both lists, as deleteItem does.
    gItems = type == 0 ? ctx.modelItems : ctx.landItems;
    gInd = type == 0 ? ctx.curModel : ctx.curLandscape;
    if (Context::debugFlag) pf::Log::debug("******** End load all content! ************");
}

void PurchaseMenu::checkResync(Context& ctx) {
    if (!ctx.hasPreferences()) return;
    pf::Preferences& prefs = ctx.preferences();
    const std::string stored = prefs.getString("loadContent", "");
    const std::time_t now = std::time(nullptr);
    if (stored.empty() || !resyncDue(stored, now)) return;
    // The new time is saved before the reload, so the next attempt waits another kResyncAfter
    // seconds whatever this one returns.
    prefs.setString("loadContent", storedTime(now));
    prefs.save();
    if (ctx.reloadContent() == 1) reloadContent(ctx);
}

GameItem* PurchaseMenu::shownItem() const {
    // The index can be out of range, above all 0 in an empty list. The returned pointer is not
    // owned and is good as long as the list keeps the item.
    if (curInd < 0 || static_cast<std::size_t>(curInd) >= gItems.size()) return nullptr;
    return gItems[static_cast<std::size_t>(curInd)].get();
}

void PurchaseMenu::update() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    Context::boolTest1 = type == 1 && ctx->modelTransState > 0;
    if (const auto* input = engine().module<pf::Input>(); input != nullptr && input->getKeyDown(pf::KeyCode::Escape)) {
        ctx->loadScreen(Context::LEVEL_MENU);
        return;
    }
    pos = pf::Vec3(4, 0.15f, 0);
    if (pf::Node* camera = engine().find(kCameraName)) camera->lookAt(pos);
    if (GameItem* item = shownItem(); item != nullptr && go) showPicture(*ctx, *item);
    if (UIMenu* p = page()) p->update(mainMenuFlag);
}

void PurchaseMenu::showPicture(Context& ctx, GameItem& item) {
    // The caller has already checked that the preview handle is valid.
    pf::Node& preview = *go.get();
    if (item.texture) {
        if (auto* renderer = preview.getComponent<pf::MeshRenderer>())
            if (const std::shared_ptr<pf::Material> material = renderer->material())
                material->setMainTexture(item.texture);
        // Scaling by the frame time keeps the turning speed independent of the frame rate;
        // tickPage sets rotSpeed from the item's state.
        preview.rotate(pf::Vec3(0, rotSpeed * engine().time().deltaTime(), 0));
        return;
    }
    // Two file layouts are supported. With appID "app" and product "p1", content folders give
    // app/p1/image.jpg, and the flat layout gives app.p1.image.jpg.
    const std::string folder = ctx.useContentFolders ? ctx.appID + "/" + item.productIdentifier : ctx.appID;
    const std::string file = ctx.useContentFolders ? "image.jpg" : "." + item.productIdentifier + ".image.jpg";
    // A missing picture is no error: the test is repeated on the next update, so a file that
    // arrives later is picked up.
    if (!FileUtils::FileExists(ctx.apath, folder, file)) return;
    try {
        const std::string name = ctx.useContentFolders ? folder + "/" + file : folder + file;
        const std::vector<std::uint8_t> bytes = FileUtils::ReadAllBytes((fs::path(ctx.apath) / name).string());
        item.texture = pf::ImageCodec::decode(bytes, item.productIdentifier);
    } catch (const std::exception& error) {
        pf::Log::warning(std::string("PurchaseMenu: picture ") + error.what());
        return;
    }
    if (!item.texture) return;
    // Once the new picture is loaded, the others marked with loadImageTexture 1 are released,
    // which limits the memory held. They are read from disk again when shown.
    for (const std::shared_ptr<GameItem>& other : gItems)
        if (other && other.get() != &item && other->texture && other->loadImageTexture == 1) other->texture.reset();
}

// --- page ------------------------------------------------------------------------------------------

void PurchaseMenu::buildPage(UIMenu& p) {
    if (gItems.empty() || !ui_) return;
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    add(ui_->CreateButton(0.01f, 0.01f, 0.2f, 0.08f, "Home", "Home", [this] {
        if (Context* ctx = context()) ctx->loadScreen(Context::LEVEL_MENU);
    }));
    // Title and description start empty; tickPage fills them from the shown item.
    add(ui_->CreateText(0.17f, 0.06f, 0.66f, 0.1f, "title", ""));
    p.setBColor("title", kYellow);
    add(ui_->CreateText(0.17f, 0.14f, 0.66f, 0.3f, "descr", ""));
    add(ui_->CreateButton(0.79f, 0.01f, 0.2f, 0.08f, "delete", "Delete", [this] { deleteItem(); }));
    add(ui_->CreateButton(0.05f, 0.45f, 0.2f, 0.08f, "prev", "Previous", [this] { stepBack(); }));
    add(ui_->CreateButton(0.75f, 0.45f, 0.2f, 0.08f, "next", "Next", [this] { stepOn(); }));
    struct Tab {
        float top;
        int category;
        const char* label;
    };
    static constexpr Tab kModelTabs[] = {
        {0.59f, 2, "Planes"}, {0.68f, 1, "Helis/Quads"}, {0.77f, 3, "Boats"}, {0.86f, 4, "Cars"}};
    static constexpr Tab kFieldTabs[] = {{0.59f, 1, "Plane/Heli Fields"},
                                         {0.68f, 2, "Heli/Quad Fields"},
                                         {0.77f, 3, "Boat Fields"},
                                         {0.86f, 4, "Car Fields"}};
    for (const Tab& tab : type == 0 ? kModelTabs : kFieldTabs) {
        const int category = tab.category;
        // The button name carries the category number, not the row, because applyCategoryColours
        // finds the buttons as mdl1 to mdl4. Models list category 2 first, so row and number
        // differ.
        add(ui_->CreateButton(0.05f, tab.top, 0.2f, 0.08f, "mdl" + number(category), tab.label,
                              [this, category] { changeCategory(category); }));
    }
    add(ui_->CreateText(0.25f, 0.73f, 0.5f, 0.13f, "status", statusText));
    add(ui_->CreateButton(0.4f, 0.86f, 0.2f, 0.08f, "buyButton", buyBtText, [this] { buyButtonPressed = 1; }));
    // The normal label colour must be read before applyCategoryColours paints the chosen tab
    // yellow; it is what the other tabs are set back to.
    if (const pf::Button* plain = p.getButtonObject("mdl1"); plain != nullptr && plain->label() != nullptr)
        plainLabel_ = plain->label()->color();
    applyCategoryColours(p);
}

void PurchaseMenu::applyCategoryColours(UIMenu& p) {
    for (int category = 1; category <= 4; ++category)
        p.setBColor("mdl" + number(category), category == modelType ? kYellow : plainLabel_);
}

void PurchaseMenu::changeCategory(int category) {
    Context* ctx = context();
    // Going from boats or cars to helicopters or planes resets the camera to 1, since the vehicle
    // cameras are not among those offered for aircraft.
    if (ctx != nullptr && type == 0 && (category == 1 || category == 2) && (modelType == 3 || modelType == 4))
        ctx->camMode = 1;
    modelType = category;
    if (Context::getNext(gItems, -1, type, modelType) < 0) {
        curInd = 0;
    } else {
        const int count = static_cast<int>(gItems.size());
        // The search starts one place before the current item, so that item stays shown if it fits
        // the new category. At index 5 it starts from 4; at index 0 it starts from the last item.
        const int before = curInd <= 0 || curInd > count ? count - 1 : curInd - 1;
        curInd = Context::getNext(gItems, before, type, modelType);
    }
    if (UIMenu* p = page()) applyCategoryColours(*p);
}

void PurchaseMenu::retryFailedPicture() {
    // Resets the first item found with showState 3 and stops, so each Previous or Next press
    // handles at most one.
    for (const std::shared_ptr<GameItem>& item : gItems)
        if (item && item->showState == 3) {
            item->showState = 0;
            return;
        }
}

void PurchaseMenu::stepBack() {
    retryFailedPicture();
    curInd = Context::getNext(gItems, -1, type, modelType) < 0 ? 0 : Context::getPrev(gItems, curInd, type, modelType);
    // Clears a handled press (2), which had frozen the action label, so the newly shown item gets
    // its own.
    buyButtonPressed = 0;
}

void PurchaseMenu::stepOn() {
    retryFailedPicture();
    curInd = Context::getNext(gItems, -1, type, modelType) < 0 ? 0 : Context::getNext(gItems, curInd, type, modelType);
    buyButtonPressed = 0;
}

bool PurchaseMenu::deleteItem() {
    Context* ctx = context();
    GameItem* item = shownItem();
    if (ctx == nullptr || item == nullptr) return false;
    const std::string userModels = (fs::path(ctx->apath) / ctx->userModels).string();
    // Deletion is limited to imported items whose folder lies below the user models folder;
    // anything else is refused before the disk is touched.
    if (item->importedContent != 1 || ctx->apath.empty() || !insideFolder(item->productLocation, userModels)) {
        pf::Log::warning("PurchaseMenu: refused to delete " + item->productLocation);
        return false;
    }
    FileUtils::DeleteRoots roots;
    roots.dataFolder = ctx->apath;
    roots.folderRoots.push_back(userModels);
    FileUtils::DeleteDir(roots, item->productLocation, "");
    const std::string removedId = item->productIdentifier;
    GameItemList kept;
    int removed = -1;
    // Matches by address, not by identifier, so a second entry with the same identifier would
    // stay.
    for (std::size_t i = 0; i < ctx->modelItems.size(); ++i) {
        const std::shared_ptr<GameItem>& entry = ctx->modelItems[i];
        if (removed < 0 && entry.get() == item) {
            removed = static_cast<int>(i);
            continue;
        }
        kept.push_back(entry);
    }
    if (removed < 0) return false;
    ctx->modelItems = std::move(kept);
    const int size = static_cast<int>(ctx->modelItems.size());
    // The chosen model and the shown item are separate indices, so each is corrected by itself
    // against the same removed position.
    ctx->curModel = indexAfterRemoval(ctx->curModel, removed, size);
    gItems = ctx->modelItems;
    gInd = indexAfterRemoval(curInd, removed, size);
    curInd = gInd;
    pf::Log::info("PurchaseMenu: deleted " + removedId);
    ctx->loadScreen(Context::LEVEL_PURCHASE);
    return true;
}

void PurchaseMenu::tickPage(UIMenu& p) {
    Context* ctx = context();
    GameItem* item = shownItem();
    if (ctx == nullptr || item == nullptr) return;
    try {
        // Remembers that state 10 was seen. When the item then reaches 7, the model or field
        // chosen in select is ready, and the screen leaves for the menu.
        if (item->state == 10) oldState = 10;
        if (item->state == 7 && oldState == 10) {
            oldState = 0;
            ctx->loadScreen(Context::LEVEL_MENU);
            return;
        }
        p.setTText("title", item->title);
        p.setTText("descr", item->description);
        statusText = statusFor(item->state);
        // The action stays visible while downloading so that "Cancel" can be pressed.
        if (pf::Node* bt = p.getObject("buyButton")) bt->setActive(item->state != 5);
        ctx->checkInternet();
        if (!ctx->internetConnect) ctx->internetConnectOld = false;
        // After a press has been handled the label is left alone, so "Loading..." stays until
        // another item is shown.
        if (buyButtonPressed != 2) buyBtText = actionFor(item->state);
        if (pf::Node* del = p.getObject("delete")) del->setActive(item->importedContent == 1);
        // Runs after the label is chosen and before it is drawn, so text set by the press appears
        // in the same tick. The status line was worked out earlier and follows a new state one
        // tick later.
        handlePress(*ctx, *item);
        p.setTText("status", statusText);
        p.setBText("buyButton", buyBtText);
        rotSpeed = item->state == 2 ? 180.0f : item->state == 5 ? 110.0f : 20.0f;
    } catch (const std::exception& error) {
        pf::Log::warning(std::string("PurchaseMenu: excaption ") + error.what());
    }
}

void PurchaseMenu::handlePress(Context& ctx, GameItem& item) {
    // 1 means a press is waiting and 2 that it was handled, so one press acts once.
    if (buyButtonPressed != 1) return;
    if (isItemState(item.state, {8, 7, 1})) {
        buyButtonPressed = 2;
        buyBtText = "Loading...";
        select(ctx, item);
    } else if (isItemState(item.state, {4, 6})) {
        buyButtonPressed = 2;
        // Retry puts the item into the waiting state (5) without starting a download here.
        item.state = 5;
    } else if (item.state == 2) {
        buyButtonPressed = 2;
        if (item.download) {
            item.download->cancel();
            item.download.reset();
        }
        item.state = 6;
        // The cancelled download no longer counts as started; the lower bound keeps the count from
        // going negative.
        ctx.dStarted = std::max(0, ctx.dStarted - 1);
    }
}

void PurchaseMenu::select(Context& ctx, GameItem& item) {
    if (item.type == 2) {
        // curInd is used directly as an index into the context's list, which relies on gItems
        // having the same order.
        ctx.curLandscape = curInd;
        ctx.getProperModel();
    } else {
        ctx.curModel = curInd;
        ctx.getProperLandscape();
    }
    // An item in state 8 is moved to 9 and the screen stays open; tickPage leaves once it sees 10
    // followed by 7. Clearing oldState keeps an earlier item's 10 from triggering that. Items in
    // other states go to the menu at once.
    if (item.state == 8) {
        item.state = 9;
        loading = true;
        oldState = 0;
        return;
    }
    ctx.loadScreen(Context::LEVEL_MENU);
}

}  // namespace rcsim
