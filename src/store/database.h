#pragma once
// A thin RAII wrapper over one SQLite connection and its prepared statements.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessvane {

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

class Statement;

// One connection. Errors throw tessvane::Error with SQLite's own message.
class Database {
public:
    // Opens (creating if needed) the database file.
    static Database open(const std::filesystem::path& path);
    Database() = default;
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    bool is_open() const { return handle_ != nullptr; }
    // Runs one or more statements without results.
    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);
    // Rows inserted, changed or deleted by the most recent such statement on this connection.
    std::int64_t changes() const;
    // Closes the connection; safe to call twice. Finalise statements first.
    void close() noexcept;

private:
    ::sqlite3* handle_ = nullptr;
    friend class Statement;
};

// A prepared statement. Bind by 1-based position, then step.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, const std::string& value);
    // Binds text without copying it: `value` must stay alive and unchanged until the steps that
    // use it are done, and the position must be bound again before any later step.
    Statement& bind_view(int index, std::string_view value);
    Statement& bind_null(int index);
    // Binds values to positions 1..n, resets and runs the statement to completion.
    void run(const std::vector<SqlValue>& values = {});
    // Advances to the next row; false when done.
    bool step();
    void reset();

    std::int64_t column_int(int index) const;
    double column_double(int index) const;
    std::string column_text(int index) const;
    bool column_is_null(int index) const;

private:
    Statement(::sqlite3* db, ::sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    [[noreturn]] void fail() const;
    ::sqlite3* db_ = nullptr;
    ::sqlite3_stmt* stmt_ = nullptr;
    friend class Database;
};

} // namespace tessvane
