// tessvane-scan-bench: times the source scan (collect) over generated folder trees, compares it
// with find(1) walking the same tree, and compares the scan's peak memory between tree sizes.
// Run by hand; POSIX only.
//
//   tessvane-scan-bench [--work DIR] [--sizes 10000,100000] [--repeat N] [--csv FILE]
//
// Each tree has 100 regular files in each of size/100 folders (ten group folders below the top,
// each holding the rest as subfolders), mixed supported and filtered extensions and "~$" names, one
// file link per folder and a folder link back to the tree's top in every tenth folder (never
// followed). Trees are made once under WORK (default: tessvane-scan-bench in the system temp
// folder) and reused.
//
// Every run is a child process: the benchmark starts itself with --collect-child, which opens a
// fresh queue database the way the batch loop does (open_queue_database), runs collect with
// recursive and preserve on, checks nothing, and prints the seconds spent in collect, the
// number queued and its own peak RSS (VmHWM). The parent checks the number queued, takes the
// child's ru_maxrss from wait4, and times `find TREE >/dev/null` in the same way. The first
// find of each size warms the cache and is not counted; the rows show medians of --repeat runs
// (default 5) and the highest peak.
//
// Targets, printed as PASS or FAIL: collect at most 3 x find for every size, and the peak RSS
// of the largest size within 20 % of the smallest size's.

#include "batch/batch_worker.h"
#include "batch/queue_database.h"
#include "batch/source_collection.h"
#include "bench_support.h"
#include "model/document_types.h"
#include "model/options.h"
#include "platform/folder_listing.h"
#include "platform/utf8_path.h"
#include "store/database.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessvane;
using tessvane::bench_support::ChildRun;
using tessvane::bench_support::Clock;
using tessvane::bench_support::fail;
using tessvane::bench_support::median;
using tessvane::bench_support::own_peak_kib;
using tessvane::bench_support::parse_numbers;
using tessvane::bench_support::run_child;
using tessvane::bench_support::seconds_since;

namespace {

void touch(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        throw std::runtime_error("cannot create " + path.string());
    }
}

struct Tree {
    fs::path root;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::int64_t documents = 0; // what collect must queue
};

enum class Kind { Document, Filtered, Lock };

// What the i-th of the 100 files of a folder is.
Kind kind_of(int i) {
    if (i % 25 == 7) {
        return Kind::Lock;
    }
    return i % 8 == 3 ? Kind::Filtered : Kind::Document;
}

// The 100 files of one folder, a link to one of them, and in every tenth folder a link back to
// the top of the tree.
void fill_folder(const fs::path& folder, int number, const fs::path& top) {
    static const char* const documents[] = {".pdf", ".txt", ".docx", ".html", ".epub", ".md"};
    static const char* const others[] = {".jpg", ".zip", ".png"};
    const std::string tag = std::to_string(number) + "_";
    for (int i = 0; i < 100; ++i) {
        std::string name;
        switch (kind_of(i)) {
        case Kind::Lock:
            name = "~$临时文件_" + std::to_string(i) + ".docx";
            break;
        case Kind::Filtered:
            name = "image_" + tag + std::to_string(i) + others[i % 3];
            break;
        case Kind::Document:
            name = (i % 2 ? "报告_" : "document_") + tag + std::to_string(i) + documents[i % 6];
            break;
        }
        touch(folder / utf8_path(name));
    }
    fs::create_symlink(folder / ("document_" + tag + "0.pdf"), folder / "file_link.pdf");
    if (number % 10 == 0) {
        fs::create_directory_symlink(top, folder / "loop");
    }
}

// A tree of `files` files in files/100 folders under WORK, made unless an earlier run left it.
Tree make_tree(const fs::path& work, std::int64_t files) {
    if (files <= 0 || files % 1000 != 0) {
        throw std::runtime_error("tree sizes must be positive multiples of 1000");
    }
    Tree tree;
    tree.root = work / ("tree-" + std::to_string(files));
    const fs::path marker = work / ("tree-" + std::to_string(files) + ".v1.complete");
    const std::int64_t per_group = files / 100 / 10; // folders per group, the group included
    const bool cached = fs::exists(marker);

    std::fprintf(stderr, "tree of %lld files: ", static_cast<long long>(files));
    const Clock::time_point start = Clock::now();
    if (!cached) {
        fs::remove_all(tree.root);
    }
    int number = 0;
    for (int g = 0; g < 10; ++g) {
        const fs::path group = tree.root / ("group_" + std::to_string(g));
        for (std::int64_t s = 0; s < per_group; ++s, ++number) {
            if (!cached) {
                const fs::path folder =
                    s == 0 ? group : group / utf8_path("资料_" + std::to_string(s));
                fs::create_directories(folder);
                fill_folder(folder, number, tree.root);
            }
        }
    }
    tree.folders = number;
    tree.files = 100 * tree.folders;
    for (int i = 0; i < 100; ++i) {
        tree.documents += kind_of(i) == Kind::Document ? tree.folders : 0;
    }
    if (cached) {
        std::fprintf(stderr, "reused\n");
    } else {
        touch(marker);
        std::fprintf(stderr, "made in %.1f s\n", seconds_since(start));
    }
    return tree;
}

// A fresh queue database at `queue`, opened as the batch loop opens it, with `synchronous` as
// the synchronous mode when it is not empty.
Database open_queue(const std::string& queue, const std::string& synchronous) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(queue + suffix);
    }
    Database database = open_queue_database(queue);
    if (!synchronous.empty()) {
        database.exec("PRAGMA synchronous=" + synchronous);
    }
    return database;
}

// The --collect-child role: one collect over `tree` into a fresh database at `queue`.
int collect_child(const std::string& tree, const std::string& queue,
                  const std::string& synchronous) {
    Database database = open_queue(queue, synchronous);
    Options options;
    options.recursive = true;
    options.preserve = true;
    BatchWorker worker({tree}, fs::path(queue).parent_path().string(), options);
    const Clock::time_point start = Clock::now();
    const std::int64_t total = collect(database, worker).all;
    const double seconds = seconds_since(start);
    std::printf("%.6f %lld %ld\n", seconds, static_cast<long long>(total), own_peak_kib());
    return 0;
}

// The --floor-child role: the two halves of a scan on their own, to show where collect's time
// goes. First the walk alone (breadth-first, links skipped, documents picked by extension, the
// rows kept in memory), then the same rows inserted into a fresh queue database with the same
// statements and one commit per folder. Prints both times.
int floor_child(const std::string& tree, const std::string& queue, const std::string& synchronous) {
    struct Folder {
        std::string relative;
        std::vector<std::pair<std::string, std::string>> files; // source, key
    };
    const std::set<std::string>& allowed = SUPPORTED;
    Clock::time_point start = Clock::now();
    std::vector<Folder> folders;
    std::deque<std::string> waiting = {tree};
    while (!waiting.empty()) {
        const std::string folder = waiting.front();
        waiting.pop_front();
        Folder row;
        row.relative = path_utf8(fs::path(folder).lexically_relative(tree));
        const std::error_code ec = list_folder(folder, [&](const FolderEntry& entry) {
            if (entry.kind == EntryKind::Folder) {
                waiting.push_back(child_path(folder, entry.name));
            } else if (entry.kind == EntryKind::File &&
                       allowed.count(extension_of(entry.name)) != 0 &&
                       entry.name.rfind("~$", 0) != 0) {
                std::string path = child_path(folder, entry.name);
                row.files.emplace_back(path, path);
            }
        });
        if (ec) {
            throw std::system_error(ec, folder);
        }
        folders.push_back(std::move(row));
    }
    const double walk = seconds_since(start);

    Database database = open_queue(queue, synchronous);
    database.exec("CREATE TABLE files (id INTEGER PRIMARY KEY, source TEXT, key TEXT UNIQUE, "
                  "relative TEXT, shard INTEGER)");
    start = Clock::now();
    // The scan's inserts, the statement of each size prepared once.
    constexpr std::size_t batch = file_insert_batch;
    std::vector<std::optional<Statement>> inserts(batch);
    const auto insert_rows = [&](const Folder& folder, std::size_t first, std::size_t count) {
        std::optional<Statement>& insert = inserts[count - 1];
        if (!insert) {
            insert.emplace(database.prepare(file_insert_sql(count)));
        }
        insert->reset();
        for (std::size_t i = 0; i < count; ++i) {
            const auto& [source, key] = folder.files[first + i];
            const int at = static_cast<int>(4 * i) + 1;
            insert->bind_view(at, source).bind_view(at + 1, key).bind_view(at + 2, folder.relative);
            insert->bind(at + 3, std::int64_t{1});
        }
        insert->step();
        insert->reset();
    };
    database.exec("BEGIN");
    for (const Folder& folder : folders) {
        for (std::size_t first = 0; first < folder.files.size(); first += batch) {
            insert_rows(folder, first, std::min(batch, folder.files.size() - first));
        }
        database.exec("COMMIT");
        database.exec("BEGIN");
    }
    database.exec("COMMIT");
    std::printf("%.6f %.6f\n", walk, seconds_since(start));
    return 0;
}

struct Row {
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::int64_t documents = 0;
    double collect_s = 0;
    double child_wall_s = 0;
    double find_s = 0;
    double walk_s = 0;
    double insert_s = 0;
    long maxrss_kib = 0;
    long hwm_kib = 0;
};

Row measure(const Tree& tree, int repeat, const std::string& self, const std::string& queue,
            const std::string& synchronous) {
    Row row;
    row.files = tree.files;
    row.folders = tree.folders;
    row.documents = tree.documents;
    const std::string root = tree.root.string();
    const auto child_args = [&](const char* role) {
        std::vector<std::string> args = {self, role, root, queue};
        if (!synchronous.empty()) {
            args.push_back(synchronous);
        }
        return args;
    };
    run_child({"find", root}, {}, false); // warms the cache
    std::vector<double> collect_s, child_s, find_s, walk_s, insert_s;
    for (int r = 0; r < repeat; ++r) {
        find_s.push_back(run_child({"find", root}, {}, false).wall);

        const ChildRun run = run_child(child_args("--collect-child"));
        std::istringstream out(run.output);
        double seconds = 0;
        long long queued = 0;
        long hwm = 0;
        if (!(out >> seconds >> queued >> hwm)) {
            throw std::runtime_error("unexpected output of --collect-child: " + run.output);
        }
        if (queued != tree.documents) {
            throw std::runtime_error("collect queued " + std::to_string(queued) +
                                     " documents, expected " + std::to_string(tree.documents));
        }
        collect_s.push_back(seconds);
        child_s.push_back(run.wall);
        row.maxrss_kib = std::max(row.maxrss_kib, run.maxrss_kib);
        row.hwm_kib = std::max(row.hwm_kib, hwm);

        std::istringstream floors(run_child(child_args("--floor-child")).output);
        double walk = 0;
        double insert = 0;
        if (!(floors >> walk >> insert)) {
            throw std::runtime_error("unexpected output of --floor-child");
        }
        walk_s.push_back(walk);
        insert_s.push_back(insert);
        std::fprintf(stderr,
                     "  %lld files: find %.3f s, collect %.3f s (child %.3f s), walk-only "
                     "%.3f s, insert-only %.3f s\n",
                     static_cast<long long>(tree.files), find_s.back(), seconds, run.wall, walk,
                     insert);
    }
    row.collect_s = median(collect_s);
    row.child_wall_s = median(child_s);
    row.find_s = median(find_s);
    row.walk_s = median(walk_s);
    row.insert_s = median(insert_s);
    return row;
}

void report(const std::vector<Row>& rows, const std::string& synchronous, const std::string& csv) {
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average before the report: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("queue database: opened as the batch opens it (exclusive locking, journal in "
                "memory, synchronous=%s, cache_size=-4096)\n\n",
                synchronous.empty() ? "OFF" : synchronous.c_str());
    std::printf("%9s %8s %8s %10s %12s %8s %7s %10s %12s %9s %9s\n", "files", "folders", "queued",
                "collect s", "child wall s", "find s", "x find", "walk-only", "insert-only",
                "peak MiB", "HWM MiB");
    for (const Row& row : rows) {
        std::printf("%9lld %8lld %8lld %10.3f %12.3f %8.3f %7.2f %10.3f %12.3f %9.1f %9.1f\n",
                    static_cast<long long>(row.files), static_cast<long long>(row.folders),
                    static_cast<long long>(row.documents), row.collect_s, row.child_wall_s,
                    row.find_s, row.collect_s / row.find_s, row.walk_s, row.insert_s,
                    row.maxrss_kib / 1024.0, row.hwm_kib / 1024.0);
    }
    if (!csv.empty()) {
        std::ofstream out(csv);
        out << "files,folders,queued,collect_s,child_wall_s,find_s,ratio,walk_only_s,"
               "insert_only_s,peak_rss_kib,vmhwm_kib\n";
        for (const Row& row : rows) {
            out << row.files << ',' << row.folders << ',' << row.documents << ',' << row.collect_s
                << ',' << row.child_wall_s << ',' << row.find_s << ',' << row.collect_s / row.find_s
                << ',' << row.walk_s << ',' << row.insert_s << ',' << row.maxrss_kib << ','
                << row.hwm_kib << '\n';
        }
    }
}

// PASS/FAIL lines of the two targets; true when both pass.
bool judge(const std::vector<Row>& rows) {
    std::printf("\n");
    bool all = true;
    for (const Row& row : rows) {
        const bool pass = row.collect_s <= 3 * row.find_s;
        all = all && pass;
        std::printf("%s  speed: %lld files, collect %.2f x find (at most 3)\n",
                    pass ? "PASS" : "FAIL", static_cast<long long>(row.files),
                    row.collect_s / row.find_s);
    }
    if (rows.size() >= 2) {
        const Row& small = rows.front();
        const Row& large = rows.back();
        const double growth = static_cast<double>(large.maxrss_kib) / small.maxrss_kib - 1;
        const bool pass = growth <= 0.2;
        all = all && pass;
        std::printf("%s  memory: peak RSS %.1f MiB at %lld files, %.1f MiB at %lld files "
                    "(%+.1f %%, at most +20 %%)\n",
                    pass ? "PASS" : "FAIL", small.maxrss_kib / 1024.0,
                    static_cast<long long>(small.files), large.maxrss_kib / 1024.0,
                    static_cast<long long>(large.files), growth * 100);
    }
    return all;
}

int bench(int argc, char** argv) {
    fs::path work = fs::temp_directory_path() / "tessvane-scan-bench";
    std::vector<std::int64_t> sizes = {10000, 100000};
    int repeat = 5;
    std::string csv;
    std::string synchronous;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--work" && has_value) {
            work = argv[++i];
        } else if (arg == "--sizes" && has_value) {
            sizes = parse_numbers(argv[++i]);
        } else if (arg == "--repeat" && has_value) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--synchronous" && has_value) {
            synchronous = argv[++i];
        } else if (arg == "--csv" && has_value) {
            csv = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--work DIR] [--sizes N,N] [--repeat N] [--synchronous MODE] "
                         "[--csv FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    fs::create_directories(work);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string queue = (work / "queue.sqlite").string();

    std::vector<Row> rows;
    for (const std::int64_t size : sizes) {
        rows.push_back(measure(make_tree(work, size), repeat, self, queue, synchronous));
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(queue + suffix);
    }
    report(rows, synchronous, csv);
    return judge(rows) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string role = argc > 1 ? argv[1] : "";
        if ((argc == 4 || argc == 5) && role == "--collect-child") {
            return collect_child(argv[2], argv[3], argc == 5 ? argv[4] : "");
        }
        if ((argc == 4 || argc == 5) && role == "--floor-child") {
            return floor_child(argv[2], argv[3], argc == 5 ? argv[4] : "");
        }
        return bench(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessvane-scan-bench: %s\n", e.what());
        return 2;
    }
}
