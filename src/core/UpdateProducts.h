#pragma once
// Development aid: brings the "productId.txt" files of the development
// project's resource tree (basePath, "Assets/Resources/") in line with the ids
// of the content server's lists. For each list line "productId location":
//   model:  basePath + "models/" + (location after its first '/') + "/productId.txt"
//   field:  basePath + "l" + (location after its first '/', without its first
//           character) + "/productId.txt"   (Landscapes/Lake1 -> lake1)
// A file that exists and has a line is rewritten with the id and a newline
// line; other files are left alone. Runs on the start-up worker, and only while
// the context's updateProductIds is set: a released app never writes there.
// Every target must lie inside basePath, also after links are resolved.

#include "core/FileUtils.h"

#include <map>
#include <optional>
#include <string>

namespace rcsim {

class Context;

class UpdateProducts {
public:
    UpdateProducts();

    /// The synchronisation pass for context c (nothing without c->updateProductIds).
    void update(Context* c);
    /// First two words of each line as key and value, up to the first blank line; "//" starts a remark;
    /// the first line of a key wins. Nullopt for nullopt.
    static std::optional<std::map<std::string, std::string>> parseLines(const std::optional<TextLines>& paramLines);

    Context* ctx = nullptr;
    std::string basePath;  ///< base folder of the shipped resource tree, ending in '/'

private:
    /// Rewrites basePath + relative when it exists and has a line; true when it was rewritten.
    bool rewrite(const std::string& relative, const std::string& productId) const;
};

}  // namespace rcsim
