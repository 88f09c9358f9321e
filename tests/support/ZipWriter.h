#pragma once
// Writes small zip archives for tests with libzip, including hostile ones
// (names that climb out, symlink entries) that ordinary tools refuse to make.

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim::test {

struct ZipItem {
    enum class Kind { File, Folder, Symlink };
    std::string name;
    std::string content;  ///< file bytes, or the link target of a symlink
    Kind kind = Kind::File;
    bool stored = false;  ///< no compression, so the bytes appear as they are in the archive
};

inline void writeZip(const std::filesystem::path& file, const std::vector<ZipItem>& items) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("cannot create test zip " + file.string());
    for (const ZipItem& item : items) {
        zip_int64_t index = -1;
        if (item.kind == ZipItem::Kind::Folder) {
            index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The buffer is read at zip_close; the items outlive it.
            zip_source_t* source = zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
            index = source ? zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0 && source) zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add test zip entry " + item.name);
        }
        const auto mode = static_cast<zip_uint32_t>(item.kind == ZipItem::Kind::Symlink  ? S_IFLNK | 0777
                                                    : item.kind == ZipItem::Kind::Folder ? S_IFDIR | 0755
                                                                                         : S_IFREG | 0644);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
        if (item.stored) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write test zip " + file.string());
    }
}

}  // namespace rcsim::test
