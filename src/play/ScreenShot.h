#pragma once
// A high-resolution still from the camera this component sits beside, written as a PNG file: the key "l"
// (or SnapPicture) asks for one, and at the end of that frame the camera draws once into an off-screen
// target of resWidth x resHeight pixels, which is written to
// "<data folder>/../screenshots/screen_<w>x<h>_<yyyy-MM-dd_HH-mm-ss>.png". The folder is made when missing;
// a name an earlier still already has gets "_2", "_3" ... before ".png". The request is cleared before the
// capture, so a failed still is not tried again every frame.

#include "platform/scene/Component.h"

#include <ctime>
#include <filesystem>
#include <string>

namespace rcsim {

namespace pf = rcsim::platform;

class ScreenShot : public pf::Cloneable<ScreenShot> {
public:
    int resWidth = 2550;         ///< pixels
    int resHeight = 3300;        ///< pixels
    bool takeHiResShot = false;  ///< a still has been requested

    /// The file name for a still of width x height pixels taken now (local time), below the context's data
    /// folder (the working folder without a context).
    static std::string ScreenShotName(int width, int height);
    /// The same for a given data folder and local time.
    static std::string ScreenShotName(const std::string& dataFolder, int width, int height, const std::tm& local);
    /// name itself when no file has it, else the first of name with "_2", "_3" ... before the extension
    /// that names no file.
    static std::filesystem::path freeName(const std::filesystem::path& name);

    void SnapPicture() { takeHiResShot = true; }
    /// Renders and writes the still now; false (with a log line) when it could not be taken.
    bool capture();

    void onEndOfFrame() override;
};

}  // namespace rcsim
