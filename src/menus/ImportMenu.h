#pragma once
// The model import screen (LEVEL_IMPORT): the user types the web address of a
// model archive (".zip") or of a list of archives (".lst"); "Import" checks the
// address, starts the import job on its own thread and shows a loading ticker
// while it runs. Each page tick polls the job; when it is done the screen
// either opens the content browser on the imported model or shows
// "Error loading". Main thread only; the job is touched only through its
// address before the start, Finish and retCode after it is done.

#include "menus/MenuSky.h"
#include "platform/scene/Component.h"
#include "platform/services/UrlOpener.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class Job;
class UIMenu;
class UIUtil;

class ImportMenu : public pf::Component {
public:
    ImportMenu();
    ~ImportMenu() override;
    std::unique_ptr<pf::Component> clone() const override;

    void start() override;
    void update() override;
    void onPreCull() override;
    void onGui() override;

    static constexpr int kMenuNum = 4;
    static constexpr const char* kPlaceholder = "Enter Model Import URL:";

    float menuState = 1;
    int i1 = 0;            ///< ticker counter
    std::string loadtext;  ///< ticker prefix
    MenuSky menuSky;       ///< the field's sky dome around the camera, the scene's light off
    /// The maker's web site (behind "topbutton") and the import instructions page.
    std::string makerSite = "https://www.larkhaven.com";
    std::string instructionsPage = "https://www.larkhaven.com/import-models";
    /// Opens those pages; tests put a fake launcher here.
    pf::UrlOpener urlOpener;

    /// The import page, or null before set-up or without a canvas.
    UIMenu* page() const { return mn_.empty() ? nullptr : mn_.front().get(); }
    /// The running job, or null.
    Job* job() const { return myJob_.get(); }

    /// Blanks (spaces, tabs, line ends) removed at both ends.
    static std::string trimmed(std::string_view text);
    /// True for an address starting with "http://" or "https://" (letter case as typed).
    static bool isWebAddress(std::string_view text);

    /// The "Import" button: checks the entered address and starts the job.
    void importPressed();

private:
    Context* context() const;
    void buildPage(UIMenu& p);
    void tickPage(UIMenu& p);
    void jobDone(Context& ctx, UIMenu& p);
    void setImportInteractable(bool interactable);
    void resetField();

    std::unique_ptr<UIUtil> ui_;
    std::vector<std::unique_ptr<UIMenu>> mn_;
    std::unique_ptr<Job> myJob_;
};

}  // namespace rcsim
