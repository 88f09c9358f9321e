#pragma once
// The content browser (screen LEVEL_PURCHASE): shows one catalogue item of the
// list it was opened on (models or fields) at a time, with its title,
// description, download status and picture spinning on the preview object
// "Cube"; steps through the items of one category, and offers one action for
// the shown item: "Select" (make it current, then back to the main menu once it
// is loaded), "Retry" a failed or cancelled download, or "Cancel" a running
// one. Imported models can be deleted; deletion is confined to the imported-
// model folder. Its class-wide start values are written by whoever opens it
// (the context, the main menu, the play screen, the import screen).
//
// The page is ticked from the frame tick. Main thread only.

#include "core/GameItem.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class UIMenu;
class UIUtil;

class PurchaseMenu : public pf::Component {
public:
    PurchaseMenu();
    ~PurchaseMenu() override;
    std::unique_ptr<pf::Component> clone() const override;

    void start() override;
    void update() override;

    /// 0 the browser shows models, 1 fields.
    static inline int type = 0;
    /// Category shown: models 1 helicopters, 2 planes, 3 boats, 4 cars; fields 1 general, 2 helicopter,
    /// 3 boat, 4 car fields.
    static inline int modelType = 2;
    /// Model kind the model list opens with.
    static inline int modelTypeStart = 1;
    /// Field kind the field list opens with.
    static inline int landTypeStart = 1;
    /// The items the browser steps through.
    static inline GameItemList gItems{};
    /// Index into gItems the browser opens at.
    static inline int gInd = 0;
    /// Index of the item shown.
    static inline int curInd = 0;

    static constexpr int kMenuNum = 5;
    static constexpr std::int64_t kResyncAfter = 86400;  ///< s between catalogue re-syncs

    int mainMenuFlag = 1;
    pf::Handle<pf::Node> go;  ///< the preview object
    pf::Vec3 pos;
    float rotSpeed = 25;  ///< degrees per second
    std::string statusText = "status";
    std::string buyBtText;
    int buyButtonPressed = 0;  ///< 1 pressed, 2 handled
    float oldState = 0;        ///< 10 once the selected item was seen loading
    bool loading = false;

    /// The browser page, or null before set-up or without a canvas.
    UIMenu* page() const { return mn_.empty() ? nullptr : mn_.front().get(); }

    /// The status line for an item state.
    static std::string statusFor(float state);
    /// The action label for an item state (empty when there is no action).
    static std::string actionFor(float state);
    /// Seconds since the epoch of a time stored as "YYYY-MM-DDTHH:MM:SS+hhmm"; nullopt when it does not
    /// read as one. Independent of the locale.
    static std::optional<std::int64_t> parseStoredTime(std::string_view text);
    /// The local time in that form.
    static std::string storedTime(std::time_t when);
    /// True when the stored time is strictly more than a day before now (false when it does not read).
    static bool resyncDue(std::string_view stored, std::time_t now);
    /// Where an index that pointed into a list ends up after the item at removed went: later ones move
    /// down by one, the removed one stays on (or falls to the last); 0 for an empty list.
    static int indexAfterRemoval(int index, int removed, int newSize);
    /// True when folder lies strictly inside userModels (both compared as normalised paths).
    static bool insideFolder(std::string_view folder, std::string_view userModels);

    // Button actions (also reached by the page's buttons).
    void stepBack();
    void stepOn();
    void changeCategory(int category);
    /// Deletes the shown imported model; false (with a log line) when it is not one or its folder is
    /// outside the imported-model folder.
    bool deleteItem();

private:
    Context* context() const;
    void reloadContent(Context& ctx);
    void checkResync(Context& ctx);
    void showPicture(Context& ctx, GameItem& item);
    void buildPage(UIMenu& p);
    void tickPage(UIMenu& p);
    void applyCategoryColours(UIMenu& p);
    void handlePress(Context& ctx, GameItem& item);
    void select(Context& ctx, GameItem& item);
    void retryFailedPicture();
    GameItem* shownItem() const;

    std::unique_ptr<UIUtil> ui_;
    std::vector<std::unique_ptr<UIMenu>> mn_;
    /// The label colour of a plain button, for the categories not shown: the default buttons are light,
    /// so a white label would not be seen on them.
    pf::Color plainLabel_ = pf::Color::black();
};

}  // namespace rcsim
