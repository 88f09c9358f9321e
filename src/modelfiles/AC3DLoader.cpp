#include "modelfiles/AC3DLoader.h"

#include "modelfiles/FileFormatException.h"
#include "modelfiles/ParallelSection.h"

#include "platform/io/LineCursor.h"
#include "platform/io/Log.h"
#include "platform/io/MappedFile.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

namespace pf = rcsim::platform;

namespace rcsim {

namespace {

using pf::LineCursor;
using pf::TextNumbers;

/// The plain form of the lines that make up most of a file ("0.1 -2 3.5", "SURF 0x10", "mat 2", "refs 3",
/// "12 0.25 0.5"), read in place: fields after one or more blanks, numbers that TextNumbers scans, each
/// ending at a blank or the line's end. ok() turns false at the first miss, and the caller then reads the
/// line the general way, so both ways give the same values and errors.
class PlainLine {
public:
    PlainLine(const char* p, const char* end) : p_(p), end_(end), ok_(p < end) {}

    bool ok() const { return ok_; }
    const char* position() const { return p_; }

    /// The word and one blank (compared in place: these run once a line).
    template <std::size_t N>
    void word(const char (&text)[N]) {
        constexpr std::size_t kLength = N - 1;
        ok_ = ok_ && static_cast<std::size_t>(end_ - p_) > kLength && startsWith(p_, text) && p_[kLength] == ' ';
        if (ok_) p_ += kLength + 1;
    }
    /// Whether the N - 1 characters of text stand at p (which has at least that many).
    template <std::size_t N>
    static bool startsWith(const char* p, const char (&text)[N]) {
        for (std::size_t i = 0; i + 1 < N; ++i) {
            if (p[i] != text[i]) return false;
        }
        return true;
    }
    float number() {
        float value = 0.0f;
        if (ok_) finish(TextNumbers::scanFloat(skipBlanks(), end_, value));
        return value;
    }
    int integer() {
        int value = 0;
        if (ok_) finish(TextNumbers::scanInt(skipBlanks(), end_, value));
        return value;
    }
    /// Up to eight hexadecimal digits after "0x" (so always inside 32 bits); longer ones are the general way's.
    std::uint32_t flags() {
        constexpr std::ptrdiff_t kMaxDigits = 8;
        const char* p = skipBlanks();
        if (!ok_ || end_ - p < 3 || p[0] != '0' || p[1] != 'x') {
            ok_ = false;
            return 0;
        }
        p += 2;
        const char* const first = p;
        std::uint32_t value = 0;
        for (; p < end_ && p - first < kMaxDigits; ++p) {
            const int digit = hexDigit(*p);
            if (digit < 0) break;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        finish(p > first ? p : nullptr);  // a ninth digit is no end of the field either
        return value;
    }

private:
    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    const char* skipBlanks() {
        while (p_ < end_ && *p_ == ' ') ++p_;
        return p_;
    }
    void finish(const char* stop) {
        ok_ = stop != nullptr && (stop == end_ || *stop == ' ' || *stop == '\n' || *stop == '\r');
        if (ok_) p_ = stop;
    }

    const char* p_;
    const char* end_;
    bool ok_;
};

class Parser {
public:
    /// A parser of the whole text (with the pool for long runs) or of one part of a run (without).
    Parser(std::string_view text, const std::string& file, const std::string& folder, pf::WorkerPool* pool = nullptr)
        : text_(text), cursor_(text), file_(file), folder_(folder), pool_(pool) {}

    void read(AC3DModel& model) {
        std::string_view line;
        if (!cursor_.next(line)) return;  // empty file: no header, no world object
        model.header = readHeader(line);
        int materialIndex = 0;
        while (cursor_.next(line)) {
            tokens_.reset(line);
            std::string_view first;
            if (!tokens_.next(first)) continue;  // an empty or blank line between blocks
            if (first == "MATERIAL") {
                model.addMaterial(readMaterial(line, materialIndex++));
            } else if (first == "OBJECT") {
                auto object = readObject(line, 0);
                if (object->type != AC3DObject::TYPE_WORLD) {
                    pf::Log::warning("AC3DLoader:load: Object before world object, object name=" + object->name);
                    continue;
                }
                object->setParent(nullptr);
                object->adjustVertices();
                object->organizeSurfaces();
                model.worldObject = std::move(object);
            }
        }
    }

private:
    [[noreturn]] void fail(std::string_view why) const {
        throw FileFormatException(file_ + ":" + TextNumbers::format(cursor_.lineNumber()) + ": " + std::string(why));
    }

    std::string_view nextLine() {
        std::string_view line;
        if (!cursor_.next(line)) fail("end of file inside an object block");
        return line;
    }

    std::string_view token() {
        std::string_view field;
        if (!tokens_.next(field)) fail("missing value");
        return field;
    }

    float number() {
        float value = 0.0f;
        if (const std::size_t length = TextNumbers::scanFloat(tokens_.rest(), value); length > 0) {
            tokens_.consume(length);
            return value;
        }
        const std::string_view text = token();
        const std::optional<float> parsed = TextNumbers::parseFloat(text, pf::Trim::WhiteSpace);
        if (!parsed) fail("not a number: " + std::string(text));
        return *parsed;
    }

    int integer() {
        int value = 0;
        if (const std::size_t length = TextNumbers::scanInt(tokens_.rest(), value); length > 0) {
            tokens_.consume(length);
            return value;
        }
        const std::string_view text = token();
        const std::optional<int> parsed = TextNumbers::parseInt(text, pf::Trim::WhiteSpace);
        if (!parsed) fail("not an integer: " + std::string(text));
        return *parsed;
    }

    /// The text between the first double quote of the line and the next one.
    std::string quoted(std::string_view line) const {
        const std::size_t open = line.find('"');
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos) fail("quoted text without its closing quote");
        return std::string(line.substr(open + 1, close - open - 1));
    }

    pf::Color colour() {
        const float r = number();
        const float g = number();
        const float b = number();
        return {r, g, b, 1.0f};
    }

    AC3DHeader readHeader(std::string_view line) const {
        if (line.size() < 4 || line.substr(0, 4) != "AC3D") {
            pf::Log::debug("AC3DLoader:load: Header read: " + std::string(line));
            fail("AC3DLoader:load: File is not an AC3D file");
        }
        AC3DHeader header;
        header.filetype = std::string(line.substr(0, 4));
        const std::optional<std::uint32_t> version = TextNumbers::parseHex(line.substr(4), pf::Trim::WhiteSpace);
        header.version = version && *version <= static_cast<std::uint32_t>(std::numeric_limits<int>::max())
                             ? static_cast<int>(*version)
                             : 1;
        pf::Log::debug("Found AC3D file of format version " + TextNumbers::format(header.version));
        return header;
    }

    AC3DMaterial readMaterial(std::string_view line, int index) {
        AC3DMaterial material;
        material.index = index;
        if (line.find('"') != std::string_view::npos) {
            material.name = quoted(line);
            tokens_.reset(line.substr(line.rfind('"') + 1));
        } else {
            token();  // "MATERIAL"
            material.name = std::string(token());
        }
        token();  // "rgb"
        material.colour = colour();
        token();  // "amb"
        material.amb = colour();
        token();  // "emis"
        material.emis = colour();
        token();  // "spec"
        material.spec = colour();
        token();  // "shi"
        material.shininess = number();
        token();  // "trans"
        material.translucency = number();
        material.colour.a = material.translucency;
        return material;
    }

    static int objectType(std::string_view text) {
        if (text == "world") return AC3DObject::TYPE_WORLD;
        if (text == "poly") return AC3DObject::TYPE_POLY;
        if (text == "group") return AC3DObject::TYPE_GROUP;
        if (text == "light") return AC3DObject::TYPE_LIGHT;
        return -1;
    }

    std::unique_ptr<AC3DObject> readObject(std::string_view line, int depth) {
        tokens_.reset(line);
        token();  // "OBJECT"
        const std::string_view typeText = token();
        const int type = objectType(typeText);
        if (type < 0) fail("Object type \"" + std::string(typeText) + "\" is not valid");

        auto object = std::make_unique<AC3DObject>();
        object->type = type;
        if (type == AC3DObject::TYPE_WORLD) object->name = "world";
        object->texturePath = folder_;
        for (;;) {
            line = nextLine();
            tokens_.reset(line);
            const std::string_view key = token();
            if (key == "kids") {
                const int count = integer();
                convertLeftHanded(*object);
                object->buildAdjustedTransformMatrix();
                if (count > 0 && depth >= AC3DLoader::kMaxKidsDepth) {
                    fail("kids nested deeper than " + TextNumbers::format(AC3DLoader::kMaxKidsDepth) + " levels");
                }
                for (int i = 0; i < count; ++i) object->addObject(readObject(nextLine(), depth + 1));
                return object;
            }
            readKeyword(key, line, *object);
        }
    }

    void readKeyword(std::string_view key, std::string_view line, AC3DObject& object) {
        const bool isQuoted = line.find('"') != std::string_view::npos;
        if (key == "name") {
            object.name = isQuoted ? quoted(line) : std::string(token());
        } else if (key == "data") {
            nextLine();
        } else if (key == "texture") {
            object.textureName = isQuoted ? quoted(line) : std::string(token());
        } else if (key == "texoff") {
            object.textureOffsetx = number();
            object.textureOffsety = number();
        } else if (key == "texrep") {
            object.textureRepeatX = number();
            object.textureRepeatY = number();
        } else if (key == "rot") {
            for (float& value : object.rotation) value = number();
        } else if (key == "loc") {
            const float x = number();
            const float y = number();
            const float z = number();
            object.location = pf::Vec3(x, y, z) * AC3DLoader::scale;
        } else if (key == "crease") {
            object.crease = number();
        } else if (key == "url") {
            pf::Log::info("AC3DLoader:load: url tag unsuported");
        } else if (key == "numvert") {
            readVertices(object, integer());
        } else if (key == "numsurf") {
            readSurfaces(object, integer());
        }
    }

    /// Bytes of the shortest vertex line ("0 0 0") and surface block ("SURF 0\nrefs 0") with their line ends.
    static constexpr std::size_t kShortestVertexLine = 6;
    static constexpr std::size_t kShortestSurface = 14;
    /// Items read first, to tell how long the rest of a run is, and the least a thread should get of it.
    static constexpr int kSampleItems = 64;
    static constexpr std::size_t kVerticesPerThread = 1024;
    static constexpr std::size_t kSurfacesPerThread = 384;

    /// count, or fewer when the rest of the text cannot hold that many items of the given least size: a
    /// reservation for what a file declares, which a hostile count cannot blow up.
    std::size_t linesAtMost(int count, std::size_t shortest) const {
        const auto left = static_cast<std::size_t>(cursor_.textEnd() - cursor_.lineStart());
        return std::min(static_cast<std::size_t>(std::max(count, 0)), left / shortest + 1);
    }

    /// Where the run of `left` more items that began at first (`read` items before here) should end.
    const char* expectedEnd(const char* first, int read, std::size_t left) const {
        const char* const here = cursor_.lineStart();
        const auto perItem = static_cast<double>(here - first) / std::max(read, 1);
        const auto rest = static_cast<double>(cursor_.textEnd() - here);
        return here + static_cast<std::ptrdiff_t>(std::min(rest, perItem * static_cast<double>(left)));
    }

    /// Reads count items of a run with readItem(parser, output), which appends what one item gives and may
    /// throw; the bulk of a long run goes to parallel parts, each read by a parser of its own. isStart(p, end)
    /// tells whether an item can begin on the line at p.
    /// Size of the items of a run: outputs each gives at most, bytes each takes at least, the least of them a
    /// thread should get.
    struct RunItems {
        std::size_t outputs;
        std::size_t shortest;
        std::size_t perThread;
    };

    template <class Output, class Allocator, class ReadItem, class IsStart>
    void readRun(int count, const RunItems& items, std::vector<Output, Allocator>& out, const ReadItem& readItem,
                 const IsStart& isStart) {
        const char* const first = cursor_.lineStart();
        int done = 0;
        for (; done < count && done < kSampleItems; ++done) readItem(*this, out);
        const char* const begin = text_.data();
        const char* const end = cursor_.textEnd();
        const auto findStart = [begin, end, &isStart](const char* p) {
            p = ParallelSection::lineStartFrom(begin, p, end);
            while (p < end && !isStart(p, end)) p = ParallelSection::lineStartFrom(begin, p + 1, end);
            return p;
        };
        const auto readPart = [this, end, &readItem, &isStart](SectionPart<Output, Allocator>& part) {
            Parser(std::string_view(part.start, static_cast<std::size_t>(end - part.start)), file_, folder_)
                .readPart(part, readItem, isStart);
        };
        // Rounds of parallel parts while enough is left: items tend to grow along a run (longer indices),
        // so the first estimate of its end falls short and a second round takes the rest.
        for (;;) {
            const auto left = static_cast<std::size_t>(std::max(count - done, 0));
            const unsigned threads = pool_ == nullptr ? 1 : ParallelSection::threadsFor(*pool_, left, items.perThread);
            if (threads < 2) break;
            const ParallelSection::Joined joined =
                ParallelSection::read(*pool_, cursor_.lineStart(), expectedEnd(first, done, left), left, items.outputs,
                                      items.shortest, threads, findStart, readPart, out);
            cursor_.skipLines(joined.stop, joined.lines);
            done += static_cast<int>(joined.items);
            if (joined.items < left / 2) break;  // the parts broke off early: the rest goes one by one
        }
        for (; done < count; ++done) readItem(*this, out);
    }

    template <class Output, class Allocator, class ReadItem, class IsStart>
    void readPart(SectionPart<Output, Allocator>& part, const ReadItem& readItem, const IsStart& isStart) {
        part.stop = cursor_.lineStart();
        try {
            while (cursor_.lineStart() < part.limit) {
                if (!isStart(cursor_.lineStart(), cursor_.textEnd())) {
                    part.ended = true;
                    return;
                }
                readItem(*this, part.output);
                ++part.items;
                part.stop = cursor_.lineStart();
                part.lines = cursor_.lineNumber();
            }
        } catch (const std::exception&) {
            part.ended = true;
        }
    }

    void readVertices(AC3DObject& object, int count) {
        object.verts.reserve(object.verts.size() + linesAtMost(count, kShortestVertexLine));
        const auto readItem = [](Parser& parser, std::vector<pf::Vec3>& out) {
            out.push_back(parser.readVertex() * AC3DLoader::scale);
        };
        const auto anyLine = [](const char*, const char*) { return true; };
        readRun(count, {1, kShortestVertexLine, kVerticesPerThread}, object.verts, readItem, anyLine);
    }

    void readSurfaces(AC3DObject& object, int count) {
        // A quad gives two triangles.
        object.surfaces.reserve(object.surfaces.size() + 2 * linesAtMost(count, kShortestSurface));
        const auto readItem = [&object](Parser& parser, AC3DObject::SurfaceList& out) {
            std::array<AC3DSurface, 2> triangles;
            const int kept = parser.readSurface(triangles);
            for (int t = 0; t < kept; ++t) {
                triangles[t].parentObject = &object;
                out.push_back(triangles[t]);
            }
        };
        const auto surfLine = [](const char* p, const char* end) {
            return end - p >= 5 && PlainLine::startsWith(p, "SURF ");
        };
        readRun(count, {2, kShortestSurface, kSurfacesPerThread}, object.surfaces, readItem, surfLine);
    }

    pf::Vec3 readVertex() {
        PlainLine plain(cursor_.lineStart(), cursor_.textEnd());
        const float x = plain.number();
        const float y = plain.number();
        const float z = plain.number();
        if (plain.ok()) {
            cursor_.skipLine(plain.position());
            return {x, y, z};
        }
        tokens_.reset(nextLine());
        const float gx = number();
        const float gy = number();
        const float gz = number();
        return {gx, gy, gz};
    }

    /// The flags of a SURF line: 32 bits, read as unsigned (the reader uses only the low byte).
    std::uint32_t readSurfaceFlags() {
        PlainLine plain(cursor_.lineStart(), cursor_.textEnd());
        plain.word("SURF");
        const std::uint32_t flags = plain.flags();
        if (plain.ok()) {
            cursor_.skipLine(plain.position());
            return flags;
        }
        tokens_.reset(nextLine());
        token();  // "SURF"
        const std::string_view flagsText = token();
        const std::optional<std::uint32_t> value =
            flagsText.size() < 3 ? std::nullopt : TextNumbers::parseHex(flagsText.substr(2), pf::Trim::WhiteSpace);
        if (!value) fail("bad surface flags: " + std::string(flagsText));
        return *value;
    }

    /// The "mat" and "refs" lines: the material (-1 without a "mat" line) and the corner count.
    std::pair<int, int> readMaterialAndRefs() {
        int material = -1;
        PlainLine mat(cursor_.lineStart(), cursor_.textEnd());
        mat.word("mat");
        const int plainMaterial = mat.integer();
        const bool matRead = mat.ok();
        if (matRead) {
            cursor_.skipLine(mat.position());
            material = plainMaterial;
        }
        PlainLine refs(cursor_.lineStart(), cursor_.textEnd());
        refs.word("refs");
        const int plainCount = refs.integer();
        if (refs.ok()) {
            cursor_.skipLine(refs.position());
            return {material, plainCount};
        }
        tokens_.reset(nextLine());
        const std::string_view first = token();
        if (!matRead && first == "mat") {
            material = integer();
            tokens_.reset(nextLine());
            token();  // "refs"
        }
        return {material, integer()};
    }

    void readCorner() {
        PlainLine plain(cursor_.lineStart(), cursor_.textEnd());
        const int vertex = plain.integer();
        const float u = plain.number();
        const float v = plain.number();
        if (plain.ok()) {
            cursor_.skipLine(plain.position());
            corners_.push_back({vertex, pf::Vec2(u, v)});
            return;
        }
        tokens_.reset(nextLine());
        const int gVertex = integer();
        const float gu = number();
        const float gv = number();
        corners_.push_back({gVertex, pf::Vec2(gu, gv)});
    }

    /// Reads one surface block; its kept triangles (none, one or a quad's two) are returned in order.
    int readSurface(std::array<AC3DSurface, 2>& triangles) {
        const std::uint32_t flags = readSurfaceFlags();
        const auto [material, count] = readMaterialAndRefs();
        corners_.clear();
        for (int i = 0; i < count; ++i) readCorner();

        AC3DSurface surface;
        surface.type = static_cast<int>(flags & 0xFu);
        surface.shaded = (flags & 0x10) != 0;
        surface.twoSided = (flags & 0x20) != 0;
        surface.material = material;
        if (surface.type != AC3DSurface::POLYGON || (count != 3 && count != 4)) return 0;
        // Into the left-handed frame: the first two corners of each triangle swap places.
        triangles[0] = triangle(surface, 1, 0, 2);
        if (count == 3) return 1;
        triangles[1] = triangle(surface, 2, 0, 3);
        return 2;
    }

    AC3DSurface triangle(AC3DSurface surface, int a, int b, int c) const {
        const int corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            surface.surfVerts[i] = corners_[corners[i]].vertex;
            surface.textCoords[i] = corners_[corners[i]].uv;
        }
        return surface;
    }

    /// Right-handed AC3D frame -> left-handed scene frame (the triangles were turned as they were read).
    static void convertLeftHanded(AC3DObject& object) {
        object.location.z = -object.location.z;
        for (int i = 6; i < 9; ++i) object.rotation[i] = -object.rotation[i];
    }

    struct Corner {
        int vertex;
        pf::Vec2 uv;
    };

    std::string_view text_;
    LineCursor cursor_;
    const std::string& file_;
    const std::string& folder_;
    pf::WorkerPool* pool_;
    pf::TokenCursor tokens_;
    std::vector<Corner> corners_;
};

}  // namespace

std::unique_ptr<AC3DModel> AC3DLoader::load(const std::string& modelFilename) {
    lastError_.clear();
    const auto file = pf::MappedFile::open(modelFilename);  // logs why it cannot
    if (!file) {
        lastError_ = modelFilename + ": cannot be read";
        return nullptr;
    }
    return loadText(file->text(), modelFilename);
}

std::unique_ptr<AC3DModel> AC3DLoader::loadText(std::string_view text, const std::string& modelFilename) {
    std::size_t separator = modelFilename.rfind('/');
    if (separator == std::string::npos) separator = modelFilename.rfind('\\');
    if (separator == std::string::npos) {
        texturePath = ".";
        modelName = modelFilename.size() > 3 ? modelFilename.substr(0, modelFilename.size() - 3) : modelFilename;
    } else {
        texturePath = modelFilename.substr(0, separator);
        const std::string file = modelFilename.substr(separator + 1);
        if (!file.empty()) modelName = file.size() > 3 ? file.substr(0, file.size() - 3) : file;
    }
    lastError_.clear();
    pf::Log::debug("Load file=" + modelFilename + " texturePath=" + texturePath + " modelName=" + modelName);

    auto model = std::make_unique<AC3DModel>(texturePath);
    model->modelName = modelName;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    try {
        Parser(text, modelFilename, texturePath, &workers_).read(*model);
    } catch (const std::exception& e) {
        // The caller reports lastError() once; here it goes to the debug log only.
        lastError_ = e.what();
        pf::Log::debug("AC3DLoader:load:Exception " + lastError_);
        return nullptr;
    }
    pf::Log::debug("AC3DLoader: load: model loaded: " + modelFilename);
    return model;
}

}  // namespace rcsim
