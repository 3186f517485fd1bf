/*
 * Implements the typed preference cache that the in-memory store uses, along with the factories
 * that choose between that store and the SQLite one. A setter finds or creates the key's entry,
 * stores the new value and puts the entry on the pending list; getters read the same entries, so a
 * write shows at once. Once a commit has succeeded, `MarkCommitted` empties that list and drops
 * the removed keys. The list holds addresses of map entries, so an entry must stay in the map
 * while it is listed.
 */
#include "engine/store/PreferenceStore.h"

#include <bit>

#include "engine/store/SqlitePreferenceStore.h"

namespace bd {
namespace {

/// The store for tests and for sessions without a usable file: a commit only forgets the marks.
class MemoryPreferenceStore final : public CachedPreferenceStore {
 public:
  bool Commit() override {
    cache.MarkCommitted();
    return true;
  }
  const std::filesystem::path& File() const override { return file; }

 private:
  std::filesystem::path file;
};

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::CreateInMemory() {
  return std::make_unique<MemoryPreferenceStore>();
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file) {
  return SqlitePreferenceStore::Open(file, StoreOptions{});
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file,
                                                       const StoreOptions& options) {
  return SqlitePreferenceStore::Open(file, options);
}

int32_t PreferenceCache::GetInt(std::string_view key, int32_t defaultValue) const {
  auto found = entries.find(key);
  if (found == entries.end()) return defaultValue;
  const int32_t* held = std::get_if<int32_t>(&found->second.value);
  return held != nullptr ? *held : defaultValue;
}

float PreferenceCache::GetFloat(std::string_view key, float defaultValue) const {
  auto found = entries.find(key);
  if (found == entries.end()) return defaultValue;
  const float* held = std::get_if<float>(&found->second.value);
  return held != nullptr ? *held : defaultValue;
}

std::string PreferenceCache::GetString(std::string_view key, std::string_view defaultValue) const {
  auto found = entries.find(key);
  if (found == entries.end()) return std::string(defaultValue);
  const std::string* held = std::get_if<std::string>(&found->second.value);
  return held != nullptr ? *held : std::string(defaultValue);
}

bool PreferenceCache::Has(std::string_view key) const {
  auto found = entries.find(key);
  return found != entries.end() && !std::holds_alternative<std::monostate>(found->second.value);
}

// Writing the value already held marks nothing, so a key set every frame costs no commit until it
// changes. The comparison is with the cached value, not the committed one: 5 committed, then 7,
// then 5 again still leaves the key pending.
void PreferenceCache::SetInt(std::string_view key, int32_t value) {
  Map::value_type& slot = Slot(key);
  const int32_t* held = std::get_if<int32_t>(&slot.second.value);
  if (held != nullptr && *held == value) return;
  slot.second.value = value;
  MarkPending(slot);
}

void PreferenceCache::SetFloat(std::string_view key, float value) {
  Map::value_type& slot = Slot(key);
  // Bits, not ==: NaN must stay settable and -0.0 must replace 0.0.
  const float* held = std::get_if<float>(&slot.second.value);
  // 0.0 is 0x00000000 and -0.0 is 0x80000000, so they differ here, while a NaN rewritten with the
  // same bits counts as unchanged and does not become pending every frame.
  if (held != nullptr && std::bit_cast<uint32_t>(*held) == std::bit_cast<uint32_t>(value)) return;
  slot.second.value = value;
  MarkPending(slot);
}

void PreferenceCache::SetString(std::string_view key, std::string_view value) {
  Map::value_type& slot = Slot(key);
  if (std::string* held = std::get_if<std::string>(&slot.second.value)) {
    if (*held == value) return;
    held->assign(value);  // reuses the buffer of a value rewritten every frame
  } else {
    slot.second.value = std::string(value);
  }
  MarkPending(slot);
}

void PreferenceCache::Delete(std::string_view key) {
  auto found = entries.find(key);
  if (found == entries.end() || std::holds_alternative<std::monostate>(found->second.value)) return;
  // The entry stays as a marker, so the removal is pending like a write; reads already treat it as
  // absent, and `MarkCommitted` erases it.
  found->second.value = std::monostate{};
  MarkPending(*found);
}

// Enters the value as not pending, since it comes from storage and needs no writing back.
void PreferenceCache::Load(std::string key, Value value) {
  entries.insert_or_assign(std::move(key), Entry{std::move(value), false});
}

// Both go together: the pending list points into the entries.
void PreferenceCache::Clear() {
  pending.clear();
  entries.clear();
}

void PreferenceCache::MarkCommitted() {
  for (Map::value_type* slot : pending) {
    // A removed key has nothing left to keep once committed. Erasing goes through an iterator, as
    // the key passed to `find` lives in the entry being destroyed.
    if (std::holds_alternative<std::monostate>(slot->second.value))
      entries.erase(entries.find(slot->first));
    else
      slot->second.pending = false;
  }
  pending.clear();
}

PreferenceCache::Map::value_type& PreferenceCache::Slot(std::string_view key) {
  auto found = entries.find(key);
  if (found == entries.end()) found = entries.emplace(std::string(key), Entry{}).first;
  return *found;
}

// The flag keeps an entry on the list at most once, however often it changes between commits; a
// second listing would leave `MarkCommitted` a dangling pointer after erasing a removed key.
void PreferenceCache::MarkPending(Map::value_type& slot) {
  if (slot.second.pending) return;
  slot.second.pending = true;
  pending.push_back(&slot);
}

}  // namespace bd
