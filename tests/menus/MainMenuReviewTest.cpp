/*
 * Tests three parts of the main menu: the prompt that asks for a review, the buttons that hand out
 * addresses, and the feedback form. The prompt runs on a stored record of three numbers: a mode, a
 * use-time threshold in seconds and the delay added by "Remind me Later". An options line can seed
 * that record, and frames compare it with the total use time. ReviewScreen drives the menu and
 * records opened addresses instead of launching a browser. For the form, one loopback server
 * supplies a file naming the endpoint and another receives the comment, so either step can fail
 * separately.
 */
#include "menus/MainMenu.h"

#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "menus/MenuFixture.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// The main menu with the test plane on the shipped airfield; open() runs the set-up first, as a start of the
/// app with that state would.
class ReviewScreen {
public:
    void open(const std::function<void(Context&)>& setup = {}) {
        fixture.prepare(testPlane());
        // Clears options the fixture may have set, so that a review record is seeded only where
        // the set-up asks for it.
        ctx().optionLines.reset();
        if (setup) setup(ctx());
        fixture.open(Context::LEVEL_MENU);
        // Goes in after the open, so only addresses opened from then on are recorded. The lambda
        // keeps this, so a ReviewScreen must stay where it is while its menu lives.
        menu().urlOpener = pf::UrlOpener(
            [this](const std::vector<std::string>& argv) {
                opened.push_back(argv.back());
                return true;
            },
            true);
    }

    void frames(int count) { fixture.runFrames(count); }
    Context& ctx() { return fixture.context(); }
    std::string record() { return ctx().preferences().getString("Review1", "<none>"); }
    MainMenu& menu() { return fixture.mainMenu(); }
    UIMenu& page(int slot) { return fixture.mainMenuPage(slot); }
    int openSlot() { return fixture.openSlot(); }
    std::vector<std::string> labels(int slot) { return buttonLabels(page(slot)); }
    void click(pf::Button* button) {
        ASSERT_NE(button, nullptr);
        button->onClick().invoke(*button);
    }
    /// Presses the button with that label and lets the next GUI pass change the page.
    void go(int slot, const std::string& wanted) {
        pf::Button* b = labelledButton(page(slot), wanted);
        if (b == nullptr) {
            ADD_FAILURE() << "no button " << wanted;
            return;
        }
        click(b);
        frames(1);
    }
    /// The review record stored before the screen opens, and the use time so far.
    void openWith(const std::string& stored, float useTime) {
        open([&](Context& c) {
            c.preferences().setString("Review1", stored);
            c.totalUseTime = useTime;
        });
    }

    MenuFixture fixture;
    std::vector<std::string> opened;  ///< addresses the page handed to the browser
};

// --- record text form ------------------------------------------------------------------------------

TEST(MainMenuReviewRecord, TextFormWritesBlankLedNumbersAndReadsMalformedPiecesAsMinus999) {
    EXPECT_EQ(MainMenu::floatsToString({1, 3600, 600}), " 1 3600 600");
    // A default stream would give 1e+07 here, which doesn't read back as a whole number. Ten
    // million is below 2^24, so a float still holds it exactly.
    EXPECT_EQ(MainMenu::floatsToString({0, 10'000'000, 600}), " 0 10000000 600") << "whole numbers stay whole";
    EXPECT_EQ(MainMenu::floatsToString({}), "");

    constexpr float bad = MainMenu::kMalformed;
    struct Row {
        std::optional<std::string> text;
        std::optional<std::vector<float>> expected;
    };
    // Pieces are judged one by one, and a bad one keeps its place so the others don't shift: "1
    // 3600" splits into 1, an empty piece and 3600, giving 1, -999, 3600. An empty text has one
    // empty piece, while no text gives no record at all.
    const std::vector<Row> rows = {
        {" 1 3600 600", std::vector<float>{1, 3600, 600}},  // the written form reads back
        {"  2 0 0 \n", std::vector<float>{2, 0, 0}},        // trimmed first
        {"1  3600", std::vector<float>{1, bad, 3600}},      // split at single blanks: the empty piece is malformed
        {"1 x 600", std::vector<float>{1, bad, 600}},
        {"1.5 -2 +3", std::vector<float>{bad, -2, 3}},  // whole numbers only
        {"99999999999 1", std::vector<float>{bad, 1}},  // beyond a whole number's range
        {"", std::vector<float>{bad}},
        {std::nullopt, std::nullopt},  // no text, no record
    };
    for (const Row& row : rows)
        EXPECT_EQ(MainMenu::stringToFloats(row.text), row.expected) << row.text.value_or("null");
}

// --- the review test -------------------------------------------------------------------------------

TEST(MainMenuReview, AnOptionsLineSeedsTheRecordWithTheUseTimeAddedAndPromptsOnceItHasPassed) {
    ReviewScreen s;
    pf::LogCapture log;
    s.open([](Context& c) {
        // Only the line starting with reviewParams feeds the record. Its threshold counts from
        // now, 3600 + 100 = 3700, so earlier use doesn't bring the prompt forward.
        c.optionLines = TextLines{"andrAllAP 120 3 60", "reviewParams 1 3600 600"};
        c.totalUseTime = 100;
    });
    EXPECT_EQ(s.record(), " 1 3700 600");
    EXPECT_EQ(s.menu().directReview, 1);
    EXPECT_EQ(s.openSlot(), MainMenu::kMainSlot);
    EXPECT_EQ(log.count("ctx.optionLines=reviewParams 1 3600 600"), 1) << "the options are logged once per load";

    // One second past 3700. The frame opens the question and at once stores mode 0, so the prompt
    // doesn't repeat at the next start.
    s.ctx().totalUseTime = 3701;
    s.frames(1);
    EXPECT_EQ(s.openSlot(), MainMenu::kReview1Slot);
    EXPECT_EQ(s.record(), " 0 3700 600");
    // One log entry for each of the two option lines, still 2 after another frame.
    EXPECT_EQ(log.count("ctx.optionLines="), 2) << "not on every pass";
}

TEST(MainMenuReview, AMalformedOptionsLineSeedsARecordThatNeverPrompts) {
    ReviewScreen s;
    s.open([](Context& c) {
        c.optionLines = TextLines{"reviewParams 1 soon 600"};
        c.totalUseTime = 100;
    });
    s.frames(2);
    // "soon" reads as -999, and adding 100 would give -899, which no longer looks malformed. A
    // bare comparison would also prompt, since 100 is above -999, so the malformed value has to be
    // ruled out first.
    EXPECT_EQ(s.record(), " 1 -999 600") << "the use time is not added to a malformed threshold";
    EXPECT_EQ(s.openSlot(), MainMenu::kMainSlot);
}

TEST(MainMenuReview, AStoredRecordPromptsOnlyOnceTheUseTimeExceedsAWellFormedThreshold) {
    struct Row {
        const char* stored;
        float useTime;  ///< s
        bool prompts;
        const char* storedAfter;
    };
    // The comparison is strict, so 3700 s against 3700 doesn't prompt. Records that don't prompt
    // keep their exact text: " 1 x 600" isn't rewritten as " 1 -999 600".
    const std::vector<Row> rows = {
        {" 1 3700 600", 3700, false, " 1 3700 600"},  // not yet above the threshold
        {" 1 3700 600", 3701, true, " 0 3700 600"},   // the prompt turns itself off
        {" 0 3700 600", 9000, false, " 0 3700 600"},  // off
        {" 2 0 0", 9000, false, " 2 0 0"},            // a review button instead
        {" 1 3700", 9000, false, " 1 3700"},          // two numbers only
        {" 1 x 600", 9000, false, " 1 x 600"},        // a malformed threshold (-999) is not below the use time
        {" 1 3700 y", 9000, false, " 1 3700 y"},
    };
    for (const Row& row : rows) {
        ReviewScreen s;
        s.openWith(row.stored, row.useTime);
        s.frames(1);
        EXPECT_EQ(s.openSlot(), row.prompts ? MainMenu::kReview1Slot : MainMenu::kMainSlot) << row.stored;
        EXPECT_EQ(s.record(), row.storedAfter) << row.stored;
    }
}

TEST(MainMenuReview, TheQuestionLeadsToTheRatingRequestAndRemindMeLaterRearmsThePrompt) {
    ReviewScreen s;
    s.openWith(" 1 3700 600", 3701);
    ASSERT_EQ(s.openSlot(), MainMenu::kReview1Slot);
    EXPECT_EQ(s.labels(MainMenu::kReview1Slot), (std::vector<std::string>{"No", "Yes"}));
    s.go(MainMenu::kReview1Slot, "Yes");
    ASSERT_EQ(s.openSlot(), MainMenu::kReview2Slot);
    EXPECT_EQ(s.labels(MainMenu::kReview2Slot),
              (std::vector<std::string>{"Rate This App", "Remind me Later", "No Thanks"}));

    // The new threshold counts from the moment of the press: 4000 + 600 = 4600, not 3700 + 600 =
    // 4300. The mode goes back to 1.
    s.ctx().totalUseTime = 4000;
    s.go(MainMenu::kReview2Slot, "Remind me Later");
    EXPECT_EQ(s.openSlot(), MainMenu::kMainSlot);
    EXPECT_EQ(s.record(), " 1 4600 600");
    s.ctx().totalUseTime = 4601;
    s.frames(1);
    EXPECT_EQ(s.openSlot(), MainMenu::kReview1Slot) << "re-armed";
}

TEST(MainMenuReview, RateThisAppOpensTheStorePageAndNoThanksKeepsThePromptAway) {
    for (const char* answer : {"Rate This App", "No Thanks"}) {
        ReviewScreen s;
        s.openWith(" 1 3700 600", 3701);
        s.ctx().storeAddressPrefix = "https://store.example/app/";
        s.go(MainMenu::kReview1Slot, "Yes");
        s.go(MainMenu::kReview2Slot, answer);
        EXPECT_EQ(s.openSlot(), MainMenu::kMainSlot) << answer;
        const bool rate = std::string(answer) == "Rate This App";
        EXPECT_EQ(s.opened, rate ? std::vector<std::string>{"https://store.example/app/" + s.ctx().appIdentifier}
                                 : std::vector<std::string>{})
            << answer;
        // Far beyond the threshold, so only mode 0 in the record keeps the prompt away.
        s.ctx().totalUseTime = 100'000;
        s.frames(2);
        EXPECT_EQ(s.openSlot(), MainMenu::kMainSlot) << answer;
        EXPECT_EQ(s.record(), " 0 3700 600") << answer;
    }
}

TEST(MainMenuReview, ReviewModesTwoAndThreePutTheReviewButtonInTheirCornerAndNeverPrompt) {
    struct Row {
        const char* stored;
        bool bottom;  ///< bottom-left corner, with the video channel button above it
    };
    for (const Row& row : {Row{" 2 0 0", false}, Row{" 3 0 0", true}}) {
        ReviewScreen s;
        // A threshold of 0 against 100000 s of use would prompt in mode 1; here the mode alone
        // prevents it.
        s.openWith(row.stored, 100'000);
        s.frames(2);
        ASSERT_EQ(s.openSlot(), MainMenu::kMainSlot) << row.stored;
        const pf::Node* review = s.page(MainMenu::kMainSlot).getObject("Review");
        ASSERT_NE(review, nullptr) << row.stored;
        const pf::Node* inner = review->childCount() == 1 ? review->child(0) : nullptr;  // the placed button
        ASSERT_NE(inner, nullptr);
        const auto* rect = inner->getComponent<pf::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const float height = static_cast<float>(s.menu().scrH);
        const float width = static_cast<float>(s.menu().scrW);
        // Anchors count from the bottom edge and top from the upper one, hence 1 - top below. The
        // margin is 0.02 of the width in both directions: at 1600 x 900 it is 32 px, so top is
        // about 0.036 in mode 2. In mode 3 it is 1 - 0.036 - 0.1 = 0.864, which leaves the same
        // margin below the button.
        const float top = row.bottom ? 1 - 0.02f * width / height - 0.1f : 0.02f * width / height;
        EXPECT_NEAR(rect->anchorMin().x, 0.02f, 1e-5f) << row.stored;
        // The side is a tenth of the screen height: at 1600 x 900 an anchor width of 0.1 * 900 /
        // 1600 = 0.05625 covers 90 px, the same as 0.1 of the height.
        EXPECT_NEAR(rect->anchorMax().x - rect->anchorMin().x, 0.1f * height / width, 1e-5f) << "square";
        EXPECT_NEAR(rect->anchorMax().y, 1 - top, 1e-5f) << row.stored;
        EXPECT_EQ(s.page(MainMenu::kMainSlot).getObject("youtube") != nullptr, row.bottom) << row.stored;
        EXPECT_EQ(s.record(), row.stored) << "no prompt, the record stays";

        if (row.bottom) {
            s.click(s.page(MainMenu::kMainSlot).getButtonObject("youtube"));
            EXPECT_EQ(s.opened, std::vector<std::string>{s.menu().videoChannel});
        }
        s.click(s.page(MainMenu::kMainSlot).getButtonObject("Review"));
        s.frames(1);
        EXPECT_EQ(s.openSlot(), MainMenu::kReview1Slot) << row.stored;
    }
}

TEST(MainMenuReview, WithTheReviewTestOffNoRecordIsLoadedAndNoReviewButtonShown) {
    ReviewScreen s;
    // A stored record and an options line are both on offer, so only the switch can keep revParams
    // empty.
    s.open([](Context& c) {
        c.enableReveiwPrompt = 0;
        c.preferences().setString("Review1", " 2 0 0");
        c.optionLines = TextLines{"reviewParams 1 0 600"};
        c.totalUseTime = 5000;
    });
    s.frames(2);
    EXPECT_FALSE(s.menu().revParams.has_value());
    EXPECT_EQ(s.menu().directReview, 0);
    EXPECT_EQ(s.page(MainMenu::kMainSlot).getObject("Review"), nullptr);
    EXPECT_EQ(s.openSlot(), MainMenu::kMainSlot);
}

TEST(MainMenuReview, NoRecordAndNoOptionsShowNothingAndTheLoadIsTriedAgainQuietly) {
    ReviewScreen s;
    pf::LogCapture log;
    s.open([](Context& c) { c.totalUseTime = 5000; });
    s.frames(3);
    EXPECT_FALSE(s.menu().revParams.has_value());
    EXPECT_EQ(s.record(), "<none>");
    // One entry although three more frames ran: the load is retried without logging again.
    EXPECT_EQ(log.count("pref ropt="), 1);
    // The record is seeded at the next frame with the use time of that moment: 5000 + 10 = 5010.
    s.ctx().optionLines = TextLines{"reviewParams 1 10 600"};
    s.frames(1);
    EXPECT_EQ(s.record(), " 1 5010 600") << "options that arrive later still seed the record";
}

// --- sharing and web pages -------------------------------------------------------------------------

TEST(MainMenuReview, ShareHandsTheStoreAddressToTheShareSheetAsText) {
    ReviewScreen s;
    s.open();
    s.ctx().storeAddressPrefix = "https://store.example/app/";
    pf::LogCapture log;
    s.click(s.page(MainMenu::kMainSlot).getButtonObject("share"));
    const fs::path shared = s.fixture.dataDir() / "share" / "share-1.txt";
    ASSERT_TRUE(fs::exists(shared));
    EXPECT_EQ(pf::FileIO::readText(shared),
              "Norvik RC Simulator\n\nNorvik RC simulator is cool, try it! "
              "https://store.example/app/" +
                  s.ctx().appIdentifier);
    EXPECT_TRUE(log.contains("\"Select sharing app\" (text/plain)"));
}

TEST(MainMenuReview, TheExitPageButtonOpensTheMakersSite) {
    ReviewScreen s;
    s.open();
    // menuState holds a level number as a float, and the next frame turns it into an open page.
    // This skips the route a user would take to the exit page.
    s.menu().menuState = static_cast<float>(Context::LEVEL_EXIT);
    s.frames(1);
    ASSERT_EQ(s.openSlot(), MainMenu::kExitSlot);
    s.go(MainMenu::kExitSlot, s.menu().desktopSimName);
    EXPECT_EQ(s.opened, std::vector<std::string>{s.menu().makerSite});
}

// --- the feedback form -----------------------------------------------------------------------------

/// The feedback service on loopback: POST /feedback answers as told and records each form body.
class FeedbackServer {
public:
    // Ok replies 200 and Error 500. Never holds the reply back until the server is torn down, or
    // 20 s at most, far beyond the form's time limit.
    enum class Answer { Ok, Error, Never };

    explicit FeedbackServer(Answer answer) : answer_(answer) {
        server_.Post("/feedback", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // Handlers run on the server's threads, so the list needs the lock. The body is
                // stored before any waiting, so a request that gets no answer in time still counts
                // as posted.
                std::lock_guard lock(mutex_);
                bodies_.push_back(request.body);
            }
            if (answer_ == Answer::Never) {
                // Taken anew, since the first lock ended with its block. wait_for gives it up
                // while waiting, so bodies() and the destructor aren't held up. The predicate also
                // covers a stop signalled before the wait begins.
                std::unique_lock lock(mutex_);
                stopped_.wait_for(lock, 20s, [this] { return stopping_; });
            }
            response.status = answer_ == Answer::Error ? 500 : 200;
            response.set_content("ok", "text/plain");
        });
        // Binding here makes the port known before the thread starts and lets a failure be thrown
        // to the test. The wait for is_running() below keeps the first request from coming too
        // early.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("FeedbackServer: cannot bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The flag and the wake-up come first: a handler still holding back its reply would otherwise
    // keep the shutdown waiting for up to 20 s.
    ~FeedbackServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/feedback"; }
    // Returns a copy made under the lock, as a handler may add to the list at any time.
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    Answer answer_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<std::string> bodies_;
};

/// A form body's fields in order, names and values decoded once.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
    // One pass only, so a doubly escaped text keeps its inner escape: %2520 becomes %20. A %
    // without two characters after it is copied as it stands.
    const auto decode = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                out += ' ';
            } else if (text[i] == '%' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    // With <= a trailing & still yields a last empty field, and an empty body yields one field
    // with empty name and value. At the last field end is the body's size, so start becomes size +
    // 1 and the loop ends.
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view field = std::string_view(body).substr(start, end - start);
        const std::size_t eq = field.find('=');
        fields.emplace_back(decode(field.substr(0, eq)),
                            eq == std::string_view::npos ? "" : decode(field.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

// The form needs two exchanges: it reads the endpoint's address from a file on the content server,
// then posts the comment there. Tests bring their own FeedbackServer and choose what that file
// says.
class FeedbackForm : public ::testing::Test {
protected:
    static constexpr long kBudgetMs = 1500;

    /// The main menu on the loopback content server, each request allowed kBudgetMs.
    void SetUp() override {
        fs::create_directories(root_.path() / "common-v6");
        screen.open([this](Context& c) {
            c.setContentRoot(content.url());
            c.feedbackOptions.connectTimeoutMs = 500;
            c.feedbackOptions.totalTimeoutMs = kBudgetMs;
        });
    }
    /// Opens the feedback form.
    void openForm() {
        screen.menu().menuState = static_cast<float>(Context::LEVEL_REVIEW3);
        screen.frames(1);
        ASSERT_EQ(screen.openSlot(), MainMenu::kReview3Slot);
    }
    fs::path endpointFile() const { return root_.path() / "common-v6" / "norvikSimServerEndPoint.txt"; }
    bool writeEndpoint(const std::string& endpoint) {
        return pf::FileIO::writeText(endpointFile(), endpoint + "\n", pf::WriteMode::Replace);
    }
    /// Types the comment, presses "Submit" and returns how long the press took.
    std::chrono::milliseconds submit(const std::string& comment) {
        pf::Node* node = screen.page(MainMenu::kReview3Slot).getObject("comment");
        auto* field = node != nullptr ? node->getComponentInChildren<pf::InputField>() : nullptr;
        if (field == nullptr) throw std::runtime_error("no comment field");
        field->setText(comment);
        const auto start = std::chrono::steady_clock::now();
        // Timed over the handler and one frame, since the sending is expected to finish or give up
        // within the press.
        screen.go(MainMenu::kReview3Slot, "Submit");
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    TempDir root_;
    ContentServer content{root_.path()};
    ReviewScreen screen;
};

TEST_F(FeedbackForm, SubmitPostsTheEscapedCommentWithTheAccessCodeAndNeverLogsIt) {
    FeedbackServer service(FeedbackServer::Answer::Ok);
    ASSERT_TRUE(writeEndpoint("  " + service.url() + " "));
    openForm();
    screen.ctx().feedbackAccessCode = "ABC";
    pf::LogCapture log;
    submit("Loops & rolls, über gut");
    EXPECT_EQ(screen.openSlot(), MainMenu::kMainSlot);
    const std::vector<std::string> bodies = service.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The comment is escaped by itself and then again as a form value, so one decoding leaves %20
    // for a blank, %26 for & and %C3%BC for the two UTF-8 bytes of ü.
    EXPECT_EQ(formFields(bodies[0]), (Fields{{"cmd", "comment"},
                                             {"appid", "ABC"},
                                             {"os", "iOS"},
                                             {"apiKey", "ABC"},
                                             {"data", "Loops%20%26%20rolls%2C%20%C3%BCber%20gut"}}));
    EXPECT_TRUE(log.contains("server url=" + service.url()));
    EXPECT_TRUE(log.contains("comment sent"));
    // This word has no character that escaping changes, so the check finds the comment in either
    // form.
    EXPECT_FALSE(log.contains("rolls")) << "the comment stays out of the log";
    EXPECT_FALSE(log.contains("rolls%2C"));
}

TEST_F(FeedbackForm, TheAccessCodeDefaultsToQZXAndAnEmptyCommentIsStillPosted) {
    FeedbackServer service(FeedbackServer::Answer::Ok);
    ASSERT_TRUE(writeEndpoint(service.url()));
    openForm();
    submit("");
    const std::vector<std::string> bodies = service.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(formFields(bodies[0]),
              (Fields{{"cmd", "comment"}, {"appid", "QZX"}, {"os", "iOS"}, {"apiKey", "QZX"}, {"data", ""}}));
}

TEST_F(FeedbackForm, CancelSendsNothing) {
    FeedbackServer service(FeedbackServer::Answer::Ok);
    ASSERT_TRUE(writeEndpoint(service.url()));
    openForm();
    screen.go(MainMenu::kReview3Slot, "Cancel");
    EXPECT_EQ(screen.openSlot(), MainMenu::kMainSlot);
    EXPECT_TRUE(service.bodies().empty());
    // Opening the form doesn't fetch the endpoint file either; that waits for Submit.
    EXPECT_EQ(content.totalRequests(), 0);
}

TEST_F(FeedbackForm, FailuresReturnToTheMainPageWithinTheTimeOut) {
    using Kind = ContentServer::FaultKind;
    struct Row {
        const char* what;
        std::optional<ContentServer::Fault> endpointFault;
        std::optional<FeedbackServer::Answer> service;  ///< none: the endpoint names an address where nothing listens
        bool endpointFile;
        bool posted;
        const char* logged;  ///< expected line, or null for none of the outcome lines
    };
    // Failures in fetching the address log no outcome line, while a failed post does. The last two
    // rows count as posted because the service stores the body before it answers.
    const std::vector<Row> rows = {
        {"no endpoint file", std::nullopt, FeedbackServer::Answer::Ok, false, false, nullptr},
        {"endpoint error", ContentServer::Fault{Kind::Status, 500, 0ms}, FeedbackServer::Answer::Ok, true, false,
         nullptr},
        {"endpoint never answers", ContentServer::Fault{Kind::Delay, 200, 5s}, FeedbackServer::Answer::Ok, true, false,
         nullptr},
        {"service down", std::nullopt, std::nullopt, true, false, "failed to send a comment"},
        {"service error", std::nullopt, FeedbackServer::Answer::Error, true, true, "failed to send a comment"},
        {"service never answers", std::nullopt, FeedbackServer::Answer::Never, true, true, "failed to send a comment"},
    };
    for (const Row& row : rows) {
        // The content server, its folder and the screen are shared by the rows, so the faults and
        // the endpoint file of the row before are cleared first.
        content.clearFaults();
        std::optional<FeedbackServer> service;
        if (row.service) service.emplace(*row.service);
        fs::remove(endpointFile());
        if (row.endpointFile) {
            ASSERT_TRUE(writeEndpoint(service ? service->url() : ContentServer::deadRoot() + "/feedback"));
        }
        if (row.endpointFault) content.setFault("/common-v6/norvikSimServerEndPoint.txt", *row.endpointFault);
        openForm();
        pf::LogCapture log;
        const std::chrono::milliseconds took = submit("hello");
        EXPECT_EQ(screen.openSlot(), MainMenu::kMainSlot) << row.what;
        // Both delays, 5 s for the endpoint and 20 s for the service, exceed this 2500 ms limit,
        // so passing means that the request was cut off by its own time limit.
        EXPECT_LT(took.count(), kBudgetMs + 1000) << row.what;
        EXPECT_EQ(service && !service->bodies().empty(), row.posted) << row.what;
        EXPECT_EQ(log.contains("failed to send a comment"), row.logged != nullptr) << row.what;
        EXPECT_FALSE(log.contains("comment sent")) << row.what;
    }
}

}  // namespace
}  // namespace rcsim::test
