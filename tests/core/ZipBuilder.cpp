#include "core/ZipBuilder.h"

#include "platform/io/FileIO.h"
#include "platform/render/ImageCodec.h"
#include "support/TempDir.h"

#include <zip.h>

#include <sys/stat.h>
#include <stdexcept>

namespace fs = std::filesystem;

namespace rcsim::test {

ZipBuilder& ZipBuilder::file(std::string name, std::string content) {
    entries_.push_back({Kind::File, std::move(name), std::move(content)});
    return *this;
}

ZipBuilder& ZipBuilder::folder(std::string name) {
    entries_.push_back({Kind::Folder, std::move(name), {}});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(std::string name, std::string target) {
    entries_.push_back({Kind::Symlink, std::move(name), std::move(target)});
    return *this;
}

void ZipBuilder::write(const fs::path& zipFile) const {
    fs::create_directories(zipFile.parent_path());
    int error = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("zip_open failed for " + zipFile.string());
    for (const Entry& entry : entries_) {
        zip_int64_t index = -1;
        if (entry.kind == Kind::Folder) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add zip entry " + entry.name);
        }
        if (entry.kind == Kind::Symlink) {
            const auto mode = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("zip_close failed for " + zipFile.string());
    }
}

std::string ZipBuilder::bytes() const {
    const TempDir dir;
    const fs::path file = dir / "archive.zip";
    write(file);
    return pf::FileIO::readText(file).value();
}

std::string bundleBytes(const std::string& rootName) {
    return ZipBuilder()
        .file("manifest.json",
              R"({"name": "Bundle", "assets": [{"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"}]})")
        .file("Prefab.prefab", R"({"name": ")" + rootName + R"("})")
        .bytes();
}

std::string pictureBytes() {
    const std::vector<pf::Rgba8> pixels(4, pf::Rgba8{200, 100, 50, 255});
    const std::optional<std::vector<std::uint8_t>> png = pf::ImageCodec::encodePng(pixels, 2, 2);
    if (!png) throw std::runtime_error("cannot encode a test picture");
    return std::string(png->begin(), png->end());
}

}  // namespace rcsim::test
