#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace bd {

/// The profile folder: `commandLine` (from `--profile DIR`) when given and not empty, else
/// `$BELTDROP_PROFILE`, else `$XDG_DATA_HOME/beltdrop`, else `$HOME/.local/share/beltdrop`
/// (the account's home when HOME is unset). Absolute when it can be made so; empty only when
/// no home folder can be found at all.
std::filesystem::path ResolveProfileDir(std::optional<std::filesystem::path> commandLine);

/// The preference store file inside profile folder `dir`.
std::filesystem::path StoreFile(const std::filesystem::path& dir);

/// The log file inside profile folder `dir`.
std::filesystem::path LogFile(const std::filesystem::path& dir);

/// Creates `dir` (and its parents) when missing. The error names the folder and why it cannot
/// be used; the caller logs it and falls back to an in-memory store.
std::expected<void, std::string> EnsureProfileDir(const std::filesystem::path& dir);

}  // namespace bd
