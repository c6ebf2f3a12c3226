/*
 * Opens a ZIP package through libzip and hands out its members by index, in pieces or as a copied
 * file. find or require turns a name into an index, which then goes to recorded_size, a
 * MemberReader or copy_member; from there on the name serves only for error texts. A reader
 * borrows the archive's libzip handle, so the Archive must outlive it.
 */
#include "prepare/docx_archive.h"

#include "base/errors.h"
#include "base/texts.h"
#include "model/job_context.h"
#include "platform/files.h"
#include "platform/utf8_path.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace tessvane::docx {

namespace {

namespace fs = std::filesystem;

std::string inconsistent_member(const std::string& member) {
    return text(Texts::tr("DOCX 压缩包已损坏：%1 解压后的数据多于压缩包记录的大小。"), member);
}

std::string zip_code_text(int code) {
    // No archive handle exists when zip_open fails, so the text comes from the bare code. It is
    // copied into a string before zip_error_fini frees what it may point to.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

} // namespace

Archive::Archive(const fs::path& path) {
    int code = 0;
    zip_ = zip_open(path_utf8(path).c_str(), ZIP_RDONLY, &code);
    if (zip_ == nullptr) {
        throw Error(zip_code_text(code));
    }
}

Archive::~Archive() {
    zip_discard(zip_);
}

std::optional<std::uint64_t> Archive::find(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<zip_uint64_t>(index);
}

std::uint64_t Archive::require(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        throw Error(std::string(zip_strerror(zip_)) + ": " + name);
    }
    return static_cast<zip_uint64_t>(index);
}

std::uint64_t Archive::recorded_size(std::uint64_t index, const std::string& name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip_, index, 0, &stat) != 0) {
        throw Error(std::string(zip_strerror(zip_)) + ": " + name);
    }
    // libzip flags the fields it filled in; without this bit stat.size means nothing.
    if ((stat.valid & ZIP_STAT_SIZE) == 0) {
        throw Error(zip_code_text(ZIP_ER_INCONS) + ": " + name);
    }
    return stat.size;
}

// name_ is declared before expected_, so it is ready for that initializer, while the parameter has
// already been moved from. If opening fails the destructor does not run, so zip_fclose gets no
// null handle.
MemberReader::MemberReader(const Archive& archive, std::uint64_t index, std::string name)
    : name_(std::move(name)), expected_(archive.recorded_size(index, name_)) {
    file_ = zip_fopen_index(archive.get(), index, 0);
    if (file_ == nullptr) {
        throw Error(std::string(zip_strerror(archive.get())) + ": " + name_);
    }
}

MemberReader::~MemberReader() {
    zip_fclose(file_);
}

std::size_t MemberReader::read(char* buffer, std::size_t capacity) {
    // Ask for one byte more than is left, so that data beyond the recorded size shows.
    const std::uint64_t allowed = expected_ - done_ + 1;
    // With 10 bytes recorded and 10 read, one more is still asked for: getting none is the normal
    // end, getting one makes done_ 11 and fails. A capacity of 0 would look like the end of the
    // member.
    const auto wanted = static_cast<zip_uint64_t>(std::min<std::uint64_t>(capacity, allowed));
    const zip_int64_t got = zip_fread(file_, buffer, wanted);
    if (got < 0) {
        throw Error(std::string(zip_file_strerror(file_)) + ": " + name_);
    }
    done_ += static_cast<std::uint64_t>(got);
    if (done_ > expected_) {
        throw Error(inconsistent_member(name_));
    }
    return static_cast<std::size_t>(got);
}

void copy_member(const Archive& archive, std::uint64_t index, const std::string& name,
                 const fs::path& path, const JobContext& context) {
    MemberReader member(archive, index, name);
    std::error_code ignored;
    fs::remove(path, ignored); // a file left by an earlier run in this work folder
    std::unique_ptr<std::FILE, FileCloser> file(create_exclusive(path));
    if (!file) {
        const int error_number = errno;
        throw_system_error(text(Texts::tr("无法创建图片文件 %1"), path_utf8(path)), error_number);
    }
    std::vector<char> chunk(chunk_bytes);
    try {
        for (;;) {
            context.check();
            const std::size_t got = member.read(chunk.data(), chunk.size());
            if (got == 0) {
                break;
            }
            if (std::fwrite(chunk.data(), 1, got, file.get()) != got) {
                const int error_number = errno;
                throw_system_error(text(Texts::tr("无法写入图片文件 %1"), path_utf8(path)),
                                   error_number);
            }
        }
        // Buffered data may reach the disk only now, so the result is checked. release() comes
        // first to keep the deleter from closing the file again.
        if (std::fclose(file.release()) != 0) {
            const int error_number = errno;
            throw_system_error(text(Texts::tr("无法写入图片文件 %1"), path_utf8(path)),
                               error_number);
        }
    } catch (...) {
        // Closed before the removal, because Windows generally refuses to delete an open file.
        // After a failed fclose above, this does nothing.
        file.reset();
        fs::remove(path, ignored);
        throw;
    }
}

} // namespace tessvane::docx
