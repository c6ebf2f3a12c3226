#include "render/publication_record.h"

#include "base/errors.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tessvane {

namespace {

using Json = nlohmann::ordered_json;

struct Move {
    std::int64_t part = 0;
    std::string target;    // name in the destination folder
    std::string temporary; // name in the staging folder
    FileIdentity identity;
    std::optional<FileIdentity> claim;
};

struct Reading {
    std::vector<Move> moves; // since the last undo, in order
    bool complete = false;
};

Json identity_json(const FileIdentity& id) {
    return Json{{"size", id.size}, {"modified", id.modified_ns}};
}

FileIdentity identity_from(const Json& line) {
    FileIdentity id;
    id.size = line.value("size", std::int64_t{-1});
    id.modified_ns = line.value("modified", std::int64_t{-1});
    return id;
}

// Size and modification time decide: device and file numbers change when the destination is
// mounted elsewhere, and on FAT volumes with every mount. FAT keeps modification times to two
// seconds, and a driver may show the finer time only until the entry is written again (as a
// rename does), so on a volume without hard links (where the name was claimed) the times may
// differ by that much.
bool same_file(const FileIdentity& current, const FileIdentity& recorded, bool coarse_times) {
    if (current.size != recorded.size) {
        return false;
    }
    const std::int64_t apart = current.modified_ns > recorded.modified_ns
                                   ? current.modified_ns - recorded.modified_ns
                                   : recorded.modified_ns - current.modified_ns;
    return coarse_times ? apart <= 2000000000LL : apart == 0;
}

// Reads the record; a line cut short by a crash is ignored.
Reading read_record(const std::filesystem::path& stage) {
    Reading reading;
    std::ifstream in(stage / PublicationRecord::file_name, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        const Json line = Json::parse(text, nullptr, false);
        if (!line.is_object()) {
            continue;
        }
        const std::string kind = line.value("kind", "");
        if (kind == "move") {
            Move move;
            move.part = line.value("part", std::int64_t{0});
            move.target = line.value("target", "");
            move.temporary = line.value("temporary", "");
            move.identity = identity_from(line);
            reading.moves.push_back(std::move(move));
        } else if (kind == "claim") {
            const auto part = line.value("part", std::int64_t{0});
            for (auto& move : reading.moves) {
                if (move.part == part) {
                    move.claim = identity_from(line);
                }
            }
        } else if (kind == "undone") {
            reading.moves.clear();
            reading.complete = false;
        } else if (kind == "complete") {
            reading.complete = true;
        }
    }
    return reading;
}

// A plain name inside its folder: anything else in a record is not ours to follow.
bool plain_name(const std::string& name) {
    const auto path = utf8_path(name);
    return !name.empty() && path.filename() == path && name != "." && name != "..";
}

// Returns how many of our files it took back from the destination.
int undo_moves(const std::filesystem::path& stage, const std::vector<Move>& moves) {
    int undone = 0;
    const auto destination = stage.parent_path();
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (!plain_name(it->target) || !plain_name(it->temporary)) {
            continue;
        }
        const auto target = destination / utf8_path(it->target);
        const auto temporary = stage / utf8_path(it->temporary);
        const auto current = file_identity(target);
        if (!current) {
            continue;
        }
        if (same_file(*current, it->identity, it->claim.has_value())) {
            if (!path_occupied(temporary)) {
                rename_file(target, temporary);
            } else {
                remove_file(target); // a hard link: the data stays under the temporary name
            }
            ++undone;
        } else if (it->claim && current->size == 0 && same_file(*current, *it->claim, true)) {
            remove_file(target); // our empty claim, the data never moved onto it
        }
    }
    return undone;
}

} // namespace

PublicationRecord::PublicationRecord(std::filesystem::path stage) : stage_(std::move(stage)) {
    const auto path = stage_ / file_name;
    file_ = open_append(path);
    if (file_ == nullptr) {
        throw_system_error(path_utf8(path), errno);
    }
    sync_folder(stage_);
}

PublicationRecord::~PublicationRecord() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void PublicationRecord::append(const std::string& lines) {
    const std::string text = lines + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        throw_system_error(path_utf8(stage_ / file_name), errno != 0 ? errno : EIO);
    }
    if (const int code = flush_to_disk(file_); code != 0) {
        throw_system_error(path_utf8(stage_ / file_name), code);
    }
}

void PublicationRecord::moves(const std::vector<Move>& planned) {
    std::string lines;
    for (const Move& move : planned) {
        Json line{{"kind", "move"},
                  {"part", move.part},
                  {"target", path_utf8(move.target.filename())},
                  {"temporary", path_utf8(move.temporary.filename())}};
        line.update(identity_json(move.identity));
        lines +=
            (lines.empty() ? "" : "\n") + line.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (!lines.empty()) {
        append(lines);
    }
}

void PublicationRecord::claim(std::int64_t part, const FileIdentity& placeholder) {
    Json line{{"kind", "claim"}, {"part", part}};
    line.update(identity_json(placeholder));
    append(line.dump());
}

void PublicationRecord::undo() {
    undo_moves(stage_, read_record(stage_).moves);
    append(Json{{"kind", "undone"}}.dump());
}

void PublicationRecord::complete() {
    append(Json{{"kind", "complete"}}.dump());
}

StageRecovery recover_stage(const std::filesystem::path& stage) {
    StageRecovery recovery;
    if (!path_occupied(stage / PublicationRecord::file_name)) {
        return recovery;
    }
    const Reading reading = read_record(stage);
    if (reading.moves.empty()) {
        return recovery;
    }
    for (const auto& move : reading.moves) {
        recovery.targets.push_back(stage.parent_path() / utf8_path(move.target));
    }
    if (reading.complete) {
        recovery.outcome = StageOutcome::Kept;
        return recovery;
    }
    const int undone = undo_moves(stage, reading.moves);
    // All undone: the record has nothing left to finish (it is not reopened to say so, which
    // some FAT drivers cannot do).
    remove_file(stage / PublicationRecord::file_name);
    sync_folder(stage);
    recovery.outcome = undone > 0 ? StageOutcome::Undone : StageOutcome::Nothing;
    return recovery;
}

} // namespace tessvane
