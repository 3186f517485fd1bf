#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/store/SqlitePreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

/// Small helpers around SQLite calls shared by the store, its writer and its checkpointer.
namespace bd::sqlite {

/// Rewrites the store's format version: the smallest write there is (one page), used to start
/// or rewind the log.
inline constexpr const char* kLogWrite = "BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT";

/// Whether `rc` says the file is not a store we can read (moved aside, never overwritten).
bool IsDamage(int rc);
/// The connection's message for `rc`, or SQLite's text for the code.
std::string ErrorText(sqlite3* db, int rc);
/// Runs `sql` (one or more statements, rows ignored).
int Exec(sqlite3* db, std::string_view sql);
/// Runs a pragma and returns its first result column, or the SQLite error code.
std::expected<std::string, int> PragmaText(sqlite3* db, const char* sql);
/// `file:` URI for `path`, for the read-only immutable open.
std::string FileUri(const std::filesystem::path& path);
/// The first lines of a check report, on one line.
std::string Shortened(std::string_view report);
/// Local time as YYYYmmdd-HHMMSS, for the names of moved-aside files.
std::string Timestamp();
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix);
/// Whether anything (a file, a folder, a dangling link) is at `path`.
bool Exists(const std::filesystem::path& path);
/// Reads one row of `prefs(key, type, value)`; the error names what is wrong with it.
std::expected<PreferenceCache::Value, std::string> ReadValue(sqlite3_stmt* row);

}  // namespace bd::sqlite
