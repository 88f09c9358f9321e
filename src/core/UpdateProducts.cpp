/*
 * Carries product ids from two downloaded lists into small text files on disk. update() is the
 * entry point: it keeps the context, downloads each list, has parseLines turn it into a map from
 * id to location, builds a relative path from each location and hands that to rewrite(). Only
 * rewrite() touches the disk, and it refuses a path that leaves basePath.
 */
#include "core/UpdateProducts.h"

#include "core/Context.h"
#include "platform/io/ConfinedDir.h"
#include "platform/io/Log.h"
#include "platform/io/TextTokens.h"

namespace rcsim {

UpdateProducts::UpdateProducts() : basePath("Assets/Resources/") {}

std::optional<std::map<std::string, std::string>> UpdateProducts::parseLines(
    const std::optional<TextLines>& paramLines) {
    if (!paramLines) return std::nullopt;
    std::map<std::string, std::string> table;
    for (const std::string& rawLine : *paramLines) {
        std::string_view line = pf::TextTokens::trim(rawLine);
        // A blank line ends the table, but a line that holds only a remark does not: it is not
        // empty yet at this test, yields no words further down and is skipped.
        if (line.empty()) break;
        if (const std::size_t remark = line.find("//"); remark != std::string_view::npos) line = line.substr(0, remark);
        const std::vector<std::string> words = pf::TextTokens::splitCopies(line, " ", pf::EmptyPieces::Drop);
        if (words.size() >= 2) table.try_emplace(words[0], words[1]);
    }
    return table;
}

bool UpdateProducts::rewrite(const std::string& relative, const std::string& productId) const {
    const std::optional<std::filesystem::path> file = pf::ConfinedDir(basePath).resolve(relative);
    if (!file) {
        pf::Log::warning("UpdateProducts: refused " + relative + " outside " + basePath);
        return false;
    }
    // The text read here is not used. The read is the test that the file exists and has a line, so
    // the write below is not reached for a missing file.
    const std::optional<TextLines> lines = FileUtils::ReadAllLines("", "", file->string());
    if (!lines) return false;
    FileUtils::WriteAllLines("", "", file->string(), TextLines{productId, "\n"});
    return true;
}

void UpdateProducts::update(Context* c) {
    ctx = c;
    if (ctx == nullptr || !ctx->updateProductIds) return;
    pf::Log::info("***** Update Local Content ProductID's");

    const auto table = [this](const std::string& listName) {
        return parseLines(ctx->readWebFileLines(ctx->webAddress + "/" + listName));
    };
    const auto afterFirstSlash = [](const std::string& location) {
        const std::size_t slash = location.find('/');
        return slash == std::string::npos ? location : location.substr(slash + 1);
    };

    if (const auto models = table(ctx->modelList)) {
        for (const auto& [productId, location] : *models) {
            const std::string folder = "models/" + afterFirstSlash(location);
            if (rewrite(folder + "/productId.txt", productId))
                pf::Log::info("*** local model " + basePath + folder + " ===>prodictID set to " + productId);
        }
    }
    if (const auto fields = table(ctx->landscapeList)) {
        for (const auto& [productId, location] : *fields) {
            const std::string rest = afterFirstSlash(location);
            // A location such as "Landscapes/" leaves nothing after the slash, and substr(1) on an
            // empty string would throw.
            if (rest.empty()) continue;
            const std::string file = "l" + rest.substr(1) + "/productId.txt";
            if (rewrite(file, productId))
                pf::Log::info("*** local landscape " + basePath + file + " ===>productID set to " + productId);
        }
    }
}

}  // namespace rcsim
