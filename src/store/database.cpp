/*
 * Wraps an SQLite connection and its prepared statements in owners that release them and turn
 * failing result codes into Error. Database::open makes the connection and prepare compiles a
 * statement on it; the statement is then bound, stepped row by row and read through the column
 * getters, or given all its values and finished by run. A statement keeps a plain pointer to the
 * connection, from which its error messages are read.
 */
#include "store/database.h"

#include "base/errors.h"
#include "base/texts.h"
#include "platform/utf8_path.h"

#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace tessvane {

namespace {

// The library's description; for a full disk also which disk: the folder of the database file.
std::string database_message(sqlite3* db, int code, const std::string& description) {
    // The low byte is the primary code, the higher bits only refine it: SQLITE_IOERR_READ, 266,
    // masks to 10, SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_FULL && db != nullptr) {
        const char* file = sqlite3_db_filename(db, "main");
        // In-memory and temporary databases have no file name, so they get the plain message.
        if (file != nullptr && *file != '\0') {
            return text(Texts::tr("数据库错误：%1（%2 所在的磁盘已满）"), description,
                        path_utf8(utf8_path(file).parent_path()));
        }
    }
    return text(Texts::tr("数据库错误：%1"), description);
}

[[noreturn]] void fail_db(sqlite3* db, int code) {
    // The connection describes its most recent failed call, so this must run before another call
    // on it.
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw Error(database_message(db, code, message ? message : "unknown"));
}

// SQLite's memory statistics take a process-wide mutex on every allocation and release; nothing
// here reads them or sets a heap limit. The setting is only accepted before SQLite starts, so
// it is made once, before the first connection of the process.
void configure_sqlite() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

Database Database::open(const std::filesystem::path& path) {
    configure_sqlite();
    Database db;
    const std::string name = path_utf8(path);
    const int rc = sqlite3_open_v2(name.c_str(), &db.handle_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which must be closed. The message belongs
        // to that handle and is copied first.
        std::string message = db.handle_ ? sqlite3_errmsg(db.handle_) : sqlite3_errstr(rc);
        db.close();
        throw Error(text(Texts::tr("数据库错误：%1"), message));
    }
    // A lock held by another connection is retried for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(db.handle_, 5000);
    return db;
}

Database::Database(Database&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Database::~Database() {
    close();
}

void Database::close() noexcept {
    if (handle_ != nullptr) {
        // With statements still open, this form defers the real close until the last one is
        // finalised, so a Statement may be destroyed after its Database.
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
}

void Database::exec(const std::string& sql) {
    char* message = nullptr;
    // Runs each statement in `sql` in turn and stops at the first failure; earlier ones stay in
    // effect unless a transaction is rolled back.
    const int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string description = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw Error(database_message(handle_, rc, description));
    }
}

Statement Database::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // Compiles only the first statement in `sql`; the position of any text after it is not asked
    // for.
    const int rc =
        sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        fail_db(handle_, rc);
    }
    return Statement(handle_, stmt);
}

std::int64_t Database::changes() const {
    return sqlite3_changes(handle_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::fail() const {
    // The code matters little here: with a connection, the text comes from the bind that just
    // failed.
    fail_db(db_, SQLITE_ERROR);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        fail();
    }
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) {
        fail();
    }
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLite takes its own copy, so `value` may go away right after the call.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        fail();
    }
    return *this;
}

// Binds without copying: the bytes must stay alive and unchanged until the parameter is bound
// again, reset() clears it or the statement is destroyed.
Statement& Statement::bind_view(int index, std::string_view value) {
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC) != SQLITE_OK) {
        fail();
    }
    return *this;
}

Statement& Statement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
        fail();
    }
    return *this;
}

void Statement::run(const std::vector<SqlValue>& values) {
    // SQLite refuses to bind on a statement that is still being stepped. This also clears old
    // values, so parameters beyond the end of `values` are NULL.
    reset();
    // Parameters count from 1, columns from 0. Three values go to parameters 1, 2 and 3, with
    // std::monostate bound as NULL.
    int index = 1;
    for (const auto& value : values) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    bind_null(index);
                } else {
                    bind(index, v);
                }
            },
            value);
        ++index;
    }
    // Rows are discarded; stepping to the end makes the statement take full effect.
    while (step()) {
    }
    reset();
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    fail_db(db_, rc);
}

void Statement::reset() {
    // The result repeats the failure of the last step, which step() has already thrown. Resetting
    // alone would keep the bound values.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::column_int(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

double Statement::column_double(int index) const {
    return sqlite3_column_double(stmt_, index);
}

std::string Statement::column_text(int index) const {
    // The text is fetched before its size, since fetching may convert the value to UTF-8 and
    // change its length. NULL becomes an empty string; column_is_null tells the two apart.
    const auto* text = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

bool Statement::column_is_null(int index) const {
    // Ask this before reading the column as another type: after a conversion SQLite leaves the
    // reported type undefined.
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

} // namespace tessvane
