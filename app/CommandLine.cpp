/*
 * Turns the argument list into a LaunchOptions or an error text, giving up at the first bad flag.
 * The environment's application id goes in first and the flags are applied over it from left to
 * right, so a repeated flag keeps its last value. Only the form of a value is judged here; no
 * folder or script is opened.
 */
#include "CommandLine.h"

#include "platform/io/TextNumbers.h"

#include <cmath>
#include <string_view>

namespace rcsim::app {

namespace {

namespace pf = rcsim::platform;

/// "http://" or "https://" followed by a host, with no blanks anywhere.
bool isWebRoot(const std::string& text) {
    // A view, so stripping the scheme leaves text whole for the search for blanks at the end.
    std::string_view rest = text;
    if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else
        return false;
    const bool hasHost = !rest.empty() && rest.front() != '/';
    return hasHost && text.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args, const char* envAppId) {
    LaunchOptions options;
    if (envAppId) options.appId = envAppId;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--headless") {
            options.headless = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on, so a bad flag after --help still yields an error and not the help
            // text.
            options.showHelp = true;
            continue;
        }
        // A new flag with a value needs a place in this list and a branch below; listed without a
        // branch, it would fall into the last else and be read as --seconds.
        const bool takesValue = flag == "--app-id" || flag == "--data-dir" || flag == "--resources" ||
                                flag == "--content-root" || flag == "--input-script" || flag == "--frames" ||
                                flag == "--seconds" || flag == "--screen" || flag == "--model";
        if (!takesValue) return {std::nullopt, "unknown option: " + flag};
        if (i + 1 >= args.size()) return {std::nullopt, flag + " needs a value"};
        // Steps over the value, which is taken as it stands even with a leading dash: "--frames
        // -1" gets as far as the range check.
        const std::string& value = args[++i];

        if (flag == "--app-id") {
            options.appId = value;
        } else if (flag == "--data-dir") {
            if (value.empty()) return {std::nullopt, "--data-dir needs a folder, got an empty value"};
            options.dataDir = value;
        } else if (flag == "--resources") {
            options.resourcesDir = value;
        } else if (flag == "--content-root") {
            if (!isWebRoot(value))
                return {std::nullopt, "--content-root needs an http:// or https:// address, got: " + value};
            options.contentRoot = value;
        } else if (flag == "--input-script") {
            options.inputScript = value;
        } else if (flag == "--screen") {
            if (value != "menu" && value != "play") return {std::nullopt, "--screen needs menu or play, got: " + value};
            options.screen = value;
        } else if (flag == "--model") {
            if (value.empty()) return {std::nullopt, "--model needs a product id, got an empty value"};
            options.model = value;
        } else if (flag == "--frames") {
            const auto frames = pf::TextNumbers::parseInt64(value, pf::Trim::Exact);
            if (!frames || *frames < 0) return {std::nullopt, "--frames needs a whole number >= 0, got: " + value};
            options.frames = frames;
        } else {
            const auto seconds = pf::TextNumbers::parseFloat(value, pf::Trim::Exact);
            // NaN is not less than 0, so the range test alone would let it pass.
            if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
                return {std::nullopt, "--seconds needs a number >= 0, got: " + value};
            options.seconds = seconds;
        }
    }
    return {options, {}};
}

std::string usageText() {
    return "usage: rcsim [--app-id ID] [--data-dir DIR] [--resources DIR] [--content-root URL]\n"
           "             [--headless] [--frames N] [--seconds S] [--input-script FILE]\n"
           "             [--screen menu|play] [--model PRODUCT-ID]\n";
}

}  // namespace rcsim::app
