#include "modelfiles/MyObjLoader.h"

#include "modelfiles/BuildGuard.h"
#include "modelfiles/MyTextureLoader.h"
#include "modelfiles/OBJFace.h"
#include "modelfiles/PivotRigging.h"

#include "platform/io/FileIO.h"
#include "platform/io/LineCursor.h"
#include "platform/io/Log.h"
#include "platform/io/MappedFile.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace rcsim {

namespace {

using pf::LineCursor;
using pf::TextNumbers;

/// The bytes of a file as text, without a UTF-8 byte-order mark.
std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

/// One line of an OBJ or MTL file: trimmed, each pair of blanks read as one blank, split at blanks with
/// empty tokens kept (a run of k blanks leaves ceil(k / 2) - 1 empty tokens).
class TokenLine {
public:
    void split(std::string_view raw) {
        text_ = pf::TextTokens::trim(raw);
        tokens_.clear();
        std::size_t start = 0;
        std::size_t i = 0;
        while (i < text_.size()) {
            if (text_[i] != ' ') {
                ++i;
                continue;
            }
            tokens_.push_back(text_.substr(start, i - start));
            std::size_t run = 0;
            while (i + run < text_.size() && text_[i + run] == ' ') ++run;
            for (std::size_t e = 1; e < (run + 1) / 2; ++e) tokens_.emplace_back();
            i += run;
            start = i;
        }
        tokens_.push_back(text_.substr(start));
    }

    std::size_t size() const { return tokens_.size(); }
    std::string_view operator[](std::size_t i) const { return tokens_[i]; }

    /// Everything after the first blank, each pair of blanks read as one (the whole line without a blank).
    std::string data() const {
        const std::size_t space = text_.find(' ');
        if (space == std::string_view::npos) return std::string(text_);
        std::string result;
        const std::string_view rest = text_.substr(space + 1);
        for (std::size_t i = 0; i < rest.size(); ++i) {
            result.push_back(rest[i]);
            if (rest[i] == ' ' && i + 1 < rest.size() && rest[i + 1] == ' ') ++i;
        }
        return result;
    }

private:
    std::string_view text_;
    std::vector<std::string_view> tokens_;
};

/// Reports errors with the file and line being read.
class Place {
public:
    explicit Place(const std::filesystem::path& file) : file_(file.string()) {}
    void setLine(int line) { line_ = line; }
    [[noreturn]] void fail(std::string_view why) const {
        throw std::runtime_error(file_ + ":" + TextNumbers::format(line_) + ": " + std::string(why));
    }
    float number(std::string_view text) const {
        const std::optional<float> value = TextNumbers::parseFloat(text, pf::Trim::WhiteSpace);
        if (!value) fail("not a number: '" + std::string(text) + "'");
        return *value;
    }
    int integer(std::string_view text) const {
        const std::optional<int> value = TextNumbers::parseInt(text, pf::Trim::WhiteSpace);
        if (!value) fail("not an integer: '" + std::string(text) + "'");
        return *value;
    }

private:
    std::string file_;
    int line_ = 0;
};

/// Names in order of first use, with their positions.
class NameTable {
public:
    std::uint32_t add(std::string name) {
        const auto [it, added] = index_.try_emplace(std::move(name), static_cast<std::uint32_t>(names_.size()));
        if (added) names_.push_back(it->first);
        return it->second;
    }
    std::size_t size() const { return names_.size(); }
    const std::string& operator[](std::size_t i) const { return names_[i]; }

private:
    std::unordered_map<std::string, std::uint32_t> index_;
    std::vector<std::string> names_;
};

/// Distinct face corners (position, normal and texture index) of the whole file, in order of first use.
/// Most positions are used with one or a few normal and texture pairs, so a position's corners are chained
/// from it; those beyond its first kChained go to a hash table instead, so no look-up walks far whatever
/// the file holds.
class CornerTable {
public:
    struct Key {
        std::uint32_t v;
        std::int32_t n;
        std::int32_t t;
        bool operator==(const Key&) const = default;
    };

    /// The corner's index; added is true for a key seen for the first time.
    std::uint32_t findOrAdd(const Key& key, bool& added) {
        if (key.v >= firstAt_.size()) firstAt_.resize(std::max<std::size_t>(key.v + 1, 2 * firstAt_.size()), kNone);
        std::size_t chained = 0;
        for (std::uint32_t c = firstAt_[key.v]; c != kNone; c = nextAt_[c], ++chained) {
            if (keys_[c] == key) {
                added = false;
                return c;
            }
        }
        added = true;
        if (chained == kChained) return findOrAddSpilled(key, added);
        const std::uint32_t c = push(key);
        nextAt_[c] = firstAt_[key.v];
        firstAt_[key.v] = c;
        return c;
    }
    std::size_t size() const { return keys_.size(); }
    const Key& key(std::uint32_t index) const { return keys_[index]; }

private:
    static constexpr std::uint32_t kNone = 0xffffffffu;
    static constexpr std::size_t kChained = 8;
    static constexpr std::size_t kInitialSlots = 1024;

    std::uint32_t push(const Key& key) {
        keys_.push_back(key);
        nextAt_.push_back(kNone);
        return static_cast<std::uint32_t>(keys_.size() - 1);
    }

    /// Open addressing over the spilled corners only.
    std::uint32_t findOrAddSpilled(const Key& key, bool& added) {
        if ((spilled_ + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == kNone) {
                ++spilled_;
                slots_[slot] = push(key);
                added = true;
                return slots_[slot];
            }
            if (keys_[slots_[slot]] == key) {
                added = false;
                return slots_[slot];
            }
        }
    }

    static std::size_t hash(const Key& key) {
        std::uint64_t h = key.v * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint32_t>(key.n) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= static_cast<std::uint32_t>(key.t) * 0x165667B19E3779F9ull + (h >> 32);
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    void grow() {
        std::vector<std::uint32_t> bigger(std::max(kInitialSlots, slots_.size() * 2), kNone);
        const std::size_t mask = bigger.size() - 1;
        for (const std::uint32_t c : slots_) {
            if (c == kNone) continue;
            std::size_t slot = hash(keys_[c]) & mask;
            while (bigger[slot] != kNone) slot = (slot + 1) & mask;
            bigger[slot] = c;
        }
        slots_ = std::move(bigger);
    }

    std::vector<Key> keys_;
    std::vector<std::uint32_t> nextAt_;   ///< per corner, the next older chained corner at its position
    std::vector<std::uint32_t> firstAt_;  ///< per position, its newest chained corner
    std::vector<std::uint32_t> slots_;    ///< spilled corners by hash, kNone where free
    std::size_t spilled_ = 0;
};

/// Index read from the file minus one, clamped into int (only the ends of the range can meet).
std::int32_t zeroBased(int index) {
    const std::int64_t value = static_cast<std::int64_t>(index) - 1;
    return static_cast<std::int32_t>(std::max<std::int64_t>(value, std::numeric_limits<std::int32_t>::min()));
}

pf::Color parseColor(const TokenLine& tokens, float factor, const Place& place) {
    if (tokens.size() < 4) place.fail("colour needs three numbers");
    return {place.number(tokens[1]) * factor, place.number(tokens[2]) * factor, place.number(tokens[3]) * factor, 1.0f};
}

/// The plain form of the lines that make up most files ("v 0.5 -1 2", "vt 0.25 1", "f 1/1 2/2 3/3"), read
/// in place: the keyword and one blank, then fields each followed by one blank or the line's end, numbers
/// that TextNumbers scans. Any other line is left to the token path, which reads a plain line to the same
/// values, so both give the same results and errors.
class PlainLine {
public:
    PlainLine(const char* p, const char* end) : p_(p), end_(end) {}

    /// Steps over the keyword and its blank; false (staying) when the line does not start so.
    bool keyword(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) <= word.size() || std::string_view(p_, word.size()) != word ||
            p_[word.size()] != ' ') {
            return false;
        }
        p_ += word.size() + 1;
        return true;
    }
    /// "x y" or "x y z" and anything after a blank, z negated; false for anything else.
    bool vector(pf::Vec3& out) {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        if (!number(x) || !nextField() || !number(y)) return false;
        if (atEnd()) {
            out = {x, y, 0.0f};
            return true;
        }
        if (!nextField() || !number(z)) return false;
        out = {x, y, -z};
        return true;
    }
    /// v, v/t, v/t/n or v//n (0 for a part not given); false for anything else.
    bool corner(int& v, int& t, int& n) {
        t = 0;
        n = 0;
        if (!integer(v)) return false;
        if (!slash()) return fieldEnds();
        if (slash()) return integer(n) && fieldEnds();
        if (!integer(t)) return false;
        if (!slash()) return fieldEnds();
        return integer(n) && fieldEnds();
    }
    /// True at the end of the line.
    bool atEnd() const { return p_ == end_ || *p_ == '\n' || *p_ == '\r'; }
    /// Steps over the blank after a field when another field follows it; false (staying) otherwise.
    bool nextField() {
        if (atEnd() || *p_ != ' ') return false;
        ++p_;
        if (!atEnd()) return true;
        --p_;
        return false;
    }
    const char* position() const { return p_; }

private:
    bool number(float& out) {
        const char* const stop = p_ < end_ ? TextNumbers::scanFloat(p_, end_, out) : nullptr;
        return advance(stop) && fieldEnds();
    }
    bool integer(int& out) { return advance(p_ < end_ ? TextNumbers::scanInt(p_, end_, out) : nullptr); }
    bool advance(const char* stop) {
        if (stop == nullptr) return false;
        p_ = stop;
        return true;
    }
    bool fieldEnds() const { return atEnd() || *p_ == ' '; }
    bool slash() {
        if (p_ == end_ || *p_ != '/') return false;
        ++p_;
        return true;
    }

    const char* p_;
    const char* end_;
};

/// One read of an OBJ file, from its lines to the node tree.
class ObjReader {
public:
    ObjReader(const std::filesystem::path& path, pf::ShaderRegistry& shaders)
        : path_(path), place_(path), shaders_(shaders) {
        folder_ = path.parent_path();
        if (folder_.empty()) folder_ = ".";
        meshName_ = path.stem().string();
        currentObject_ = objects_.add("default");
    }

    void read() {
        const auto file = pf::MappedFile::open(path_);
        if (!file) place_.fail("cannot read the OBJ file");
        LineCursor lines(file->text());
        std::string_view line;
        while (lines.lineStart() < lines.textEnd()) {
            if (const char* const stop = readPlainLine(lines.lineStart(), lines.textEnd())) {
                lines.skipLine(stop);
                continue;
            }
            lines.next(line);
            if (line.empty() || line.front() == '#') continue;
            place_.setLine(lines.lineNumber());
            tokens_.split(line);
            readLine();
        }
        if (listedObjects_.empty()) list(objects_.add("default"));
    }

    pf::Node& build(pf::Engine& engine) {
        pf::Node& root = engine.createNode(meshName_);
        BuildGuard guard(engine, root);
        const std::vector<FaceRun> runs = runsByObjectAndMaterial();
        std::vector<LocalCorner> local(corners_.size());
        for (const std::uint32_t object : listedObjects_) buildObject(engine, root, object, runs, local);
        guard.release();
        return root;
    }

private:
    static constexpr std::uint8_t kNormalFound = 1;
    static constexpr std::uint8_t kUvFound = 2;

    /// Faces in a row with the same object and material.
    struct FaceRun {
        std::uint32_t first;  ///< position in faces_
        std::uint32_t count;
        std::uint32_t materialName;
        std::uint32_t meshName;
    };

    /// A corner's vertex in the object being built.
    struct LocalCorner {
        std::uint32_t object = 0xffffffffu;  ///< the object it was last given a vertex in
        std::uint32_t index = 0;
    };

    /// Reads a plain v, vn, vt or f line in place: where the reading stopped, or null to leave the line to
    /// the token path (nothing is stored then).
    const char* readPlainLine(const char* p, const char* end) {
        PlainLine plain(p, end);
        pf::Vec3 vector;
        if (plain.keyword("v")) {
            if (!plain.vector(vector)) return nullptr;
            positions_.push_back(vector);
        } else if (plain.keyword("vt")) {
            if (!plain.vector(vector)) return nullptr;
            uvs_.emplace_back(vector.x, vector.y);
        } else if (plain.keyword("vn")) {
            if (!plain.vector(vector)) return nullptr;
            normals_.push_back(vector);
        } else if (plain.keyword("f")) {
            if (!readPlainFace(plain)) return nullptr;
        } else {
            return nullptr;
        }
        return plain.position();
    }

    /// Up to four plain corners, all inside the positions read so far; false (nothing stored) otherwise.
    bool readPlainFace(PlainLine& plain) {
        CornerTable::Key keys[4];
        std::size_t count = 0;
        do {
            int v = 0;
            int t = 0;
            int n = 0;
            if (count == 4 || !plain.corner(v, t, n) || v < 1 || static_cast<std::size_t>(v) > positions_.size())
                return false;
            keys[count++] = {static_cast<std::uint32_t>(v - 1), zeroBased(n), zeroBased(t)};
        } while (plain.nextField());
        if (!plain.atEnd()) return false;
        std::uint32_t c[4] = {};
        for (std::size_t i = 0; i < count; ++i) c[i] = corner(keys[i]);
        addFace(c, count);
        return true;
    }

    void readLine() {
        const std::string_view keyword = tokens_[0];
        if (keyword == "v") {
            positions_.push_back(readVector());
        } else if (keyword == "vn") {
            normals_.push_back(readVector());
        } else if (keyword == "vt") {
            const pf::Vec3 uv = readVector();
            uvs_.emplace_back(uv.x, uv.y);
        } else if (keyword == "f") {
            readFace();
        } else if (keyword == "usemtl") {
            currentMaterial_ = static_cast<std::int64_t>(materials_.add(tokens_.data()));
        } else if (keyword == "g" || keyword == "o") {
            currentObject_ = objects_.add(tokens_.data());
            list(currentObject_);
        } else if (keyword == "mtllib") {
            const auto file = MyObjLoader::OBJGetFilePath(tokens_.data(), folder_, meshName_, folder_);
            if (file) {
                library_ = MyObjLoader::LoadMTLFile(*file, folder_, shaders_);
                libraryRead_ = true;
            }
        }
    }

    void list(std::uint32_t object) {
        if (listed_.size() <= object) listed_.resize(object + 1, false);
        if (listed_[object]) return;
        listed_[object] = true;
        listedObjects_.push_back(object);
    }

    /// x and y from tokens 1 and 2, z from token 3 (negated into the left-handed frame) when present.
    pf::Vec3 readVector() const {
        if (tokens_.size() < 3) place_.fail("needs at least two numbers");
        const float x = place_.number(tokens_[1]);
        const float y = place_.number(tokens_[2]);
        const float z = tokens_.size() >= 4 ? -place_.number(tokens_[3]) : 0.0f;
        return {x, y, z};
    }

    std::uint32_t readCorner(std::string_view text) {
        // Up to the first three '/' (a fourth part is never read), and whether "//" occurs anywhere.
        std::size_t slash[3] = {};
        std::size_t slashes = 0;
        bool doubleSlash = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '/') continue;
            if (i > 0 && text[i - 1] == '/') doubleSlash = true;
            if (slashes < 3) slash[slashes] = i;
            ++slashes;
        }
        const auto part = [&](std::size_t i) {
            if (i > slashes) place_.fail("corner without its part: '" + std::string(text) + "'");
            const std::size_t start = i == 0 ? 0 : slash[i - 1] + 1;
            const std::size_t end = i < slashes && i < 3 ? slash[i] : text.size();
            return text.substr(start, end - start);
        };
        std::string_view position = text;
        int normal = 0;  // 0 = none, before the shift to zero-based
        int uv = 0;
        if (doubleSlash) {
            position = part(0);
            normal = place_.integer(part(2));
        } else if (slashes == 2) {
            position = part(0);
            uv = place_.integer(part(1));
            normal = place_.integer(part(2));
        } else if (slashes > 0) {
            position = part(0);
            uv = place_.integer(part(1));
        }
        const int v = place_.integer(position);
        if (v < 1 || static_cast<std::size_t>(v) > positions_.size()) {
            place_.fail("corner " + TextNumbers::format(v) + " outside the " + TextNumbers::format(positions_.size()) +
                        " positions read");
        }
        return corner({static_cast<std::uint32_t>(v - 1), zeroBased(normal), zeroBased(uv)});
    }

    /// The corner of a key whose position exists; a new corner takes the normal and texture coordinate its
    /// indices name among those read so far (none when they name none yet).
    std::uint32_t corner(const CornerTable::Key& key) {
        bool added = false;
        const std::uint32_t index = corners_.findOrAdd(key, added);
        if (added) {
            const bool hasNormal = key.n >= 0 && static_cast<std::size_t>(key.n) < normals_.size();
            const bool hasUv = key.t >= 0 && static_cast<std::size_t>(key.t) < uvs_.size();
            cornerFound_.push_back(static_cast<std::uint8_t>((hasNormal ? kNormalFound : 0) | (hasUv ? kUvFound : 0)));
            anyNormal_ = anyNormal_ || hasNormal;
        }
        return index;
    }

    void readFace() {
        const std::size_t count = tokens_.size() - 1;
        std::uint32_t c[4] = {};
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t index = readCorner(tokens_[i + 1]);
            if (i < 4) c[i] = index;
        }
        addFace(c, count);
    }

    /// A triangle or a quad (of count corners) with its winding reversed; other polygons are dropped.
    void addFace(const std::uint32_t (&c)[4], std::size_t count) {
        if (count != 3 && count != 4) return;
        if (currentMaterial_ < 0) currentMaterial_ = static_cast<std::int64_t>(materials_.add(""));
        const auto material = static_cast<std::uint32_t>(currentMaterial_);
        faces_.push_back({material, currentObject_, {c[0], c[2], c[1]}});
        if (count == 4) faces_.push_back({material, currentObject_, {c[2], c[0], c[3]}});
    }

    /// The runs of faces grouped by object, then by material (in list order), each group in file order.
    std::vector<FaceRun> runsByObjectAndMaterial() {
        std::vector<FaceRun> runs;
        for (std::uint32_t f = 0; f < faces_.size(); ++f) {
            const OBJFace& face = faces_[f];
            if (runs.empty() || runs.back().materialName != face.materialName ||
                runs.back().meshName != face.meshName) {
                runs.push_back({f, 0, face.materialName, face.meshName});
            }
            ++runs.back().count;
        }
        std::vector<std::uint32_t> byMaterial(runs.size());
        countingSort(
            byMaterial, materials_.size(), [&](std::uint32_t r) { return runs[r].materialName; }, nullptr);
        std::vector<std::uint32_t> order(runs.size());
        objectStart_.assign(objects_.size() + 1, 0);
        countingSort(
            order, objects_.size(), [&](std::uint32_t r) { return runs[byMaterial[r]].meshName; }, &objectStart_);
        std::vector<FaceRun> sorted;
        sorted.reserve(runs.size());
        for (const std::uint32_t r : order) sorted.push_back(runs[byMaterial[r]]);
        return sorted;
    }

    /// Stable counting sort of 0..n-1 by key into out; starts (when given) gets each key's first position.
    template <class KeyOf>
    void countingSort(std::vector<std::uint32_t>& out, std::size_t keys, KeyOf keyOf,
                      std::vector<std::uint32_t>* starts) const {
        std::vector<std::uint32_t> start(keys + 1, 0);
        for (std::uint32_t f = 0; f < out.size(); ++f) ++start[keyOf(f) + 1];
        for (std::size_t k = 0; k < keys; ++k) start[k + 1] += start[k];
        if (starts != nullptr) *starts = start;
        for (std::uint32_t f = 0; f < out.size(); ++f) out[start[keyOf(f)]++] = f;
    }

    void buildObject(pf::Engine& engine, pf::Node& root, std::uint32_t object, const std::vector<FaceRun>& runs,
                     std::vector<LocalCorner>& local) const {
        const std::string& name = objects_[object];
        pf::Node& node = engine.createNode(name, &root);
        auto& filter = node.addComponent<pf::MeshFilter>();
        auto& renderer = node.addComponent<pf::MeshRenderer>();

        const std::uint32_t firstRun = objectStart_[object];
        const std::uint32_t endRun = objectStart_[object + 1];
        std::size_t faces = 0;
        for (std::uint32_t r = firstRun; r < endRun; ++r) faces += runs[r].count;
        const std::size_t vertices = std::min(corners_.size(), 3 * faces);
        std::vector<pf::Vec3> positions;
        std::vector<pf::Vec3> normals;
        std::vector<pf::Vec2> uvs;
        positions.reserve(vertices);
        if (anyNormal_) normals.reserve(vertices);
        uvs.reserve(vertices);
        std::vector<std::vector<std::uint32_t>> subMeshes;
        std::vector<std::uint32_t> subMaterials;
        for (std::uint32_t r = firstRun; r < endRun; ++r) {
            if (subMaterials.empty() || subMaterials.back() != runs[r].materialName) {
                subMaterials.push_back(runs[r].materialName);
                std::size_t groupFaces = 0;
                for (std::uint32_t g = r; g < endRun && runs[g].materialName == runs[r].materialName; ++g)
                    groupFaces += runs[g].count;
                subMeshes.emplace_back().reserve(3 * groupFaces);
            }
            std::vector<std::uint32_t>& indices = subMeshes.back();
            const std::uint32_t endFace = runs[r].first + runs[r].count;
            for (std::uint32_t f = runs[r].first; f < endFace; ++f) {
                for (const std::uint32_t corner : faces_[f].indexes) {
                    LocalCorner& slot = local[corner];
                    if (slot.object != object) {
                        slot = {object, static_cast<std::uint32_t>(positions.size())};
                        addVertex(corner, positions, normals, uvs);
                    }
                    indices.push_back(slot.index);
                }
            }
        }

        pf::Mesh& mesh = *filter.mesh();
        mesh.setName(name);
        mesh.setVertices(std::move(positions));
        mesh.setNormals(std::move(normals));
        mesh.setUv(std::move(uvs));
        mesh.setSubMeshCount(static_cast<int>(subMeshes.size()));
        for (std::size_t s = 0; s < subMeshes.size(); ++s)
            mesh.setTriangles(std::move(subMeshes[s]), static_cast<int>(s));
        if (!anyNormal_) mesh.recalculateNormals();
        mesh.recalculateBounds();

        std::vector<std::shared_ptr<pf::Material>> slots;
        for (const std::uint32_t material : subMaterials) slots.push_back(materialFor(materials_[material]));
        renderer.setSharedMaterials(std::move(slots));
    }

    void addVertex(std::uint32_t corner, std::vector<pf::Vec3>& positions, std::vector<pf::Vec3>& normals,
                   std::vector<pf::Vec2>& uvs) const {
        const CornerTable::Key& key = corners_.key(corner);
        const std::uint8_t found = cornerFound_[corner];
        positions.push_back(positions_[key.v]);
        if (anyNormal_)
            normals.push_back((found & kNormalFound) != 0 ? normals_[static_cast<std::size_t>(key.n)] : pf::Vec3());
        uvs.push_back((found & kUvFound) != 0 ? uvs_[static_cast<std::size_t>(key.t)] : pf::Vec2());
    }

    std::shared_ptr<pf::Material> materialFor(const std::string& name) const {
        if (libraryRead_) {
            for (const auto& material : library_) {
                if (material->name() == name) return material;
            }
        }
        return std::make_shared<pf::Material>(shaders_.findOrDefault(MyObjLoader::kShaderName), name);
    }

    std::filesystem::path path_;
    std::filesystem::path folder_;
    std::string meshName_;
    Place place_;
    pf::ShaderRegistry& shaders_;
    TokenLine tokens_;

    std::vector<pf::Vec3> positions_;
    std::vector<pf::Vec3> normals_;
    std::vector<pf::Vec2> uvs_;
    CornerTable corners_;
    std::vector<std::uint8_t> cornerFound_;  ///< per corner, kNormalFound and kUvFound
    bool anyNormal_ = false;

    NameTable materials_;
    NameTable objects_;  ///< every object name seen, "default" first; listedObjects_ are those built
    std::vector<std::uint32_t> listedObjects_;
    std::vector<bool> listed_;
    std::int64_t currentMaterial_ = -1;  ///< none before the first usemtl
    std::uint32_t currentObject_ = 0;
    std::vector<OBJFace> faces_;
    std::vector<std::uint32_t> objectStart_;  ///< first position of each object in the sorted run order

    std::vector<std::shared_ptr<pf::Material>> library_;
    bool libraryRead_ = false;
};

void makeTransparent(pf::Material& material, float alpha) {
    pf::Color colour = material.getColor("_Color");
    colour.a = alpha;
    material.setColor("_Color", colour);
    material.setFloat("_Mode", 3.0f);
    material.setInt("_SrcBlend", 5);
    material.setInt("_DstBlend", 10);
    material.setInt("_ZWrite", 0);
    material.disableKeyword("_ALPHATEST_ON");
    material.enableKeyword("_ALPHABLEND_ON");
    material.disableKeyword("_ALPHAPREMULTIPLY_ON");
    material.setRenderQueue(pf::renderqueue::kTransparent);
}

}  // namespace

pf::Node& MyObjLoader::LoadObjFile1(pf::Engine& engine, const std::filesystem::path& path) {
    auto* world = engine.module<pf::RenderWorld>();
    if (world == nullptr) throw std::runtime_error(path.string() + ": the OBJ reader needs the engine's RenderWorld");
    ObjReader reader(path, world->shaders());
    reader.read();
    return reader.build(engine);
}

pf::Node& MyObjLoader::organizeModel(pf::Node& root) {
    PivotRigging rigging("MyOBJLoader");
    rigging.cleanupNames(root);
    rigging.rig(root);
    ht = std::move(rigging.ht);
    return root;
}

std::optional<std::filesystem::path> MyObjLoader::OBJGetFilePath(std::string_view name,
                                                                 const std::filesystem::path& base,
                                                                 std::string_view fileName,
                                                                 const std::filesystem::path& modelFolder) {
    const auto beside = pf::joinChecked(base, name);
    if (!beside) return std::nullopt;
    if (pf::FileIO::isFile(*beside)) return beside;
    if (const auto inModel = pf::joinChecked(modelFolder, name); inModel && pf::FileIO::isFile(*inModel))
        return inModel;
    const std::string textures = std::string(fileName) + "_Textures";
    if (const auto inTextures = pf::joinChecked(base, {textures, name});
        inTextures && pf::FileIO::isFile(*inTextures)) {
        return inTextures;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<pf::Material>> MyObjLoader::LoadMTLFile(const std::filesystem::path& file,
                                                                    const std::filesystem::path& modelFolder,
                                                                    pf::ShaderRegistry& shaders) {
    std::vector<std::shared_ptr<pf::Material>> result;
    const auto bytes = pf::FileIO::readBytes(file);
    if (!bytes) {
        pf::Log::warning("MyObjLoader: material library " + file.string() +
                         " cannot be read; its model gets default materials");
        return result;
    }
    std::filesystem::path base = file.parent_path();
    if (base.empty()) base = ".";
    const std::string libraryName = file.stem().string();
    const auto shader = shaders.findOrDefault(kShaderName);

    Place place(file);
    TokenLine tokens;
    std::shared_ptr<pf::Material> open;
    const auto current = [&]() -> pf::Material& {
        if (open == nullptr) place.fail("material property before the first newmtl");
        return *open;
    };
    // Sets the texture property when the named file is found; false when it is not.
    const auto texture = [&](std::string_view property) {
        const auto found = OBJGetFilePath(tokens.data(), base, libraryName, modelFolder);
        if (!found) return false;
        pf::Material& material = current();
        material.setTexture(property, MyTextureLoader::LoadTexture(*found));
        return true;
    };

    LineCursor lines(textOf(*bytes));
    std::string_view line;
    while (lines.next(line)) {
        place.setLine(lines.lineNumber());
        tokens.split(line);
        const std::string_view keyword = tokens[0];
        if (keyword == "newmtl") {
            if (open != nullptr) result.push_back(std::move(open));
            open = std::make_shared<pf::Material>(shader, tokens.data());
        } else if (keyword == "Kd") {
            current().setColor("_Color", parseColor(tokens, 1.0f, place));
        } else if (keyword == "Ks") {
            current().setColor("_SpecColor", parseColor(tokens, 1.0f, place));
        } else if (keyword == "Ka") {
            current().setColor("_EmissionColor", parseColor(tokens, 0.05f, place));
            current().enableKeyword("_EMISSION");
        } else if (keyword == "map_Kd") {
            texture("_MainTex");
        } else if (keyword == "map_Bump") {
            if (texture("_BumpMap")) current().enableKeyword("_NORMALMAP");
        } else if (keyword == "d") {
            if (tokens.size() < 2) place.fail("d needs a number");
            const float alpha = place.number(tokens[1]);
            if (alpha < 1.0f) makeTransparent(current(), alpha);
        } else if (keyword == "Ns") {
            if (tokens.size() < 2) place.fail("Ns needs a number");
            current().setFloat("_Glossiness", place.number(tokens[1]) / 1000.0f);
        }
    }
    if (open != nullptr) result.push_back(std::move(open));
    return result;
}

}  // namespace rcsim
