#pragma once
// The desktop command line:
//   rcsim [--app-id ID] [--data-dir DIR] [--resources DIR] [--content-root URL]
//         [--headless] [--frames N] [--seconds S] [--input-script FILE] [--screen menu|play]
// The application identifier may also come from RCSIM_APP_ID; the flag wins.
// --screen play is a test setting: the start-up opens the play screen instead
// of the main menu.

#include <optional>
#include <string>
#include <vector>

namespace rcsim::app {

struct LaunchOptions {
    std::string appId;        ///< empty selects the desktop all-models edition
    std::string dataDir;      ///< empty: $XDG_DATA_HOME/rcsim
    std::string resourcesDir; ///< empty: found beside the executable
    std::string contentRoot;  ///< empty: the built-in content root
    std::string inputScript;  ///< scripted input for headless runs
    std::string screen = "menu";  ///< screen the start-up opens: "menu" or "play"
    std::string model;            ///< product id of the model to start with; empty: the edition's first
    bool headless = false;
    std::optional<long> frames;    ///< stop after this many frames
    std::optional<double> seconds; ///< stop after this much (virtual or real) time, s
    bool showHelp = false;
};

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error; ///< set when options is empty
};

/// Parses argv[1..]; envAppId is the value of RCSIM_APP_ID (or null).
ParseResult parseCommandLine(const std::vector<std::string>& args, const char* envAppId);

std::string usageText();

}  // namespace rcsim::app
