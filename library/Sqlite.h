#pragma once

// The few parts of SQLite's C API the library uses, owned by objects that close what they open.
// The C API rather than a C++ wrapper: it is what every system ships, Windows' build included.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trailscope::sqlite {

// A failure of SQLite, with its result code (SQLITE_NOTADB, SQLITE_BUSY, ...).
class TError : public std::runtime_error {
  public:
    TError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }
    // Not a database, or a damaged one: what a scan builds anew.
    bool Damaged() const {
        const int primary = code_ & 0xFF;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    }

  private:
    int code_;
};

class TDatabase {
  public:
    // Throws TError; flags as sqlite3_open_v2 takes them.
    TDatabase(const std::string& file, int flags);
    ~TDatabase() { sqlite3_close_v2(db_); }
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    void Execute(const std::string& sql);
    sqlite3* Handle() const { return db_; }
    std::int64_t Last_Row() const { return sqlite3_last_insert_rowid(db_); }
    [[noreturn]] void Fail(int code) const;

  private:
    sqlite3* db_ = nullptr;
};

class TStatement {
  public:
    TStatement(const TDatabase& db, std::string_view sql);
    ~TStatement() { sqlite3_finalize(statement_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Parameters count from 1, as SQLite's do; bytes go in as blobs, kept as they are.
    TStatement& Bind(int i, std::int64_t value);
    TStatement& Bind(int i, double value);
    TStatement& Bind_Bytes(int i, std::string_view bytes);
    TStatement& Bind_Null(int i);
    template <class T> TStatement& Bind(int i, const std::optional<T>& value) {
        return value ? Bind(i, *value) : Bind_Null(i);
    }
    // A row came: true; done: false.
    bool Step();
    // Ready to run again with new parameters.
    void Reset();

    // Columns count from 0.
    bool Is_Null(int i) const { return sqlite3_column_type(statement_, i) == SQLITE_NULL; }
    std::int64_t Integer(int i) const { return sqlite3_column_int64(statement_, i); }
    double Real(int i) const { return sqlite3_column_double(statement_, i); }
    std::string Bytes(int i) const;

  private:
    const TDatabase& db_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace trailscope::sqlite
