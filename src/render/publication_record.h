#pragma once
// The record of one publication, kept in the staging folder beside the images it moves and
// flushed to disk before every step. Whoever later holds the folder's owner lock (the batch that
// ran the document, or any later batch into the same destination, from any machine or temp
// folder) can finish the job from this file alone: a publication that completed is kept, one
// that did not is undone. Names are stored relative to the folders, so the record stays valid
// when the destination is reached under another path.

#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessvane {

class PublicationRecord {
public:
    static constexpr const char* file_name = "publication.journal";

    // Starts (or continues) the record in `stage`, whose parent is the destination folder.
    // Throws SystemError.
    explicit PublicationRecord(std::filesystem::path stage);
    ~PublicationRecord();
    PublicationRecord(const PublicationRecord&) = delete;
    PublicationRecord& operator=(const PublicationRecord&) = delete;

    struct Move {
        std::int64_t part = 0;
        std::filesystem::path target;    // in the destination folder
        std::filesystem::path temporary; // in the staging folder
        FileIdentity identity;           // of the temporary file
    };
    // Before the parts move: every move of the set, flushed once.
    void moves(const std::vector<Move>& planned);
    void move(std::int64_t part, const std::filesystem::path& target,
              const std::filesystem::path& temporary, const FileIdentity& identity) {
        moves({Move{part, target, temporary, identity}});
    }
    // Where the volume has no hard links: the empty file that claims the part's final name.
    void claim(std::int64_t part, const FileIdentity& placeholder);
    // Undoes the moves recorded since the last undo (newest first), then notes that they are
    // undone. Files under the final names that are not ours are never touched. Throws
    // SystemError when a file of ours cannot be moved back.
    void undo();
    // Every part is in place and the destination folder flushed: the publication stands.
    void complete();

private:
    void append(const std::string& lines);
    std::filesystem::path stage_;
    std::FILE* file_ = nullptr;
};

enum class StageOutcome {
    Nothing, // no record, or nothing moved
    Kept,    // the publication had completed; its images stay
    Undone,  // it had not, and some images had moved: they went back into the staging folder
};

struct StageRecovery {
    StageOutcome outcome = StageOutcome::Nothing;
    std::vector<std::filesystem::path> targets; // the final paths concerned, in part order
};

// Finishes the publication recorded in `stage` after its writer has gone: keeps a completed one,
// undoes the rest, and then removes the record of an undone one. The caller holds the folder's
// owner lock. Throws SystemError when a file of ours cannot be moved back (the record is then
// left, so that a later attempt tries again).
StageRecovery recover_stage(const std::filesystem::path& stage);

} // namespace tessvane
