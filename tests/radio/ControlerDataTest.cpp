// Game-pad calibration record: its "GamePadData" text, written and read back.

#include "radio/ControlerData.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rcsim::ControlerData;
namespace pf = rcsim::platform;

namespace {

constexpr const char* kInitText = " 0 1 1 1 0 1 1 1 1 0 2 1 1 1 0 3 1 1 1 0";

ControlerData initialised() {
    ControlerData cd;
    cd.initCtlChans();
    return cd;
}

void expectSame(const ControlerData& a, const ControlerData& b) {
    EXPECT_EQ(a.ctlChanInd, b.ctlChanInd);
    EXPECT_EQ(a.ctlChanDir, b.ctlChanDir);
    EXPECT_EQ(a.ctlChanPosCoef, b.ctlChanPosCoef);
    EXPECT_EQ(a.ctlChanNegCoef, b.ctlChanNegCoef);
    EXPECT_EQ(a.ctlChanCenter, b.ctlChanCenter);
    EXPECT_EQ(a.ctlChanName, b.ctlChanName);
}

}  // namespace

TEST(ControlerData, InitialisedRecordWritesTheDefaultTextAndReadsItBackWithRealAxisNames) {
    ControlerData cd = initialised();
    EXPECT_EQ(cd.ctlChanName[0], "*X1");
    EXPECT_EQ(cd.toString(), kInitText);
    cd.fromString(std::string(kInitText));
    EXPECT_EQ(cd.ctlChanName, (std::array<std::string, 4>{"X1", "X2", "X3", "X4"}));
    EXPECT_EQ(ControlerData::getKey(), "GamePadData");
}

TEST(ControlerData, CalibratedRecordSurvivesARoundTrip) {
    ControlerData written;
    written.ctlChanInd = {19, 7, 0, 3};
    written.ctlChanDir = {-1, 1, 1, -1};
    written.ctlChanPosCoef = {1.25f, 2.5f, 0.5f, 1};
    written.ctlChanNegCoef = {1.25f, 4, 0.5f, 8};
    written.ctlChanCenter = {0, -0.25f, 0.125f, 0.5f};
    const std::string text = written.toString();
    EXPECT_EQ(text, " 19 -1 1.25 1.25 0 7 1 2.5 4 -0.25 0 1 0.5 0.5 0.125 3 -1 1 8 0.5");
    ControlerData read = initialised();
    read.fromString(text);
    written.ctlChanName = {"X20", "X8", "X1", "X4"};
    expectSame(read, written);
}

TEST(ControlerData, NumbersUseTheGeneralFormatWithSevenDigits) {
    ControlerData cd = initialised();
    cd.ctlChanPosCoef[0] = 1.0f / 0.37f;  // 2.7027027...
    cd.ctlChanCenter[0] = 0.00001f;
    EXPECT_EQ(cd.toString().substr(0, 22), " 0 1 2.702703 1 1E-05 ");
    ControlerData read = initialised();
    read.fromString(cd.toString());
    EXPECT_FLOAT_EQ(read.ctlChanPosCoef[0], 2.702703f);
    EXPECT_FLOAT_EQ(read.ctlChanCenter[0], 0.00001f);
}

TEST(ControlerData, TextsWithoutExactlyTwentySingleBlankNumbersChangeNothing) {
    const std::string twenty = " 1 -1 2 3 0.5 1 -1 2 3 0.5 1 -1 2 3 0.5 1 -1 2 3 0.5";
    const std::vector<std::string> rows = {
        "",                                                       // nothing stored
        "   ",                                                    // blanks only
        twenty.substr(0, twenty.size() - 4),                      // 19 numbers
        twenty + " 7",                                            // 21 numbers
        " 1 -1  2 3 0.5 1 -1 2 3 0.5 1 -1 2 3 0.5 1 -1 2 3 0.5",  // two blanks: an empty 21st token
        " 1\t-1 2 3 0.5 1 -1 2 3 0.5 1 -1 2 3 0.5 1 -1 2 3 0.5",  // a tab is no separator
        std::string(100000, '1') + twenty,                        // over-long text
    };
    for (const std::string& text : rows) {
        SCOPED_TRACE(text.substr(0, 60));
        ControlerData cd = initialised();
        cd.fromString(text);
        expectSame(cd, initialised());
    }
    ControlerData cd = initialised();
    cd.fromString(std::nullopt);  // absent text
    expectSame(cd, initialised());
}

TEST(ControlerData, SurroundingWhiteSpaceIsTrimmed) {
    ControlerData cd = initialised();
    cd.fromString(std::string("\t 4 -1 2 3 0.5 1 1 1 1 0 2 1 1 1 0 3 1 1 1 0 \r\n"));
    EXPECT_EQ(cd.ctlChanInd[0], 4);
    EXPECT_EQ(cd.ctlChanDir[0], -1);
    EXPECT_EQ(cd.ctlChanCenter[0], 0.5f);
    EXPECT_EQ(cd.ctlChanName[0], "X5");
}

TEST(ControlerData, ABadTokenKeepsThePreviousRecordWhole) {
    struct Row {
        std::string badToken;
        int position;  // token index 0..19 it replaces
    };
    const std::vector<Row> rows = {
        {"abc", 6},          // not a number (entry 1's direction)
        {"1.5", 5},          // an index must be an integer
        {"20", 5},           // no axis "X21"
        {"-1", 5},           // negative index
        {"99999999999", 5},  // index out of the int range
        {"nan", 6},          // not finite
        {"1e99", 6},         // out of the float range
        {"1,5", 6},          // comma is no decimal separator here
        {"2x", 6},           // trailing rubbish
        {"x", 19},           // the very last token
        {"20", 0},           // the very first token
    };
    // A record read earlier, not the defaults: a failed read must keep it, names included.
    ControlerData previous = initialised();
    previous.fromString(std::string(" 5 -1 2 3 0.5 6 1 1 1 0 7 1 1 1 0 8 1 1 1 0"));
    ASSERT_EQ(previous.ctlChanName[0], "X6");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.badToken + " at " + std::to_string(row.position));
        std::vector<std::string> tokens(20, "2");
        for (int e = 0; e < 4; ++e) tokens[static_cast<std::size_t>(e * 5)] = std::to_string(10 + e);
        tokens[static_cast<std::size_t>(row.position)] = row.badToken;
        std::string text;
        for (const std::string& token : tokens) text += " " + token;

        ControlerData cd = previous;
        pf::LogCapture log;
        cd.fromString(text);
        expectSame(cd, previous);
        EXPECT_EQ(log.count("ControlerData.fromString"), 1);
    }
}
