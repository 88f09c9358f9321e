/*
 * Checks a store of ints, floats and strings that lives in one flat JSON object on disk. Building
 * a store on a path loads what is there, the setters change values in memory, and save writes them
 * out. Tests that care about the disk then build a second store on the same path, which can only
 * know what the file holds. Tests of bad input and failed saves also look through the folder,
 * because files set aside and temporary files appear next to the store's own, and capture the log
 * to count warnings.
 */
#include "platform/io/Preferences.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// Files in the folder whose name starts with the prefix.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    // The order of a directory listing is unspecified, so a caller that expects several files has
    // to sort before comparing. Folders below this one are not entered.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}

}  // namespace

TEST(Preferences, AllValueTypesRoundTripThroughTheFile) {
    rcsim::test::TempDir dir;
    const std::vector<float> floats = {
        0.1f,                                      // not exact in decimal
        1.0f / 3.0f,                               // needs all 9 digits
        3.0f,                                      // integral float must stay a float
        -0.0f,                                     // sign of zero
        std::numeric_limits<float>::max(),         // largest
        std::numeric_limits<float>::denorm_min(),  // smallest subnormal
        -123456.789f,                              // negative with fraction
    };
    {
        // The writing store lives in its own block, so the values checked further down come from a
        // fresh store that had to read them from the file.
        pf::Preferences prefs(dir / "prefs.json");
        prefs.setInt("int.max", std::numeric_limits<int>::max());
        prefs.setInt("int.min", std::numeric_limits<int>::min());
        // Mixes characters that JSON must escape (quote, backslash, line feed, tab) with a slash
        // and a letter outside ASCII, so a slip in either writing or reading changes the string.
        prefs.setString("name", "Pilot \"Ä\" \\ / \n tab\t");
        prefs.setString("empty", "");
        for (std::size_t i = 0; i < floats.size(); ++i) prefs.setFloat("f" + std::to_string(i), floats[i]);
        ASSERT_TRUE(prefs.save());
    }
    const pf::Preferences loaded(dir / "prefs.json");
    EXPECT_EQ(loaded.getInt("int.max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(loaded.getInt("int.min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(loaded.getString("name", "?"), "Pilot \"Ä\" \\ / \n tab\t");
    // Both checks tell a stored empty string from a lost key: a missing key would make hasKey
    // false and getString return "?".
    EXPECT_TRUE(loaded.hasKey("empty"));
    EXPECT_EQ(loaded.getString("empty", "?"), "");
    // Bits are compared because -0.0f == 0.0f holds, so a lost sign would pass an ordinary
    // comparison. The default 42.0f is not among the stored values: if 3.0f were written as 3 it
    // would come back as an int, getFloat would give 42.0f and the row would fail.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.getFloat("f" + std::to_string(i), 42.0f)),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << floats[i];
}

TEST(Preferences, ValueOfAnotherTypeGivesTheDefault) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("prefs.json", R"({"i": 7, "f": 2.5, "s": "3", "big": 5000000000,
        "neg": -5000000000, "huge": 1e300, "list": [1], "null": null, "t": true})");
    const pf::Preferences prefs(file);
    struct Row {
        std::string key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    const std::vector<Row> rows = {
        {"i", 7, -1.0f, "-"},      // int reads only as int
        {"f", -1, 2.5f, "-"},      // float reads only as float
        {"s", -1, -1.0f, "3"},     // a string of digits stays a string
        {"big", -1, -1.0f, "-"},   // integer over the int range
        {"neg", -1, -1.0f, "-"},   // integer under the int range
        {"huge", -1, -1.0f, "-"},  // double over the float range
        {"list", -1, -1.0f, "-"},  // other JSON kinds
        {"null", -1, -1.0f, "-"}, {"t", -1, -1.0f, "-"}, {"missing", -1, -1.0f, "-"},
    };
    // Every key goes through all three getters, with defaults that no stored value equals, so a
    // default in a row means that getter refused the value. For example 5000000000 lies above
    // 2147483647 and must give -1, not the 705032704 left after wrapping to 32 bits.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(prefs.getInt(row.key, -1), row.asInt);
        EXPECT_EQ(prefs.getFloat(row.key, -1.0f), row.asFloat);
        EXPECT_EQ(prefs.getString(row.key, "-"), row.asString);
    }
}

TEST(Preferences, KeysCanBeDeletedOneByOneOrAllAtOnce) {
    rcsim::test::TempDir dir;
    pf::Preferences prefs(dir / "prefs.json");
    prefs.setInt("a", 1);
    prefs.setInt("b", 2);
    prefs.setString("a", "now a string");  // a key holds one value of any type
    // The string replaced the int under the same key, so getInt meets a value of another type and
    // returns its default 0 instead of the earlier 1.
    EXPECT_EQ(prefs.getInt("a", 0), 0);
    prefs.deleteKey("a");
    EXPECT_FALSE(prefs.hasKey("a"));
    EXPECT_TRUE(prefs.hasKey("b"));
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("b"));
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(pf::FileIO::readText(dir / "prefs.json"), "{}\n");
}

TEST(Preferences, NonFiniteFloatIsNotStored) {
    rcsim::test::TempDir dir;
    pf::Preferences prefs(dir / "prefs.json");
    pf::LogCapture log;
    // JSON has no notation for NaN or infinity, so setFloat refuses them at once, with one warning
    // per call, and the key stays absent rather than making the file unreadable at the next load.
    prefs.setFloat("x", std::numeric_limits<float>::quiet_NaN());
    prefs.setFloat("y", std::numeric_limits<float>::infinity());
    EXPECT_FALSE(prefs.hasKey("x"));
    EXPECT_FALSE(prefs.hasKey("y"));
    EXPECT_EQ(log.count("[warning]"), 2);
}

TEST(Preferences, CorruptFileIsSetAsideWithAWarningAndTheStoreStartsEmpty) {
    const std::vector<std::string> corrupt = {
        "{\"volume\": 0.5",       // cut short
        "[1, 2, 3]",              // JSON but not an object
        "",                       // empty file
        "{\"a\": \"\xff\xfe\"}",  // invalid UTF-8
        "volume=0.5",             // not JSON at all
    };
    for (const std::string& text : corrupt) {
        // PrintToString escapes the text, which keeps the trace legible for the empty string and
        // for bytes that are not UTF-8.
        SCOPED_TRACE(testing::PrintToString(text));
        rcsim::test::TempDir dir;
        const fs::path file = dir.write("prefs.json", text);
        // Capturing has to start before the store is built, since loading and its warning happen
        // in the constructor.
        pf::LogCapture log;
        pf::Preferences prefs(file);
        EXPECT_FALSE(prefs.hasKey("volume"));
        EXPECT_FALSE(prefs.hasKey("a"));
        EXPECT_TRUE(log.contains("[warning] preferences"));
        // The bad file is moved, not copied. That frees its name, so the save below cannot
        // overwrite the only copy of the old content.
        EXPECT_FALSE(fs::exists(file));
        const std::vector<fs::path> aside = filesStartingWith(dir.path(), "prefs.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(pf::FileIO::readText(aside[0]), text);
        // The store works normally afterwards.
        prefs.setInt("volume", 3);
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(pf::Preferences(file).getInt("volume", 0), 3);
    }
}

TEST(Preferences, NestedValuesAreDroppedAndTheFileSetAsideKeepingItsFlatValues) {
    // nested(2) gives {"volume": 1, "deep": [[]], "pilot": "ann"}. The flat values stand on both
    // sides of the nest, so reading has to carry on correctly after it.
    const auto nested = [](int depth) {
        return "{\"volume\": 1, \"deep\": " + std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']') + ", \"pilot\": \"ann\"}";
    };
    // nestedObjects(2) gives {"volume": 1, "k": {"k": {}}, "pilot": "ann"}, the same shape with
    // objects in place of arrays.
    const auto nestedObjects = [](int depth) {
        std::string text = "{\"volume\": 1, ";
        for (int i = 0; i < depth; ++i) text += "\"k\": {";
        return text + std::string(static_cast<std::size_t>(depth), '}') + ", \"pilot\": \"ann\"}";
    };
    const std::vector<std::string> files = {
        "{\"volume\": 1, \"camera\": {\"mode\": 2}, \"pilot\": \"ann\"}",  // one object inside
        "{\"volume\": 1, \"sticks\": [1, [2]], \"pilot\": \"ann\"}",       // arrays inside
        nestedObjects(5000),  // deep enough to overflow a recursive writer at the next save
        nested(50000),        // and far deeper
    };
    for (const std::string& text : files) {
        // The longest text exceeds 100000 characters, so only its start goes into the trace.
        SCOPED_TRACE(text.substr(0, 40));
        rcsim::test::TempDir dir;
        const fs::path file = dir.write("prefs.json", text);
        pf::LogCapture log;
        pf::Preferences prefs(file);
        EXPECT_EQ(prefs.getInt("volume", 0), 1);
        EXPECT_EQ(prefs.getString("pilot", ""), "ann");
        EXPECT_FALSE(prefs.hasKey("camera") || prefs.hasKey("sticks") || prefs.hasKey("deep") || prefs.hasKey("k"));
        // One warning covers the whole file, however many values are nested or how deep they go.
        EXPECT_EQ(log.count("holds nested values"), 1);
        EXPECT_TRUE(log.contains("moved to"));
        const std::vector<fs::path> aside = filesStartingWith(dir.path(), "prefs.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(pf::FileIO::readText(aside[0]), text);
        // What is saved afterwards is small and flat, and loads without a word.
        prefs.setInt("volume", 2);
        ASSERT_TRUE(prefs.save());
        // Two short entries fit easily, while a surviving deep nest would take thousands of bytes.
        EXPECT_LT(fs::file_size(file), 64u);
        // Drops the warning of the first load, so the count below covers the reload alone.
        log.clear();
        EXPECT_EQ(pf::Preferences(file).getInt("volume", 0), 2);
        EXPECT_EQ(log.count("[warning]"), 0);
    }
}

TEST(Preferences, SecondCorruptFileDoesNotOverwriteTheFirstSetAside) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("prefs.json", "first{");
    pf::Preferences first(file);
    // The first store has moved its file away, so this creates a new one under the freed name. The
    // two moves follow each other at once, and the names given to the files set aside must differ
    // even then.
    dir.write("prefs.json", "second{");
    pf::Preferences second(file);
    std::vector<std::string> kept;
    for (const fs::path& aside : filesStartingWith(dir.path(), "prefs.json.corrupt-"))
        kept.push_back(*pf::FileIO::readText(aside));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first{", "second{"}));
}

TEST(Preferences, MissingFileStartsEmptyWithoutAWarning) {
    rcsim::test::TempDir dir;
    pf::LogCapture log;
    const pf::Preferences prefs(dir / "prefs.json");
    EXPECT_FALSE(prefs.hasKey("anything"));
    EXPECT_EQ(log.count("[warning]"), 0);
    // Loading does not create the file.
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
}

TEST(Preferences, FailedSaveLeavesTheOldFileIntact) {
    rcsim::test::TempDir dir;
    const fs::path file = dir / "prefs.json";
    pf::Preferences prefs(file);
    prefs.setString("pilot", "old");
    ASSERT_TRUE(prefs.save());
    const std::optional<std::string> before = pf::FileIO::readText(file);

    prefs.setString("pilot", std::string(4096, 'n'));
    {
        // The limit equals the size of the old file, so the 4096 new characters cannot fit and the
        // write fails. The block confines the limit to this one save.
        rcsim::test::FileSizeLimit limit(before->size());
        EXPECT_FALSE(prefs.save());
    }
    EXPECT_EQ(pf::FileIO::readText(file), before);
    EXPECT_EQ(pf::Preferences(file).getString("pilot", ""), "old");
    EXPECT_EQ(filesStartingWith(dir.path(), ".prefs.json").size(), 0u);  // no temp file left
}
