// The parts of the embedded update step that read UPDATE.INI, apart from
// the archive and the files they are applied to.
#pragma once

#include <stdint.h>

// nameOffset of an item whose value is too long for a path of 260 bytes: its
// path is left empty, and the item is refused where it would be written.
enum : int32_t { kUpdateItemTooLong = -1 };

// Where the member name begins in an item's path: after the last real
// backslash, 0 when there is none.
int32_t memberNameOffset(const char* path);

// Fills updateItems and updateItemCount from UpdateFile00 on in the file at
// updateIniPath, for selectedType.
void collectUpdateItems();

// The OverwriteOnly setting of the file at updateIniPath.
bool overwriteOnlyIsOn();
