/*
 * Plans the whole archive before touching the disk, then writes it in stages. Each entry passes
 * checkEntry into a plan, the plan is tested for folder conflicts and total size, and only then is
 * the target folder made and a StagedExtraction run over the plan. Planned entries keep their
 * index, through which names and declared sizes are looked up in the reader. The byte budget set
 * by checkTotal shrinks with each file written. Cleanup runs against the order of creation: temp
 * files, folders made for entries, then the target folder if this run made it.
 */
#include "platform/io/ZipExtractor.h"

#include <algorithm>
#include <limits>
#include <set>
#include <system_error>

#include "platform/io/AtomicFileWriter.h"
#include "platform/io/ConfinedDir.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"

namespace rcsim::platform {

namespace fs = std::filesystem;

namespace {

/// One entry that passed the checks: where it goes, relative to the target, '/'-separated.
struct PlannedEntry {
    std::size_t index = 0;
    std::string relative;
    bool isFolder = false;
};

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

/// "a/./b//" -> "a/b"; the name has passed joinChecked, so it holds no "..".
std::string normalRelative(std::string_view name) {
    // One spelling per place lets findFolderConflict compare entries as plain strings; with the
    // slash kept, "a/" and "a" would count as different places.
    std::string relative = fs::path(name).lexically_normal().generic_string();
    while (relative.ends_with('/')) relative.pop_back();
    return relative;
}

/// The reason the entry is refused, or empty; fills `planned` when it is fine.
std::string checkEntry(const ZipEntry& entry, const ConfinedDir& target, const ZipExtractOptions& options,
                       PlannedEntry& planned) {
    if (entry.isSymlink) return "is a symlink";
    if (entry.isSpecial) return "is neither a file nor a folder";
    if (!entry.isFolder && entry.size > options.maxEntryBytes)
        return "declares " + std::to_string(entry.size) + " bytes, over the limit of " +
               std::to_string(options.maxEntryBytes);
    std::string_view name = entry.name;
    // A folder recognised only by its unix mode has no slash to drop.
    if (entry.isFolder && name.ends_with('/')) name.remove_suffix(1);
    std::string error;
    // Must run on the raw name: normalising "a/../b" first would give "b" and hide the "..". The
    // joined path itself is not needed here, only the verdict.
    if (!joinChecked(target.root(), name, &error)) return error;
    planned.relative = normalRelative(name);
    planned.isFolder = entry.isFolder;
    // The name says nothing about links already on disk, so the target is asked as well; writeFile
    // asks again right before it writes.
    if (!target.resolve(planned.relative)) return "leads out of the target through a symlink";
    return {};
}

/// Refuses a file entry at a place another entry needs as a folder ("a" beside "a/b").
std::string findFolderConflict(const std::vector<PlannedEntry>& plan, const ZipReader& reader) {
    // Two passes, because a file may be listed before the entry that needs its place as a folder.
    // The set holds folder entries and every parent of every entry.
    std::set<std::string> folders;
    for (const PlannedEntry& entry : plan) {
        if (entry.isFolder) folders.insert(entry.relative);
        // "a/b/c" adds "a" and "a/b"; the last part is added only for a folder entry, by the line
        // above.
        for (std::size_t slash = entry.relative.find('/'); slash != std::string::npos;
             slash = entry.relative.find('/', slash + 1))
            folders.insert(entry.relative.substr(0, slash));
    }
    for (const PlannedEntry& entry : plan)
        if (!entry.isFolder && folders.contains(entry.relative))
            return "entry " + quoted(reader.entries()[entry.index].name) +
                   " is a file where other entries need a folder";
    return {};
}

// Every refusal in extractAll leaves through here, so each is logged once and returned with the
// same text.
ZipExtractResult failure(const fs::path& zipFile, const std::string& error) {
    Log::error("zip " + zipFile.string() + " not extracted: " + error);
    return {false, {}, error};
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    // Dividing instead of multiplying tests for overflow without causing it; a of 0 is let through
    // first, as it cannot divide. A capped product means no ratio limit in effect.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) {
    // max - a cannot wrap, whereas a + b could come out small and slip under the limits that
    // checkTotal compares it with.
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

/// The reason the archive would unpack to too much, or empty; `budget` gets the bytes it may write.
std::string checkTotal(const ZipReader& reader, const std::vector<PlannedEntry>& plan, const ZipExtractOptions& options,
                       std::uint64_t& budget) {
    std::error_code ec;
    std::uint64_t archiveBytes = fs::file_size(reader.file(), ec);
    // file_size returns the largest value on an error, which would lift the ratio cap. With 0 the
    // budget falls back to ratioFreeBytes.
    if (ec) archiveBytes = 0;
    // With the default options an archive of 1,000,000 bytes may unpack to 100,000,000. One of
    // 1,000 bytes would get 100,000, so the 16 MiB allowance applies instead. The total cap then
    // bounds either result.
    const std::uint64_t ratioBytes =
        std::max(options.ratioFreeBytes, saturatingProduct(archiveBytes, options.maxRatio));
    budget = std::min(options.maxTotalBytes, ratioBytes);
    std::uint64_t declared = 0;
    for (const PlannedEntry& entry : plan)
        if (!entry.isFolder) declared = saturatingSum(declared, reader.entries()[entry.index].size);
    if (declared > options.maxTotalBytes)
        return "its entries declare " + std::to_string(declared) + " bytes in all, over the limit of " +
               std::to_string(options.maxTotalBytes);
    // budget never exceeds maxTotalBytes, so a sum that passed the check above can fail here only
    // because of the ratio.
    if (declared > budget)
        return "its entries declare " + std::to_string(declared) + " bytes in all, over " +
               std::to_string(options.maxRatio) + " times the archive's " + std::to_string(archiveBytes) + " bytes";
    return {};
}

/// The outermost folder on the way to `folder` that does not exist yet (empty when all exist).
fs::path outermostMissing(const fs::path& folder) {
    fs::path missing;
    std::error_code ec;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        // symlink_status does not follow links, so a dangling link counts as existing. A status
        // that cannot be read also ends the walk, and nothing above that point is reported as
        // missing.
        if (fs::symlink_status(at, ec).type() != fs::file_type::not_found) break;
        missing = at;
        // The parent of a root folder is the root itself; without this the loop would not end.
        if (at == at.parent_path()) break;
    }
    return missing;
}

/// Removes a folder this extraction created, with what it wrote there (temp files only, no links).
void removeCreated(const fs::path& folder) {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
    if (ec) Log::warning("cannot remove " + folder.string() + ": " + ec.message());
}

/// Writes the planned entries into temp files and renames them into place only when all are written;
/// on failure it removes what it wrote, including the folders it created.
class StagedExtraction {
public:
    StagedExtraction(const ZipReader& reader, ConfinedDir& target, std::uint64_t budget)
        : reader_(reader), target_(target), budget_(budget) {}
    // A copy would delete the same folders again in its destructor.
    StagedExtraction(const StagedExtraction&) = delete;
    StagedExtraction& operator=(const StagedExtraction&) = delete;

    ~StagedExtraction() {
        if (done_) return;
        // The temp files go first because they may lie in the folders removed next. Those are
        // taken last to first, so an inner folder goes before one that was created earlier around
        // it.
        staged_.clear();  // removes the temp files
        for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) removeCreated(*it);
    }

    std::string createFolders(std::string_view relative) {
        // Has to be asked before createFolders, since afterwards nothing is missing. For "a/b/c"
        // with "a" present it records "a/b", whose removal covers "c" too; when all exist, nothing
        // is recorded.
        if (fs::path missing = outermostMissing(target_.root() / relative); !missing.empty())
            createdFolders_.push_back(std::move(missing));
        return target_.createFolders(relative) ? std::string() : "cannot create its folder";
    }

    /// Empty, or the reason naming the entry.
    std::string writeFile(const PlannedEntry& entry, std::uint64_t maxEntryBytes) {
        const std::string named = "entry " + quoted(reader_.entries()[entry.index].name);
        const std::optional<fs::path> file = target_.resolve(entry.relative);
        if (!file) return named + " leads out of the target";
        std::optional<AtomicFileWriter> writer = AtomicFileWriter::create(*file);
        if (!writer) return named + " cannot be written to " + file->string();
        std::string error;
        // The smaller of the two limits applies to the declared size, and extractEntry holds the
        // stream to that size. Its error already names the entry. On any early return here the
        // writer is dropped without being staged.
        if (!reader_.extractEntry(entry.index, *writer, std::min(maxEntryBytes, budget_), &error)) return error;
        if (!writer->finishWriting(CommitSync::Fast)) return named + " cannot be written to " + file->string();
        // The min keeps the unsigned budget from wrapping round to a huge allowance.
        budget_ -= std::min(budget_, writer->bytesWritten());
        staged_.push_back(std::move(*writer));
        return {};
    }

    /// Renames every written file into place.
    std::string commit() {
        for (AtomicFileWriter& writer : staged_)
            if (!writer.commit(CommitSync::Fast)) return "cannot replace " + writer.target().string();
        // Set only after the last rename, so a failed one leaves the destructor's cleanup switched
        // on.
        done_ = true;
        return {};
    }

private:
    const ZipReader& reader_;
    ConfinedDir& target_;
    std::uint64_t budget_;  ///< bytes still allowed
    std::vector<AtomicFileWriter> staged_;
    std::vector<fs::path> createdFolders_;  ///< outermost first
    bool done_ = false;
};

}  // namespace

ZipExtractResult ZipExtractor::extractAll(const fs::path& zipFile, const fs::path& targetDir,
                                          const ZipExtractOptions& options) {
    const std::optional<ZipReader> reader = ZipReader::open(zipFile);
    if (!reader) return failure(zipFile, "cannot open the archive");
    ConfinedDir target(targetDir);

    std::vector<PlannedEntry> plan;
    for (std::size_t i = 0; i < reader->entries().size(); ++i) {
        const ZipEntry& entry = reader->entries()[i];
        PlannedEntry planned{i, {}, false};
        const std::string reason = checkEntry(entry, target, options, planned);
        if (!reason.empty()) return failure(zipFile, "entry " + quoted(entry.name) + " refused: " + reason);
        plan.push_back(std::move(planned));
    }
    if (const std::string conflict = findFolderConflict(plan, *reader); !conflict.empty())
        return failure(zipFile, conflict);
    std::uint64_t budget = 0;
    if (const std::string tooMuch = checkTotal(*reader, plan, options, budget); !tooMuch.empty())
        return failure(zipFile, "refused whole: " + tooMuch);

    // Taken before create_directories, because only now can folders of this run be told from those
    // that were there already.
    const fs::path createdTarget = outermostMissing(targetDir);
    std::error_code ec;
    fs::create_directories(targetDir, ec);
    if (ec) return failure(zipFile, "cannot create " + targetDir.string() + ": " + ec.message());

    std::string error;
    {
        // The inner scope ends before removeCreated(createdTarget), so the staged temp files and
        // entry folders are gone when the target folder itself is removed.
        StagedExtraction staged(*reader, target, budget);
        for (const PlannedEntry& entry : plan) {
            const std::string& name = reader->entries()[entry.index].name;
            const std::size_t slash = entry.relative.rfind('/');
            // With createEmptyFolders off a folder entry writes nothing; its folder still appears
            // when a file below it needs one. A file without '/' lies directly in the target and
            // needs no folder.
            if (entry.isFolder && options.createEmptyFolders) {
                error = staged.createFolders(entry.relative);
            } else if (!entry.isFolder && slash != std::string::npos) {
                error = staged.createFolders(std::string_view(entry.relative).substr(0, slash));
            }
            // Only the folder step needs the name put in front; errors of writeFile bring their
            // own.
            if (!error.empty()) error = "entry " + quoted(name) + ": " + error;
            if (error.empty() && !entry.isFolder) error = staged.writeFile(entry, options.maxEntryBytes);
            if (!error.empty()) break;
        }
        if (error.empty()) error = staged.commit();
    }
    if (!error.empty()) {
        removeCreated(createdTarget);
        return failure(zipFile, error);
    }

    // An archive without entries also arrives here and succeeds with an empty list.
    ZipExtractResult result{true, {}, {}};
    result.entryNames.reserve(reader->entries().size());
    for (const ZipEntry& entry : reader->entries()) result.entryNames.push_back(entry.name);
    return result;
}

std::optional<std::vector<std::string>> ZipExtractor::listEntries(const fs::path& zipFile) {
    const std::optional<ZipReader> reader = ZipReader::open(zipFile);
    if (!reader) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(reader->entries().size());
    for (const ZipEntry& entry : reader->entries()) names.push_back(entry.name);
    return names;
}

}  // namespace rcsim::platform
