#include "modelfiles/AC3DLoader.h"

#include "modelfiles/FileFormatException.h"
#include "modelfiles/LineCursor.h"
#include "modelfiles/TextNumbers.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <exception>
#include <utility>

namespace pf = rcsim::platform;

namespace rcsim {

namespace {

/// The blank-separated fields of one line, taken in order (runs of blanks count as one; a tab is part of a
/// field).
class Fields {
public:
    void reset(std::string_view line) { rest_ = line; }
    bool next(std::string_view& field) {
        skipBlanks();
        if (rest_.empty()) return false;
        std::size_t length = 0;
        while (length < rest_.size() && rest_[length] != ' ') ++length;
        field = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return true;
    }
    /// The rest of the line from the next field on.
    std::string_view rest() {
        skipBlanks();
        return rest_;
    }
    void consume(std::size_t length) { rest_.remove_prefix(length); }

private:
    void skipBlanks() {
        std::size_t blanks = 0;
        while (blanks < rest_.size() && rest_[blanks] == ' ') ++blanks;
        rest_.remove_prefix(blanks);
    }

    std::string_view rest_;
};

class Parser {
public:
    Parser(std::string_view text, const std::string& file, const std::string& folder)
        : cursor_(text), file_(file), folder_(folder) {}

    void read(AC3DModel& model) {
        std::string_view line;
        if (!cursor_.next(line)) return;  // empty file: no header, no world object
        model.header = readHeader(line);
        int materialIndex = 0;
        while (cursor_.next(line)) {
            tokens_.reset(line);
            const std::string_view first = token();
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
        throw FileFormatException(file_ + ":" + std::to_string(cursor_.lineNumber()) + ": " + std::string(why));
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
        if (!TextNumbers::parseFloat(text, value)) fail("not a number: " + std::string(text));
        return value;
    }

    int integer() {
        int value = 0;
        if (const std::size_t length = TextNumbers::scanInt(tokens_.rest(), value); length > 0) {
            tokens_.consume(length);
            return value;
        }
        const std::string_view text = token();
        if (!TextNumbers::parseInt(text, value)) fail("not an integer: " + std::string(text));
        return value;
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
            pf::Log::warning("AC3DLoader:load: File is not an AC3D file");
            pf::Log::warning("AC3DLoader:load: Header read: " + std::string(line));
            fail("AC3DLoader:load: File is not an AC3D file");
        }
        AC3DHeader header;
        header.filetype = std::string(line.substr(0, 4));
        if (!TextNumbers::parseHex(line.substr(4), header.version)) header.version = 1;
        pf::Log::debug("Found AC3D file of format version " + std::to_string(header.version));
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
                    fail("kids nested deeper than " + std::to_string(AC3DLoader::kMaxKidsDepth) + " levels");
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
            const int count = integer();
            for (int i = 0; i < count; ++i) {
                tokens_.reset(nextLine());
                const float x = number();
                const float y = number();
                const float z = number();
                object.verts.emplace_back(x * AC3DLoader::scale, y * AC3DLoader::scale, z * AC3DLoader::scale);
            }
        } else if (key == "numsurf") {
            const int count = integer();
            for (int i = 0; i < count; ++i) readSurface(object);
        }
    }

    void readSurface(AC3DObject& object) {
        tokens_.reset(nextLine());
        token();  // "SURF"
        const std::string_view flagsText = token();
        int flags = 0;
        if (flagsText.size() < 3 || !TextNumbers::parseHex(flagsText.substr(2), flags)) {
            fail("bad surface flags: " + std::string(flagsText));
        }
        tokens_.reset(nextLine());
        int material = -1;
        if (token() == "mat") {
            material = integer();
            tokens_.reset(nextLine());
            token();  // "refs"
        }
        const int count = integer();
        corners_.clear();
        for (int i = 0; i < count; ++i) {
            tokens_.reset(nextLine());
            const int vertex = integer();
            const float u = number();
            const float v = number();
            corners_.push_back({vertex, pf::Vec2(u, v)});
        }

        AC3DSurface surface;
        surface.type = flags & 0xF;
        surface.shaded = (flags & 0x10) != 0;
        surface.twoSided = (flags & 0x20) != 0;
        surface.material = material;
        if (surface.type != AC3DSurface::POLYGON || (count != 3 && count != 4)) return;
        addTriangle(object, surface, 0, 1, 2);
        if (count == 4) addTriangle(object, surface, 0, 2, 3);
    }

    void addTriangle(AC3DObject& object, AC3DSurface surface, int a, int b, int c) const {
        const int corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            surface.surfVerts[i] = corners_[corners[i]].vertex;
            surface.textCoords[i] = corners_[corners[i]].uv;
        }
        object.addSurface(surface);
    }

    /// Right-handed AC3D frame -> left-handed scene frame.
    static void convertLeftHanded(AC3DObject& object) {
        object.location.z = -object.location.z;
        for (int i = 6; i < 9; ++i) object.rotation[i] = -object.rotation[i];
        for (AC3DSurface& surface : object.surfaces) {
            std::swap(surface.surfVerts[0], surface.surfVerts[1]);
            std::swap(surface.textCoords[0], surface.textCoords[1]);
        }
    }

    struct Corner {
        int vertex;
        pf::Vec2 uv;
    };

    LineCursor cursor_;
    const std::string& file_;
    const std::string& folder_;
    Fields tokens_;
    std::vector<Corner> corners_;
};

}  // namespace

std::unique_ptr<AC3DModel> AC3DLoader::load(const std::string& modelFilename) {
    const auto bytes = pf::FileIO::readBytes(modelFilename);
    if (!bytes) {
        pf::Log::warning("AC3DLoader:load: cannot read " + modelFilename);
        return nullptr;
    }
    return loadText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), modelFilename);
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
    pf::Log::debug("Load file=" + modelFilename + " texturePath=" + texturePath + " modelName=" + modelName);

    auto model = std::make_unique<AC3DModel>(texturePath);
    model->modelName = modelName;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    try {
        Parser(text, modelFilename, texturePath).read(*model);
    } catch (const std::exception& e) {
        pf::Log::warning(std::string("AC3DLoader:load:Exception ") + e.what());
        return nullptr;
    }
    pf::Log::debug("AC3DLoader: load: model loaded: " + modelFilename);
    return model;
}

}  // namespace rcsim
