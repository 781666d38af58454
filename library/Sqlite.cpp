/*
 * Wraps a connection and its prepared statements so that a failing SQLite call becomes a TError. A
 * statement is prepared against a database, bound, stepped until Step returns false, and Reset
 * before it is bound again. It keeps a reference to its TDatabase for error messages, so the
 * database must outlive it.
 */
#include "Sqlite.h"

namespace trailscope::sqlite {

TDatabase::TDatabase(const std::string& file, int flags) {
    const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. The message belongs to
        // that connection, so it is copied before the close, and the close is done here because a
        // constructor that throws runs no destructor.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw TError(code, message);
    }
    sqlite3_extended_result_codes(db_, 1);
}

void TDatabase::Fail(int code) const {
    throw TError(code, sqlite3_errmsg(db_));
}

// Runs one or more statements separated by semicolons and drops any rows. Those before a failing
// one have already run.
void TDatabase::Execute(const std::string& sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The text is SQLite's own allocation: copied first, then freed, before the throw.
        const std::string text = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw TError(code, text);
    }
}

TStatement::TStatement(const TDatabase& db, std::string_view sql) : db_(db) {
    const int code =
        sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (code != SQLITE_OK)
        db.Fail(code);
}

TStatement& TStatement::Bind(int i, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(statement_, i, value); code != SQLITE_OK)
        db_.Fail(code);
    return *this;
}

TStatement& TStatement::Bind(int i, double value) {
    if (const int code = sqlite3_bind_double(statement_, i, value); code != SQLITE_OK)
        db_.Fail(code);
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's buffer may go before Step.
TStatement& TStatement::Bind_Bytes(int i, std::string_view bytes) {
    if (const int code = sqlite3_bind_blob64(statement_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        db_.Fail(code);
    return *this;
}

TStatement& TStatement::Bind_Null(int i) {
    if (const int code = sqlite3_bind_null(statement_, i); code != SQLITE_OK)
        db_.Fail(code);
    return *this;
}

bool TStatement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Fail never returns, so no value is needed after it.
    db_.Fail(code);
}

void TStatement::Reset() {
    sqlite3_reset(statement_);
    // A reset alone keeps the old parameters; clearing them makes one that is not bound again NULL
    // instead of the previous row's value.
    sqlite3_clear_bindings(statement_);
}

// NULL and an empty blob both give an empty string; Is_Null tells them apart.
std::string TStatement::Bytes(int i) const {
    const void* data = sqlite3_column_blob(statement_, i);
    const int size = sqlite3_column_bytes(statement_, i);
    return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                           : std::string();
}

} // namespace trailscope::sqlite
