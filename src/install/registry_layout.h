// Where the setup keeps its records in the registry: the writers, the
// rollback that takes them back, the start that reads them and the tools
// that look at them all name them from here.
#pragma once

// The game's key below HKEY_CURRENT_USER, with CompanyName and GameDir.
inline constexpr char kGameKeyFormat[] = "Software\\%s\\%s";
// The game's own subkey that the rollback removes before the game's key.
inline constexpr char kGameSystemSubkey[] = "\\System";
// The entry of the list of installed programs below HKEY_LOCAL_MACHINE,
// with GameDir.
inline constexpr char kUninstallKeyFormat[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s";

// The values of the game's key.
inline constexpr char kInstallPathValue[] = "InstPath";
inline constexpr char kInstallModeValue[] = "InstMode";
inline constexpr char kDataPathValue[] = "DataPath";
inline constexpr char kGameInstanceIdValue[] = "GUIDGameExplorerInstall";
// The values of the uninstall entry.
inline constexpr char kDisplayNameValue[] = "DisplayName";
inline constexpr char kUninstallStringValue[] = "UninstallString";
