#pragma once
// Reads an AC3D text file (".ac") into an AC3DModel.
//
// Format (lines end at CR, LF or CR LF; UTF-8, a byte-order mark is skipped;
// tokens are separated by blanks, a tab is part of a token; decimals use '.'):
//   AC3Db                                   header: "AC3D" + version in hex
//   MATERIAL "name" rgb r g b amb r g b emis r g b spec r g b shi s trans t
//   OBJECT world|poly|group|light           an object block, keyword lines up to "kids":
//     name "text"          quoted text may hold blanks; unquoted: one token
//     data n               the next line is skipped
//     texture "file"       texture file, relative to the file's folder
//     texoff u v / texrep u v / crease a    stored only
//     rot r1 .. r9         rotation, row by row
//     loc x y z            location
//     url ...              ignored (logged)
//     numvert n            n lines "x y z" follow (further values ignored)
//     numsurf n            n surface blocks follow:
//       SURF 0xF           flags, up to 32 bits: type = F & 0xF (0 polygon, 1 closed
//                          line, 2 line), 0x10 shaded, 0x20 two-sided; higher bits unused
//       mat i              optional; material -1 without it
//       refs n             then n lines "vertex u v"
//     kids n               ends the block; n child blocks follow
// Any other line is ignored. Materials are numbered in file order. Polygons
// with 3 corners are kept, quads (a, b, c, d) become (a, b, c) and (a, c, d),
// everything else is dropped. The right-handed AC3D frame becomes the scene's
// left-handed one: loc z and the third row of rot are negated and the first two
// corners of every triangle swapped. Kids may nest at most kMaxKidsDepth deep.
//
// Empty and blank lines between the top-level lines (around MATERIAL lines,
// after the world block, at the end of the file) are skipped.
//
// load() returns no model for a file that breaks these rules (an empty or
// blank line inside an object block, a missing token, a number that does not
// parse, surface flags beyond 32 bits, an unknown object type, a header other
// than "AC3D", an end of file inside a block); lastError() then names the
// file, line and reason, for the caller to report (the loader itself writes it
// to the debug log only). A top-level object other than the world is logged
// and dropped; a later world block replaces an earlier one. An empty file
// gives a model without header and world object.
//
// Long runs of vertex lines and surface blocks are read in parts on the
// loader's threads, with the same results and errors; keep one loader for many
// files, as its threads outlive a load.

#include "modelfiles/AC3DModel.h"

#include "platform/task/WorkerPool.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim {

class AC3DLoader {
public:
    static constexpr int kMaxKidsDepth = 64;  ///< deepest kids nesting accepted below the top-level object
    static constexpr float scale = 1.0f;      ///< factor of loc and vertex values
    static constexpr unsigned kMaxThreads = 8;

    std::string texturePath;
    std::string modelName = "model";

    /// threads: how many read a long run, the caller's included (1 reads everything in turn).
    explicit AC3DLoader(unsigned threads = pf::WorkerPool::machineThreads(kMaxThreads)) : workers_(threads) {}

    /// Reads the file; null when it cannot be read or parsed (see above).
    std::unique_ptr<AC3DModel> load(const std::string& modelFilename);
    /// As load(), for text already in memory; modelFilename names the file (folder, model name, messages).
    std::unique_ptr<AC3DModel> loadText(std::string_view text, const std::string& modelFilename);
    /// Why the last load returned no model ("file:line: reason"); empty after a load that succeeded.
    const std::string& lastError() const { return lastError_; }

private:
    pf::WorkerPool workers_;  ///< reads long runs of large files
    std::string lastError_;
};

}  // namespace rcsim
