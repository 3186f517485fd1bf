/*
 * Gives the store's code its small SQLite and path helpers: sorting and wording error codes,
 * running one-off SQL, building names and URIs, and turning a stored row into a typed value. The
 * helpers share no state; connections and rows come from the caller and stay the caller's to
 * close. Failures come back as codes, texts or `std::expected` errors for the caller to act on.
 */
#include "engine/store/SqliteSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>

#include <fmt/format.h>

namespace bd::sqlite {

bool IsDamage(int rc) {
  // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // The connection describes only its latest call, so a success since the failure leaves "not an
  // error"; the text for `rc` then stands in.
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

int Exec(sqlite3* db, std::string_view sql) {
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

std::expected<std::string, int> PragmaText(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(rc);
  std::string result;
  rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_DONE;
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return std::unexpected(rc);
  return result;
}

std::string FileUri(const std::filesystem::path& path) {
  std::string uri = "file:";
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(path, ignored);
  // A raw '?' or '#' would end the path inside the URI, so "a?b" becomes "a%3Fb".
  for (unsigned char c : (full.empty() ? path : full).string()) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri + "?immutable=1";
}

std::string Shortened(std::string_view report) {
  std::string text;
  for (int line = 0; line < 3 && !report.empty(); ++line) {
    size_t end = std::min(report.find('\n'), report.size());
    if (!text.empty()) text += "; ";
    text += report.substr(0, end);
    report.remove_prefix(std::min(end + 1, report.size()));
  }
  if (!report.empty()) text += "; ...";
  return text;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  return std::filesystem::path(path.string() + std::string(suffix));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ignored;
  // The link itself is looked at, not its target; a failed lookup counts as nothing there.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::expected<PreferenceCache::Value, std::string> ReadValue(sqlite3_stmt* row) {
  const unsigned char* typeText = sqlite3_column_text(row, 1);
  std::string_view type = typeText != nullptr ? reinterpret_cast<const char*>(typeText) : "";
  // The storage class is taken before any column read, since SQLite leaves it undefined after a
  // type conversion.
  int storage = sqlite3_column_type(row, 2);
  if (type == "int") {
    int64_t value = sqlite3_column_int64(row, 2);
    if (storage != SQLITE_INTEGER || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
      return std::unexpected("not a 32-bit integer");
    return static_cast<int32_t>(value);
  }
  if (type == "float") {
    if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();  // NaN is kept as NULL
    double value = sqlite3_column_double(row, 2);
    if ((storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) ||
        (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()))
      return std::unexpected("not a float");
    return static_cast<float>(value);
  }
  if (type == "text") {
    if (storage != SQLITE_TEXT) return std::unexpected("not text");
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
    // The byte count, asked for after the text, keeps embedded NUL characters.
    return std::string(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
  }
  return std::unexpected(fmt::format("unknown type '{}'", type));
}

}  // namespace bd::sqlite
