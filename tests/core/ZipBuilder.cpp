/*
 * Collects zip entries in memory and turns them into an archive on demand. The entry methods
 * append to one list and return the builder, so calls can be chained; bytes() goes through write()
 * and a scratch file that vanishes with its folder. The free functions supply ready-made contents.
 */
#include "core/ZipBuilder.h"

#include "platform/io/FileIO.h"
#include "platform/render/ImageCodec.h"
#include "support/TempDir.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace rcsim::test {

ZipBuilder& ZipBuilder::file(std::string name, std::string content) {
    items_.push_back({std::move(name), std::move(content), ZipItem::Kind::File});
    return *this;
}

ZipBuilder& ZipBuilder::folder(std::string name) {
    items_.push_back({std::move(name), {}, ZipItem::Kind::Folder});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(std::string name, std::string target) {
    items_.push_back({std::move(name), std::move(target), ZipItem::Kind::Symlink});
    return *this;
}

void ZipBuilder::write(const fs::path& zipFile) const {
    fs::create_directories(zipFile.parent_path());
    writeZip(zipFile, items_);
}

std::string ZipBuilder::bytes() const {
    const TempDir dir;
    const fs::path file = dir / "archive.zip";
    write(file);
    return pf::FileIO::readText(file).value();
}

std::string bundleBytes(const std::string& rootName) {
    // The root name goes into the JSON unescaped, so it must hold no quotes or backslashes.
    return ZipBuilder()
        .file("manifest.json",
              R"({"name": "Bundle", "assets": [{"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"}]})")
        .file("Prefab.prefab", R"({"name": ")" + rootName + R"("})")
        .bytes();
}

std::string pictureBytes() {
    // Four equal pixels, to match the 2 by 2 size given to the encoder.
    const std::vector<pf::Rgba8> pixels(4, pf::Rgba8{200, 100, 50, 255});
    const std::optional<std::vector<std::uint8_t>> png = pf::ImageCodec::encodePng(pixels, 2, 2);
    if (!png) throw std::runtime_error("cannot encode a test picture");
    return std::string(png->begin(), png->end());
}

}  // namespace rcsim::test
