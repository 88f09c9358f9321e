// MainMenu: the review prompt, the feedback form and sharing.
//
// The review record (preference reviewKey, "Review1") is three numbers in
// text form, " mode threshold interval": mode 1 opens the review question once
// the total use time (s) passes the threshold; 2 and 3 never prompt but put a
// review button on the main page (top-left, bottom-left). A first start seeds
// the record from the options line "reviewParams", adding the use time so far
// to its threshold. Opening the prompt sets the mode to 0; "Remind me Later"
// restores the loaded mode with the threshold moved on by the interval.
//
// "Submit" fetches the feedback service's address from the content server
// and posts the comment there as a form. Both requests block the GUI pass,
// together for at most the context's feedbackOptions.totalTimeoutMs; the
// comment itself is never logged.

#include "core/Context.h"
#include "core/UIMenu.h"
#include "core/UIStyle.h"
#include "core/UIUtil.h"
#include "menus/MainMenu.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/services/ShareService.h"
#include "platform/ui/InputField.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rcsim {
namespace {

constexpr std::string_view kReviewKeyword = "reviewParams";
constexpr std::string_view kEndpointFile = "/norvikSimServerEndPoint.txt";
constexpr long kFallbackFeedbackMs = 5000;  ///< ms, when the configured budget is no limit
constexpr float kButtonSide = 0.1f;         ///< review and video buttons, share of the screen height
constexpr float kCornerMargin = 0.02f;      ///< share of the screen width

std::string wholeNumber(float value) {
    constexpr float kIntLimit = 2147483520.0f;  // the largest float below 2^31
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kIntLimit)
        return pf::TextNumbers::format(static_cast<long long>(value));
    return pf::TextNumbers::format(value);
}

/// A record's mode as a whole number; a value beyond the int range counts as malformed.
int modeOf(float value) {
    constexpr float kLimit = 1e9f;
    return std::fabs(value) < kLimit ? static_cast<int>(value) : static_cast<int>(MainMenu::kMalformed);
}

/// A record that may prompt: three numbers, none of them malformed.
bool completeRecord(const std::optional<std::vector<float>>& record) {
    return record && record->size() >= 3 &&
           std::none_of(record->begin(), record->begin() + 3, [](float v) { return v == MainMenu::kMalformed; });
}

/// Seconds of use so far; none counts as 0.
int useTime(Context& ctx) {
    return std::max(ctx.getTotalUseTime(), 0);
}

bool isWebAddress(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

// --- record ----------------------------------------------------------------------------------------

std::string MainMenu::floatsToString(const std::vector<float>& values) {
    std::string text;
    for (const float value : values) text += " " + wholeNumber(value);
    return text;
}

std::optional<std::vector<float>> MainMenu::stringToFloats(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<float> values;
    for (const std::string_view piece :
         pf::TextTokens::split(pf::TextTokens::trim(*text), " ", pf::EmptyPieces::Keep)) {
        const std::optional<int> number = pf::TextNumbers::parseInt(piece, pf::Trim::Exact);
        values.push_back(number ? static_cast<float>(*number) : kMalformed);
    }
    return values;
}

void MainMenu::reviewTestNew() {
    Context* ctx = context();
    if (ctx == nullptr || !ctx->hasPreferences()) return;
    if (!revParams) loadReviewRecord(*ctx);
    if (directReview != 1 || !completeRecord(revParams) || (*revParams)[0] <= 0) return;
    const int used = useTime(*ctx);
    if ((*revParams)[1] >= static_cast<float>(used)) return;
    pf::Log::info("2ctx.getTotalUseTime=" + pf::TextNumbers::format(used) +
                  " revParams[1]=" + wholeNumber((*revParams)[1]));
    (*revParams)[0] = 0;
    saveReviewRecord(*ctx);
    menuState = static_cast<float>(Context::LEVEL_REVIEW1);
}

void MainMenu::loadReviewRecord(Context& ctx) {
    // Tried in every pass until a record exists; logged on the first try only.
    const bool log = !reviewLogged_;
    reviewLogged_ = true;
    ropt = ctx.preferences().getString(reviewKey, "");
    if (log) pf::Log::info("pref ropt=" + *ropt);
    if (!ropt->empty()) {
        revParams = stringToFloats(ropt);
        if (revParams && !revParams->empty()) directReview = modeOf((*revParams)[0]);
        return;
    }
    seedReviewRecord(ctx, log);
}

void MainMenu::seedReviewRecord(Context& ctx, bool log) {
    if (!ctx.optionLines) return;
    for (const std::string& line : *ctx.optionLines) {
        if (log) pf::Log::info("ctx.optionLines=" + line);
        const std::size_t at = line.find(kReviewKeyword);
        if (at == std::string::npos) continue;
        ropt = line.substr(at + kReviewKeyword.size());
        pf::Log::info("set reviewOptions=" + *ropt);
        revParams = stringToFloats(ropt);
        if (revParams->size() < 3) continue;
        directReview = modeOf((*revParams)[0]);
        if ((*revParams)[1] != kMalformed) (*revParams)[1] += static_cast<float>(useTime(ctx));
        saveReviewRecord(ctx);
    }
}

void MainMenu::saveReviewRecord(Context& ctx) {
    if (!revParams) return;
    ropt = floatsToString(*revParams);
    ctx.preferences().setString(reviewKey, *ropt);
    if (!ctx.preferences().save()) pf::Log::warning("Main menu: the review record could not be saved");
}

void MainMenu::remindLater() {
    pf::Log::info("remind me latter ==================");
    Context* ctx = context();
    if (ctx == nullptr || !ctx->hasPreferences() || !revParams || revParams->size() < 3) return;
    (*revParams)[0] = static_cast<float>(directReview);
    (*revParams)[1] = (*revParams)[2] + static_cast<float>(useTime(*ctx));
    saveReviewRecord(*ctx);
}

// --- pages -----------------------------------------------------------------------------------------

void MainMenu::addReviewButtons(UIMenu& p, Context& ctx) {
    const float width = static_cast<float>(std::max(scrW, 1));
    const float height = static_cast<float>(std::max(scrH, 1));
    const float margin = kCornerMargin * width / height;
    const float side = kButtonSide * sRatio;
    if (directReview > 1) {
        if (!reviewTint_) {
            reviewTint_ = std::make_unique<UIStyle>(engine());
            reviewTint_->buttonImageColor = pf::Color(1, 0.3f, 0.3f, 1);
        }
        const float top = directReview == 3 ? 1 - margin - kButtonSide : margin;
        add(p, ui_->CreateButton(kCornerMargin, top, side, kButtonSide, "Review", "", reviewTint_.get(),
                                 [this] { menuState = static_cast<float>(Context::LEVEL_REVIEW1); }));
    }
    if (directReview == 3) ctx.showVideoChannel = 1;
    pf::Log::info("ctx.showVideoChannel=" + pf::TextNumbers::format(ctx.showVideoChannel) +
                  " directReview=" + pf::TextNumbers::format(directReview));
    if (ctx.showVideoChannel == 1)
        add(p, ui_->CreateButton(kCornerMargin, 1 - 2 * margin - 2 * kButtonSide, side, kButtonSide, "youtube", "",
                                 [this] { urlOpener.open(videoChannel); }));
}

void MainMenu::review1Panel(UIMenu& p) {
    add(p, ui_->CreateImage(0.25f, 0.35f, 0.5f, 0.3f, std::nullopt, nullptr));
    add(p, ui_->CreateText(0.3f, 0.38f, 0.4f, 0.15f, std::nullopt, "Do you love Norvik RC Simulator?"));
    add(p, ui_->CreateButton(0.28f, 0.55f, 0.2f, 0.08f, std::nullopt, "No",
                             [this] { menuState = static_cast<float>(Context::LEVEL_REVIEW3); }));
    add(p, ui_->CreateButton(0.52f, 0.55f, 0.2f, 0.08f, std::nullopt, "Yes",
                             [this] { menuState = static_cast<float>(Context::LEVEL_REVIEW2); }));
}

void MainMenu::review2Panel(UIMenu& p) {
    const auto toMain = [this] { menuState = static_cast<float>(Context::LEVEL_MENU); };
    add(p, ui_->CreateImage(0.25f, 0.1f, 0.5f, 0.8f, std::nullopt, nullptr));
    add(p, ui_->CreateText(0.27f, 0.2f, 0.46f, 0.3f, std::nullopt,
                           "We are happy to hear that you like Norvik RC!\n\nWould you take a moment to rate us in "
                           "the App Store?"));
    add(p, ui_->CreateButton(0.4f, 0.50f, 0.2f, 0.09f, std::nullopt, "Rate This App", [this, toMain] {
        toMain();
        rateApp();
    }));
    add(p, ui_->CreateButton(0.4f, 0.62f, 0.2f, 0.09f, std::nullopt, "Remind me Later", [this, toMain] {
        remindLater();
        toMain();
    }));
    add(p, ui_->CreateButton(0.4f, 0.74f, 0.2f, 0.09f, std::nullopt, "No Thanks", toMain));
}

void MainMenu::review3Panel(UIMenu& p) {
    add(p, ui_->CreateImage(0.2f, 0.2f, 0.6f, 0.6f, std::nullopt, nullptr));
    pf::Node* input = add(p, ui_->CreateInput(0.25f, 0.4f, 0.5f, 0.2f, "comment", nullptr, "", nullptr));
    const pf::Handle<pf::Node> field = input != nullptr ? input->handle() : pf::Handle<pf::Node>();
    add(p, ui_->CreateText(0.25f, 0.26f, 0.5f, 0.1f, std::nullopt,
                           "Please give us your feedback and we will make the app better!"));
    add(p, ui_->CreateButton(0.25f, 0.65f, 0.2f, 0.08f, std::nullopt, "Cancel",
                             [this] { menuState = static_cast<float>(Context::LEVEL_MENU); }));
    add(p, ui_->CreateButton(0.55f, 0.65f, 0.2f, 0.08f, std::nullopt, "Submit", [this, field] {
        const pf::Node* node = field.get();
        const auto* text = node != nullptr ? node->getComponentInChildren<pf::InputField>() : nullptr;
        sendComment(text != nullptr ? text->text() : std::string());
        menuState = static_cast<float>(Context::LEVEL_MENU);
    }));
}

// --- store, feedback, share ------------------------------------------------------------------------

std::string MainMenu::storeAddress() const {
    const Context* ctx = context();
    return ctx != nullptr ? ctx->storeAddressPrefix + ctx->appIdentifier : std::string();
}

void MainMenu::rateApp() {
    pf::Log::info("app store review ==================");
    if (const std::string url = storeAddress(); !url.empty()) urlOpener.open(url);
}

void MainMenu::sendComment(const std::string& comment) {
    const Context* ctx = context();
    if (ctx == nullptr) return;
    const std::vector<pf::FormField> form = {{"cmd", "comment"},
                                             {"appid", ctx->feedbackAccessCode},
                                             {"os", "iOS"},
                                             {"apiKey", ctx->feedbackAccessCode},
                                             {"data", pf::Url::escape(comment)}};
    pf::Log::info("comment of " + pf::TextNumbers::format(comment.size()) + " bytes");

    using Clock = std::chrono::steady_clock;
    pf::HttpOptions options = ctx->feedbackOptions;
    const long budget = options.totalTimeoutMs > 0 ? options.totalTimeoutMs : kFallbackFeedbackMs;
    options.totalTimeoutMs = budget;
    const Clock::time_point start = Clock::now();
    const pf::HttpTextResult endpoint = pf::Http::getText(ctx->webAddress + std::string(kEndpointFile), options);
    const std::string server(endpoint.ok ? pf::TextTokens::trim(endpoint.body) : std::string_view());
    if (server.empty()) return;
    pf::Log::info("server url=" + server);
    const long left =
        budget - static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    if (!isWebAddress(server) || left <= 0) {
        pf::Log::info("failed to send a comment");
        return;
    }
    options.totalTimeoutMs = left;
    options.connectTimeoutMs = std::min(options.connectTimeoutMs > 0 ? options.connectTimeoutMs : left, left);
    const pf::HttpTextResult posted = pf::Http::postForm(server, form, options);
    pf::Log::info(posted.ok ? "comment sent" : "failed to send a comment");
}

void MainMenu::shareApp() {
    pf::Log::info("Share p[ressed -------------------");
    const Context* ctx = context();
    if (ctx == nullptr) return;
    const std::string url = storeAddress();
    pf::Log::info("Share p[ressed, url=" + url);
    // No file goes with the text, so it is shared as text.
    pf::ShareService(ctx->persistentDataPath)
        .share({}, "Norvik RC simulator is cool, try it! " + url, "Norvik RC Simulator", "text/plain",
               "Select sharing app");
}

}  // namespace rcsim
