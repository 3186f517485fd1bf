#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "engine/text/BigAmount.h"

namespace bd {

class PreferenceStore;

/// Readers of the game's stored progress that treat a damaged value as damage: a value of
/// another storage type, a level outside what the game can reach, an amount that is not a
/// finite number. Each is logged once per store and replaced by a usable value; nothing stored
/// is changed by reading.
namespace StoredValues {

/// The level under `key`, 0 when absent, within 0..`maxLevel`: a negative level reads as 0,
/// a larger one as `maxLevel`, a value of another type as 0.
int32_t ReadLevel(const PreferenceStore& prefs, std::string_view key, int32_t maxLevel);

/// The fraction under `key` (a float), 0 when absent, within 0..1: not a number or another
/// type reads as 0.
float ReadFraction(const PreferenceStore& prefs, std::string_view key);

/// The text under `key`, or `defaultValue` when absent. A whole number stored as an integer
/// reads as its decimal text (the stored amount forms accept it); a float is logged and
/// reads as `defaultValue`.
std::string ReadNumberText(const PreferenceStore& prefs, std::string_view key, std::string_view defaultValue);

/// `text` read as a stored amount that a wallet can hold: the reader's failures, and
/// not-a-number and infinite amounts (which nothing could ever be bought against), are errors.
std::expected<BigAmount, std::string> ParseFiniteAmount(std::string_view text);

/// `text` as a log shows it: the first 40 characters and the length of a longer text.
std::string Shortened(std::string_view text);

}  // namespace StoredValues
}  // namespace bd
