// The parts of the embedded update step that read UPDATE.INI, apart from
// the archive and the files they are applied to.
#pragma once

#include <stdint.h>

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

// Fills updateItems and updateItemCount from UpdateFile00 on in the file at
// updateIniPath, for selectedType.
void collectUpdateItems();

// The OverwriteOnly setting of the file at updateIniPath.
bool overwriteOnlyIsOn();
