/*
 * Builds ZIP archives through libzip and can afterwards falsify a size recorded in one. Writing
 * gives libzip a callback for each member that produces bytes on request, so a long repeated part
 * is not held in memory. The callback's state points into the caller's members and is released by
 * libzip's free command. Falsifying loads the finished file, walks its directory to the named
 * member and changes four bytes in each of two places.
 */
#include "support/zip_fixture.h"

#include "support/test_dir.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessvane::test {

namespace {

// Reads a ZipMember's bytes for libzip, generating the repeated part on the fly.
struct MemberSource {
    const ZipMember* member = nullptr;
    std::uint64_t position = 0;
    zip_error_t error;

    // Fills the buffer from whichever part position falls in, and returns 0 once the member is
    // exhausted, which libzip takes as the end. With data "ab", unit "xyz", repeat 2 and capacity
    // 4, the first call copies "ab" and "xy"; the second resumes at (4 - 2) % 3 = 2 and copies "z"
    // and "xyz".
    std::size_t read(char* out, std::size_t capacity) {
        const std::uint64_t total = member->size();
        const std::uint64_t head = member->data.size();
        const std::uint64_t middle = member->unit.size() * member->repeat;
        std::size_t done = 0;
        while (done < capacity && position < total) {
            std::size_t take = 0;
            if (position < head) {
                take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(capacity - done, head - position));
                std::memcpy(out + done, member->data.data() + position, take);
            } else if (position < head + middle) {
                const std::uint64_t at = (position - head) % member->unit.size();
                take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(capacity - done, member->unit.size() - at));
                take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(take, head + middle - position));
                std::memcpy(out + done, member->unit.data() + at, take);
            } else {
                const std::uint64_t at = position - head - middle;
                take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(capacity - done, member->suffix.size() - at));
                std::memcpy(out + done, member->suffix.data() + at, take);
            }
            done += take;
            position += take;
        }
        return done;
    }
};

zip_int64_t member_callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<MemberSource*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return static_cast<zip_int64_t>(
            source->read(static_cast<char*>(data), static_cast<std::size_t>(length)));
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = source->member->size();
        // The size is the one value marked valid; libzip works out the CRC and the compressed size
        // itself.
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    // Ends the life of the state allocated in write_zip, so nothing may use it after this.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

std::uint32_t read_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Little-endian: the loop runs from the fourth byte down to the first, so 50 4B 05 06 gives
    // 0x06054B50. A position past the end throws through at().
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

std::size_t read_u16(const std::string& bytes, std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(at))) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
}

void write_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
    std::filesystem::remove(path);
    int code = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (archive == nullptr) {
        throw std::runtime_error("zip_open failed for " + path.string());
    }
    const auto fail = [&](const std::string& what) {
        // The message is copied first because zip_strerror's text belongs to the archive that
        // zip_discard frees.
        const std::string message = what + ": " + zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error(message);
    };
    for (const ZipMember& member : members) {
        // The state keeps a pointer to the member, whose bytes are read in zip_close, so members
        // must stay alive and unchanged until then.
        auto* state = new MemberSource{&member, 0, {}};
        zip_error_init(&state->error);
        zip_source_t* source = zip_source_function(archive, member_callback, state);
        if (source == nullptr) {
            // Without a source libzip will not send the free command, so the state is released
            // here.
            zip_error_fini(&state->error);
            delete state;
            fail("zip_source_function");
        }
        const zip_int64_t index =
            zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes ownership of the source only if the add succeeds.
            zip_source_free(source);
            fail("zip_file_add " + member.name);
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     member.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
            fail("zip_set_file_compression");
        }
    }
    // Compression and writing happen here, so errors in producing member data show up at this
    // point; a failed close leaves the archive open for fail to discard.
    if (zip_close(archive) != 0) {
        fail("zip_close");
    }
}

void set_recorded_size(const std::filesystem::path& path, const std::string& name,
                       std::uint32_t size) {
    std::string bytes = read_file(path);
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) {
        throw std::runtime_error("no end of central directory in " + path.string());
    }
    const std::size_t entries = read_u16(bytes, end + 10);
    std::size_t at = read_u32(bytes, end + 16);
    for (std::size_t i = 0; i < entries; ++i) {
        if (read_u32(bytes, at) != 0x02014b50) {
            throw std::runtime_error("bad central directory in " + path.string());
        }
        const std::size_t name_size = read_u16(bytes, at + 28);
        // A directory entry is 46 fixed bytes plus name, extra field and comment; a 17-byte name
        // with neither of the others puts the next entry 63 bytes on.
        const std::size_t next =
            at + 46 + name_size + read_u16(bytes, at + 30) + read_u16(bytes, at + 32);
        if (bytes.substr(at + 46, name_size) == name) {
            const std::size_t local = read_u32(bytes, at + 42);
            // All ones mean that the real size sits in a ZIP64 extra field, which is not patched
            // here, so such a member is refused.
            if (read_u32(bytes, at + 24) == 0xFFFFFFFF || read_u32(bytes, local) != 0x04034b50) {
                throw std::runtime_error("unexpected layout of " + name);
            }
            write_u32(bytes, at + 24, size);
            write_u32(bytes, local + 22, size);
            write_file(path, bytes);
            return;
        }
        at = next;
    }
    throw std::runtime_error("no member " + name + " in " + path.string());
}

} // namespace tessvane::test
