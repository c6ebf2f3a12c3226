/*
 * Gives a set of temporary image files their final names, all under one serial. publish_images
 * looks for a serial whose names are all free, writes the plan to the record in the staging
 * folder, then for each part adds a row to the published table and moves the file. A name taken
 * meanwhile undoes the set and leads to the next serial; other errors undo it and are passed on.
 * rollback_publication reverses the moves from the table alone, and recover_publication runs it on
 * the database in a work folder.
 */
#include "render/publication.h"

#include "render/publication_record.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/limits.h"
#include "platform/crash_point.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "store/database.h"

#include <cstdio>
#include <optional>

namespace tessvane {

namespace {

struct PartFile {
    std::int64_t part;
    std::filesystem::path temporary;
};

std::vector<PartFile> list_parts(Database& database) {
    std::vector<PartFile> parts;
    // The name column holds the path of the temporary file; the first one's parent folder later
    // holds the record.
    auto query = database.prepare("SELECT part, name FROM outputs ORDER BY part");
    while (query.step()) {
        parts.push_back({query.column_int(0), utf8_path(query.column_text(1))});
    }
    return parts;
}

// Signals that a final name was taken between the occupancy test and the move.
struct NameTaken {};

} // namespace

// Serial 1 adds no suffix, and the part number appears only when count is above 1. Three digits
// are a minimum: part 7 gives _007 and part 1234 gives _1234.
std::string final_name(const std::string& base, const std::string& extension, int serial,
                       std::int64_t part, std::int64_t count) {
    std::string name = serial == 1 ? base : base + "_" + std::to_string(serial);
    if (count > 1) {
        char number[32];
        std::snprintf(number, sizeof number, "_%03lld", static_cast<long long>(part));
        name += number;
    }
    return name + extension;
}

Publication publish_images(Database& database, const std::filesystem::path& output,
                           const std::string& base, const std::string& extension,
                           std::int64_t count, JobContext& context, int starting_serial) {
    // Fails if the table already exists, so one database serves one call; an undo empties the
    // table but keeps it for the next serial.
    database.exec("CREATE TABLE published (part INTEGER PRIMARY KEY, target TEXT, temporary "
                  "TEXT, device TEXT, inode TEXT, size INTEGER, modified INTEGER)");
    const std::vector<PartFile> parts = list_parts(database);
    // The record beside the images, in the staging folder that holds the parts.
    std::optional<PublicationRecord> record;
    if (!parts.empty()) {
        record.emplace(parts.front().temporary.parent_path());
    }
    // The files go back first and the rows go last: if moving back throws, the rows remain for
    // rollback_publication to work from.
    const auto undo = [&] {
        if (record) {
            record->undo();
        }
        database.exec("DELETE FROM published");
    };
    auto journal = database.prepare("INSERT INTO published VALUES (?, ?, ?, ?, ?, ?, ?)");
    const auto target_of = [&](const PartFile& p, int serial) {
        return output / utf8_path(final_name(base, extension, serial, p.part, count));
    };

    for (int serial = starting_serial;; ++serial) {
        context.check();
        bool taken = false;
        for (const auto& p : parts) {
            // One occupied name rules out the serial for the whole set, so that the parts share
            // one serial. If a_2_003.png exists, the search goes on with serial 3.
            if (path_occupied(target_of(p, serial))) {
                taken = true;
                break;
            }
        }
        if (taken) {
            continue;
        }
        try {
            // Every part's data reaches the disk, and the record names every move of the set,
            // before the first final name can appear: one flush of the record for the set.
            std::vector<PublicationRecord::Move> planned;
            for (const auto& p : parts) {
                const auto id = file_identity(p.temporary);
                if (!id) {
                    throw Error(text(Texts::tr("找不到临时图片文件：%1"), path_utf8(p.temporary)));
                }
                sync_file(p.temporary);
                planned.push_back({p.part, target_of(p, serial), p.temporary, *id});
            }
            if (record) {
                record->moves(planned);
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const PartFile& p = parts[i];
                const FileIdentity& id = planned[i].identity;
                const std::filesystem::path& target = planned[i].target;
                context.check();
                // The row is written before the move. A crash in between leaves a row without a
                // matching target, which rollback_publication skips; the other order could leave a
                // moved file without a row.
                journal.run({p.part, path_utf8(target), path_utf8(p.temporary), id.device, id.inode,
                             id.size, id.modified_ns});
                crash_point("link");
                const Placement placed =
                    place_no_replace(p.temporary, target, [&](const FileIdentity& claimed) {
                        // record is set here, because this loop only runs when there are parts.
                        record->claim(p.part, claimed);
                    });
                if (placed.result == LinkResult::TargetExists) {
                    throw NameTaken{};
                }
                drop_temporary_name(p.temporary);
            }
            if (record) {
                // The folder is flushed before completion is noted, because recovery keeps the
                // images of a completed record, and the new names must be on disk by then.
                sync_folder(output);
                record->complete();
            }
            Publication result;
            auto listed = database.prepare("SELECT target FROM published ORDER BY part LIMIT 20");
            while (listed.step()) {
                result.outputs.push_back(utf8_path(listed.column_text(0)));
            }
            result.count = count;
            result.next_serial = serial + 1;
            return result;
        } catch (const NameTaken&) {
            undo();
        } catch (...) {
            undo();
            throw;
        }
    }
}

void rollback_publication(Database& database) {
    struct Row {
        std::filesystem::path target, temporary;
        FileIdentity identity;
    };
    std::vector<Row> rows;
    {
        // Newest first, the reverse of the moves. The rows are copied out so that the query has
        // ended before files change and the table is emptied.
        auto query = database.prepare("SELECT target, temporary, device, inode, size, modified "
                                      "FROM published ORDER BY part DESC");
        while (query.step()) {
            rows.push_back({utf8_path(query.column_text(0)), utf8_path(query.column_text(1)),
                            FileIdentity{query.column_text(2), query.column_text(3),
                                         query.column_int(4), query.column_int(5)}});
        }
    }
    for (const auto& row : rows) {
        const auto current = file_identity(row.target);
        if (!current || !(*current == row.identity)) {
            continue; // gone, or now another file: leave it alone
        }
        if (!path_occupied(row.temporary)) {
            rename_file(row.target, row.temporary);
        } else {
            remove_file(row.target); // the data survives under the temporary name
        }
    }
    database.exec("DELETE FROM published");
}

void recover_publication(const std::filesystem::path& work) {
    const auto path = work / "pages.sqlite";
    // With the error code, a missing path counts as nothing to recover and does not throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return;
    }
    Database database = Database::open(path);
    bool has_journal = false;
    {
        auto query =
            database.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='published'");
        // The job may have stopped before publish_images created the table, and preparing a query
        // on a missing table would fail.
        has_journal = query.step();
    }
    if (has_journal) {
        rollback_publication(database);
    }
}

} // namespace tessvane
