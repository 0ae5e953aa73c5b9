// The parts of the embedded update step that the disc checker shares: the
// opening of the update archive with its UPDATE.INI, and the reading of
// UPDATE.INI, apart from the files they are applied to.
#pragma once

#include <stdint.h>

#include "archive/archive_reader.h"
#include "config/setup_state.h"

// The keys of UPDATE.INI: the items UpdateFile00, UpdateFile01, ... (two
// digits) and the OverwriteOnly switch, in the section [UPDATE].
inline constexpr char kUpdateSection[] = "UPDATE";
inline constexpr char kUpdateFileKey[] = "UpdateFile"; // without its number
inline constexpr char kOverwriteOnlyKey[] = "OverwriteOnly";
enum : int { kUpdateKeyNameSize = 16 };
// The full name of item key `number` (0 to 99).
bool updateFileKeyName(int number, char (&name)[kUpdateKeyNameSize]);

// nameOffset of an item whose value is too long for a path of 260 bytes: its
// path is left empty, and the item is refused where it would be written.
enum : int32_t { kUpdateItemTooLong = -1 };

// Fills items from UpdateFile00 on in the UPDATE.INI at iniPath, for the
// installation type type (0 to 2), and returns how many it filled.
int32_t collectUpdateItems(const char* iniPath, int32_t type, UpdateItem (&items)[kMaxUpdateItems]);

// The OverwriteOnly setting of the UPDATE.INI at iniPath.
bool overwriteOnlyIsOn(const char* iniPath);

// The update archive of size bytes at bytes (null: there is none) opened
// into archive. False when there are no bytes or its directory cannot be
// read; shows no message.
bool openUpdateArchive(const uint8_t* bytes, uint32_t size, OpenedArchive* archive);

// The archive's UPDATE.INI extracted into folder; iniPath is where it
// went. False when its path would not fit, or after the box of the
// extraction (extractArchiveMember) when it cannot be extracted.
bool extractUpdateIni(const OpenedArchive& archive, const char* folder, char (&iniPath)[kPathSize]);
