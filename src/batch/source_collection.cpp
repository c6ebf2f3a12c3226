#include "batch/source_collection.h"

#include "base/system_error_text.h"
#include "base/texts.h"
#include "batch/batch_worker.h"
#include "batch/folder_reader.h"
#include "batch/shard.h"
#include "model/clean_name.h"
#include "model/digits.h"
#include "model/document_types.h"
#include "model/natural_order.h"
#include "model/paths.h"
#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "platform/utf8_path.h"
#include "store/database.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace tessvane {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Least time between two updates of the scan text (each also commits).
constexpr auto progress_interval = std::chrono::milliseconds(200);

constexpr char separator = static_cast<char>(fs::path::preferred_separator);

const char* const schema = "CREATE TABLE files (id INTEGER PRIMARY KEY, source TEXT, key TEXT "
                           "UNIQUE, relative TEXT, shard INTEGER);"
                           "CREATE TABLE dirs (id INTEGER PRIMARY KEY, path TEXT, key TEXT UNIQUE, "
                           "root TEXT, prefix TEXT, done INTEGER DEFAULT 0);"
                           "CREATE INDEX pending_dirs ON dirs(done, id);"
                           "CREATE TABLE names (key TEXT PRIMARY KEY, next INTEGER)";

const std::set<std::string>& allowed_extensions(const std::string& file_group) {
    if (file_group == "pdf") {
        return PDF_TYPES;
    }
    if (file_group == "text") {
        return TEXT_TYPES;
    }
    if (file_group == "html") {
        return HTML_TYPES;
    }
    if (file_group == "office") {
        return OFFICE_TYPES;
    }
    return SUPPORTED;
}

bool is_separator(char c) {
    return c == '/' || c == separator;
}

// The identity key of the entry `name` of a folder whose key is `folder_key`, for an entry that is
// not a link or junction. It equals normalize() of the entry's path: resolving links changes
// nothing after the folder, and case folding works character by character. Deriving it saves
// the link resolution of every path component for every file.
std::string entry_key(const std::string& folder_key, std::string_view name) {
    std::string key;
    key.reserve(folder_key.size() + 1 + name.size());
    key = folder_key;
    if (key.empty() || !is_separator(key.back())) {
        key += separator;
    }
    key += fold_path_case(name);
    return key;
}

// The name a chosen folder's prefix is made from: its last component after trailing separators
// are dropped, or "根目录" for a drive, share or file-system root.
std::string prefix_name(const std::string& path) {
    std::string text = path;
    while (!text.empty() && is_separator(text.back())) {
        text.pop_back();
    }
    const fs::path folder = utf8_path(text);
    const fs::path relative = folder.relative_path();
    const std::string root_name = path_utf8(folder.root_name());
    const bool share = root_name.size() > 2 && is_separator(root_name[0]) &&
                       is_separator(root_name[1]) &&
                       std::distance(relative.begin(), relative.end()) == 1;
    if (text.empty() || relative.empty() || share) {
        return "根目录";
    }
    // Room for the "_2" that tells two chosen folders of one name apart.
    return fit_name_length(clean_name(path_utf8(folder.filename())), 12);
}

// Keeps a write transaction open for the whole scan; commit() ends one and starts the next.
// Whatever is not committed when the scan leaves early is rolled back, so the connection is
// never left inside a transaction. The statements are prepared once: a scan commits after
// every folder.
class ScanTransaction {
public:
    explicit ScanTransaction(Database& database)
        : database_(database), begin_(database.prepare("BEGIN")),
          commit_(database.prepare("COMMIT")) {
        begin();
    }
    ~ScanTransaction() {
        if (open_) {
            try {
                database_.exec("ROLLBACK");
            } catch (...) {
                // The connection reports the failure on its next use.
            }
        }
    }
    ScanTransaction(const ScanTransaction&) = delete;
    ScanTransaction& operator=(const ScanTransaction&) = delete;

    void commit() {
        finish();
        begin();
    }
    void finish() {
        commit_.run();
        open_ = false;
    }

private:
    void begin() {
        begin_.run();
        open_ = true;
    }

    Database& database_;
    Statement begin_;
    Statement commit_;
    bool open_ = false;
};

// One run of collect over a database that already has the queue schema.
class Scan {
public:
    Scan(Database& database, BatchWorker& worker)
        : worker_(worker), allowed_(allowed_extensions(worker.options.file_group)),
          preserve_(worker.options.recursive && worker.options.preserve),
          shard_count_(worker.shard.count),
          insert_dir_(database.prepare(
              "INSERT OR IGNORE INTO dirs(path, key, root, prefix) VALUES (?, ?, ?, ?)")),
          next_dir_(
              database.prepare("SELECT id, path, key, root, prefix FROM dirs WHERE done=0 ORDER "
                               "BY id LIMIT 1")),
          mark_done_(database.prepare("UPDATE dirs SET done=1 WHERE id=?")),
          count_shard_(database.prepare("SELECT count(*) FROM files WHERE id > ? AND shard = ?")),
          database_(database), transaction_(database) {
        inserts_.resize(file_insert_batch);
        waiting_.reserve(file_insert_batch);
    }

    ScanCount run() {
        register_chosen_paths();
        commit();
        while (scan_next_folder()) {
            commit();
        }
        insert_waiting_files();
        transaction_.finish();
        worker_.update({.total = shard_total_});
        return {shard_total_, total_};
    }

private:
    // A source the batch could not take becomes a failed row of the report; a sharded batch
    // leaves that to its first shard, so that a merged report names it once.
    void refuse(const std::string& path, const std::string& reason) {
        if (worker_.shard.index == 1) {
            worker_.refused_sources.emplace_back(path, reason);
        }
    }

    void register_chosen_paths() {
        std::int64_t directory_count = 0;
        for (const std::string& path : worker_.paths) {
            std::error_code ec;
            if (fs::is_directory(utf8_path(path), ec)) {
                ++directory_count;
            }
        }
        const bool prefixed = directory_count > 1 && preserve_;
        std::unordered_set<std::string> used_prefixes;

        for (const std::string& path : worker_.paths) {
            worker_.check();
            const fs::path chosen = utf8_path(path);
            std::error_code ec;
            if (fs::is_regular_file(chosen, ec)) {
                add_file(
                    path_utf8(chosen.filename()), std::string(), std::string(),
                    [&] { return path; }, [&] { return normalize(path); });
            } else if (fs::is_directory(chosen, ec)) {
                std::string prefix;
                if (prefixed) {
                    const std::string name = prefix_name(path);
                    prefix = name;
                    for (int number = 2; used_prefixes.count(fold_path_case(prefix)) != 0;
                         ++number) {
                        prefix = name + "_" + std::to_string(number);
                    }
                    used_prefixes.insert(fold_path_case(prefix));
                }
                insert_dir_.run({path, normalize(path), path, prefix});
            } else if (fs::exists(fs::symlink_status(chosen, ec)) &&
                       !fs::is_symlink(fs::symlink_status(chosen, ec))) {
                // A pipe, socket or device: opening it could wait for ever.
                worker_.log(text(Texts::tr("不是文件或文件夹，已忽略：%1"), path), "WARN");
                refuse(path, text(Texts::tr("不是文件或文件夹，无法转换。")));
            } else {
                worker_.log(text(Texts::tr("路径不存在，已忽略：%1"), path), "WARN");
                refuse(path, text(Texts::tr("路径不存在。")));
            }
        }
    }

    // Takes the waiting folder with the lowest id and scans it; false when none is waiting.
    bool scan_next_folder() {
        worker_.check();
        next_dir_.reset();
        if (!next_dir_.step()) {
            return false;
        }
        const std::int64_t id = next_dir_.column_int(0);
        const std::string path = next_dir_.column_text(1);
        const std::string key = next_dir_.column_text(2);
        const std::string root = next_dir_.column_text(3);
        const std::string prefix = next_dir_.column_text(4);
        next_dir_.reset();
        // Marked before reading: a folder that cannot be read is not tried again.
        mark_done_.run({id});
        std::optional<FolderListing> listing = reader_.take(path);
        // The next waiting folder, when one is known already, is read while this one is queued.
        if (next_dir_.step()) {
            reader_.request(next_dir_.column_text(1));
        }
        next_dir_.reset();
        scan_folder(path, key, root, prefix, listing);
        return true;
    }

    // Queues the entries of the folder at `path`, whose identity key is `key`: those of
    // `listing` when the folder was read ahead, else as they are read now.
    void scan_folder(const std::string& path, const std::string& key, const std::string& root,
                     const std::string& prefix, const std::optional<FolderListing>& listing) {
        const std::string relative = relative_folder(path, root, prefix);
        const std::string shard_folder = shard_count_ > 1 ? folder_below_root(path, root) : "";
        const auto visit = [&](const FolderEntry& entry) {
            worker_.check();
            examine(entry, path, key, root, prefix, relative, shard_folder);
            report_progress();
        };
        // The entries in a fixed order, whatever order the file system lists them in.
        std::vector<ListedEntry> entries;
        std::error_code ec;
        if (listing) {
            entries = listing->entries;
            ec = listing->error;
        } else {
            ec = list_folder(path, [&](const FolderEntry& entry) {
                worker_.check();
                entries.push_back({std::string(entry.name), entry.kind, entry.error});
            });
        }
        std::sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
            return natural_less(a.name, b.name);
        });
        for (const ListedEntry& entry : entries) {
            visit(FolderEntry{entry.name, entry.kind, entry.error});
        }
        if (ec) {
            worker_.log(text(Texts::tr("无法读取目录 %1：%2"), path, system_error_text(ec)),
                        "WARN");
            refuse(path, text(Texts::tr("无法读取目录：%1"), system_error_text(ec)));
        }
    }

    // One entry of the folder at `folder` whose key is `folder_key`. Links are never followed.
    void examine(const FolderEntry& entry, const std::string& folder, const std::string& folder_key,
                 const std::string& root, const std::string& prefix, const std::string& relative,
                 const std::string& shard_folder) {
        if (entry.error) {
            worker_.log(text(Texts::tr("无法读取 %1：%2"), child_path(folder, entry.name),
                             system_error_text(entry.error)),
                        "WARN");
            return;
        }
        if (entry.kind == EntryKind::File) {
            add_file(
                entry.name, relative, shard_folder, [&] { return child_path(folder, entry.name); },
                [&] { return entry_key(folder_key, entry.name); });
        } else if (entry.kind == EntryKind::Folder && worker_.options.recursive) {
            insert_dir_.run(
                {child_path(folder, entry.name), entry_key(folder_key, entry.name), root, prefix});
        }
    }

    // The output folder of the files found in `path`, relative to the destination.
    std::string relative_folder(const std::string& path, const std::string& root,
                                const std::string& prefix) const {
        if (!preserve_) {
            return std::string();
        }
        std::string relative;
        if (path != root) {
            relative = path_utf8(utf8_path(path).lexically_relative(utf8_path(root)));
            if (relative == ".") {
                relative.clear();
            }
        }
        if (prefix.empty()) {
            return relative;
        }
        return prefix + separator + relative;
    }

    // The path of the folder at `path` below its chosen folder `root` followed by a separator,
    // or "" for the chosen folder itself: what a file's name is appended to for its shard.
    static std::string folder_below_root(const std::string& path, const std::string& root) {
        if (path == root) {
            return std::string();
        }
        const std::string below = path_utf8(utf8_path(path).lexically_relative(utf8_path(root)));
        return below.empty() || below == "." ? std::string() : below + separator;
    }

    // Offers the file `name` to the queue; `path_of` and `key_of` give its path and identity
    // key, asked for only when the file passes the filter. `shard_folder` + `name` is its path
    // relative to its chosen folder, which its shard is computed from.
    template <typename PathOf, typename KeyOf>
    void add_file(std::string_view name, const std::string& relative,
                  const std::string& shard_folder, const PathOf& path_of, const KeyOf& key_of) {
        worker_.check();
        ++scanned_;
        if (allowed_.count(extension_of(name)) == 0 || name.rfind("~$", 0) == 0) {
            return;
        }
        const int shard =
            shard_count_ > 1 ? shard_of(shard_folder + std::string(name), shard_count_) : 1;
        waiting_.push_back({path_of(), key_of(), relative, shard});
        if (waiting_.size() == file_insert_batch) {
            insert_waiting_files();
        }
    }

    // Inserts the files offered since the last call, in the order they were offered; a file whose
    // key is queued already is left out, as a one-row INSERT OR IGNORE would leave it out.
    void insert_waiting_files() {
        if (waiting_.empty()) {
            return;
        }
        Statement& insert = insert_statement(waiting_.size());
        insert.reset();
        int position = 1;
        for (const WaitingFile& file : waiting_) {
            insert.bind_view(position, file.path)
                .bind_view(position + 1, file.key)
                .bind_view(position + 2, file.relative)
                .bind(position + 3, std::int64_t{file.shard});
            position += 4;
        }
        insert.step();
        insert.reset();
        const std::int64_t inserted = database_.changes();
        if (shard_count_ == 1) {
            shard_total_ += inserted;
        } else if (inserted != 0) {
            // Ids are handed out one after another from the last: the new rows are those above
            // the count before.
            count_shard_.reset();
            count_shard_.bind(1, total_).bind(2, std::int64_t{worker_.shard.index});
            count_shard_.step();
            shard_total_ += count_shard_.column_int(0);
            count_shard_.reset();
        }
        total_ += inserted;
        waiting_.clear();
    }

    // The insert of `rows` files, prepared on first use.
    Statement& insert_statement(std::size_t rows) {
        std::optional<Statement>& statement = inserts_[rows - 1];
        if (!statement) {
            statement.emplace(database_.prepare(file_insert_sql(rows)));
        }
        return *statement;
    }

    // Ends the transaction with every file offered so far, and starts the next.
    void commit() {
        insert_waiting_files();
        transaction_.commit();
    }

    // Shows the scan text at the first entry and then at most once per interval, with a commit.
    void report_progress() {
        const Clock::time_point now = Clock::now();
        if (reported_ && now - last_report_ <= progress_interval) {
            return;
        }
        insert_waiting_files();
        worker_.update({.total = shard_total_,
                        .current = text(Texts::tr("已检查 %1 个文件，找到 %2 个文档"),
                                        group_digits(scanned_), group_digits(shard_total_))});
        commit();
        last_report_ = now;
        reported_ = true;
    }

    BatchWorker& worker_;
    const std::set<std::string>& allowed_;
    const bool preserve_;
    const int shard_count_;
    Statement insert_dir_;
    Statement next_dir_;
    Statement mark_done_;
    Statement count_shard_;
    Database& database_;
    ScanTransaction transaction_;
    struct WaitingFile {
        std::string path;
        std::string key;
        std::string relative;
        int shard;
    };
    std::vector<WaitingFile> waiting_;              // passed the filter, not yet inserted
    std::vector<std::optional<Statement>> inserts_; // [n - 1]: the insert of n files
    FolderReader reader_;
    std::int64_t total_ = 0;       // every queued document
    std::int64_t shard_total_ = 0; // the queued documents of worker.shard
    std::int64_t scanned_ = 0;
    bool reported_ = false;
    Clock::time_point last_report_{};
};

} // namespace

std::string file_insert_sql(std::size_t rows) {
    std::string sql =
        "INSERT OR IGNORE INTO files(source, key, relative, shard) VALUES (?, ?, ?, ?)";
    for (std::size_t i = 1; i < rows; ++i) {
        sql += ", (?, ?, ?, ?)";
    }
    return sql;
}

ScanCount collect(Database& database, BatchWorker& worker) {
    database.exec(schema);
    return Scan(database, worker).run();
}

} // namespace tessvane
