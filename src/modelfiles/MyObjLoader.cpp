#include "modelfiles/MyObjLoader.h"

#include "modelfiles/BuildGuard.h"
#include "modelfiles/LineCursor.h"
#include "modelfiles/MyTextureLoader.h"
#include "modelfiles/OBJFace.h"
#include "modelfiles/PivotRigging.h"
#include "modelfiles/TextNumbers.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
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

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

/// The bytes of a file as text, without a UTF-8 byte-order mark.
std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return text;
}

/// One line of an OBJ or MTL file: trimmed, each pair of blanks read as one blank, split at blanks with
/// empty tokens kept (a run of k blanks leaves ceil(k / 2) - 1 empty tokens).
class TokenLine {
public:
    void split(std::string_view raw) {
        text_ = trim(raw);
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
        throw std::runtime_error(file_ + ":" + std::to_string(line_) + ": " + std::string(why));
    }
    float number(std::string_view text) const {
        float value = 0.0f;
        if (!TextNumbers::parseFloat(text, value)) fail("not a number: '" + std::string(text) + "'");
        return value;
    }
    int integer(std::string_view text) const {
        int value = 0;
        if (!TextNumbers::parseInt(text, value)) fail("not an integer: '" + std::string(text) + "'");
        return value;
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

/// Distinct face corners (position, normal and texture index) of the whole file, by open addressing.
class CornerTable {
public:
    struct Key {
        std::uint32_t v;
        std::int32_t n;
        std::int32_t t;
        bool operator==(const Key&) const = default;
    };

    CornerTable() : slots_(kInitialSlots, 0) {}

    /// The corner's index; added is true for a key seen for the first time.
    std::uint32_t findOrAdd(const Key& key, bool& added) {
        if ((keys_.size() + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == 0) {
                keys_.push_back(key);
                slots_[slot] = static_cast<std::uint32_t>(keys_.size());
                added = true;
                return slots_[slot] - 1;
            }
            if (keys_[slots_[slot] - 1] == key) {
                added = false;
                return slots_[slot] - 1;
            }
        }
    }
    std::size_t size() const { return keys_.size(); }
    const Key& key(std::uint32_t index) const { return keys_[index]; }

private:
    static constexpr std::size_t kInitialSlots = 1024;

    static std::size_t hash(const Key& key) {
        std::uint64_t h = key.v * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint32_t>(key.n) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= static_cast<std::uint32_t>(key.t) * 0x165667B19E3779F9ull + (h >> 32);
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    void grow() {
        std::vector<std::uint32_t> bigger(slots_.size() * 2, 0);
        const std::size_t mask = bigger.size() - 1;
        for (std::uint32_t i = 0; i < keys_.size(); ++i) {
            std::size_t slot = hash(keys_[i]) & mask;
            while (bigger[slot] != 0) slot = (slot + 1) & mask;
            bigger[slot] = i + 1;
        }
        slots_ = std::move(bigger);
    }

    std::vector<Key> keys_;
    std::vector<std::uint32_t> slots_;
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
        const auto bytes = pf::FileIO::readBytes(path_);
        if (!bytes) place_.fail("cannot read the OBJ file");
        LineCursor lines(textOf(*bytes));
        std::string_view line;
        while (lines.next(line)) {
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
        const std::vector<std::uint32_t> order = facesByObjectAndMaterial();
        std::vector<std::uint32_t> stamp(cornerPositions_.size(), kNoStamp);
        std::vector<std::uint32_t> local(cornerPositions_.size(), 0);
        for (const std::uint32_t object : listedObjects_) {
            buildObject(engine, root, object, order, stamp, local);
        }
        guard.release();
        return root;
    }

private:
    static constexpr std::uint32_t kNoStamp = 0xffffffffu;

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
            place_.fail("corner " + std::to_string(v) + " outside the " + std::to_string(positions_.size()) +
                        " positions read");
        }
        const CornerTable::Key key{static_cast<std::uint32_t>(v - 1), zeroBased(normal), zeroBased(uv)};
        // Most positions are used with one normal and texture coordinate, and faces use nearby positions:
        // the last corner made at the position usually answers without a look into the big table.
        if (lastCornerAt_.size() < positions_.size()) lastCornerAt_.resize(positions_.size(), kNoCorner);
        const std::uint32_t last = lastCornerAt_[key.v];
        if (last != kNoCorner && corners_.key(last) == key) return last;
        bool added = false;
        const std::uint32_t index = corners_.findOrAdd(key, added);
        lastCornerAt_[key.v] = index;
        if (added) {
            cornerPositions_.push_back(positions_[key.v]);
            const bool hasNormal = key.n >= 0 && static_cast<std::size_t>(key.n) < normals_.size();
            cornerNormals_.push_back(hasNormal ? normals_[static_cast<std::size_t>(key.n)] : pf::Vec3());
            anyNormal_ = anyNormal_ || hasNormal;
            const bool hasUv = key.t >= 0 && static_cast<std::size_t>(key.t) < uvs_.size();
            cornerUvs_.push_back(hasUv ? uvs_[static_cast<std::size_t>(key.t)] : pf::Vec2());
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
        if (count != 3 && count != 4) return;
        if (currentMaterial_ < 0) currentMaterial_ = static_cast<std::int64_t>(materials_.add(""));
        const auto material = static_cast<std::uint32_t>(currentMaterial_);
        faces_.push_back({material, currentObject_, {c[0], c[2], c[1]}});
        if (count == 4) faces_.push_back({material, currentObject_, {c[2], c[0], c[3]}});
    }

    /// Face positions grouped by object, then by material (in list order), each group in file order.
    std::vector<std::uint32_t> facesByObjectAndMaterial() {
        std::vector<std::uint32_t> byMaterial(faces_.size());
        countingSort(
            byMaterial, materials_.size(), [&](std::uint32_t f) { return faces_[f].materialName; }, nullptr);
        std::vector<std::uint32_t> order(faces_.size());
        objectStart_.assign(objects_.size() + 1, 0);
        countingSort(
            order, objects_.size(), [&](std::uint32_t f) { return faces_[byMaterial[f]].meshName; }, &objectStart_);
        for (std::uint32_t& f : order) f = byMaterial[f];
        return order;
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

    void buildObject(pf::Engine& engine, pf::Node& root, std::uint32_t object, const std::vector<std::uint32_t>& order,
                     std::vector<std::uint32_t>& stamp, std::vector<std::uint32_t>& local) const {
        const std::string& name = objects_[object];
        pf::Node& node = engine.createNode(name, &root);
        auto& filter = node.addComponent<pf::MeshFilter>();
        auto& renderer = node.addComponent<pf::MeshRenderer>();

        std::vector<pf::Vec3> positions;
        std::vector<pf::Vec3> normals;
        std::vector<pf::Vec2> uvs;
        std::vector<std::vector<std::uint32_t>> subMeshes;
        std::vector<std::uint32_t> subMaterials;
        for (std::uint32_t i = objectStart_[object]; i < objectStart_[object + 1]; ++i) {
            const OBJFace& face = faces_[order[i]];
            if (subMaterials.empty() || subMaterials.back() != face.materialName) {
                subMaterials.push_back(face.materialName);
                subMeshes.emplace_back();
            }
            for (const std::uint32_t corner : face.indexes) {
                if (stamp[corner] != object) {
                    stamp[corner] = object;
                    local[corner] = static_cast<std::uint32_t>(positions.size());
                    positions.push_back(cornerPositions_[corner]);
                    if (anyNormal_) normals.push_back(cornerNormals_[corner]);
                    uvs.push_back(cornerUvs_[corner]);
                }
                subMeshes.back().push_back(local[corner]);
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
    static constexpr std::uint32_t kNoCorner = 0xffffffffu;
    std::vector<std::uint32_t> lastCornerAt_;  ///< per position, the last corner made with it
    std::vector<pf::Vec3> cornerPositions_;
    std::vector<pf::Vec3> cornerNormals_;
    std::vector<pf::Vec2> cornerUvs_;
    bool anyNormal_ = false;

    NameTable materials_;
    NameTable objects_;  ///< every object name seen, "default" first; listedObjects_ are those built
    std::vector<std::uint32_t> listedObjects_;
    std::vector<bool> listed_;
    std::int64_t currentMaterial_ = -1;  ///< none before the first usemtl
    std::uint32_t currentObject_ = 0;
    std::vector<OBJFace> faces_;
    std::vector<std::uint32_t> objectStart_;  ///< first position of each object in the sorted face order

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
    if (!bytes) return result;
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
