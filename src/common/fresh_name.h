// The fresh name a file is written under before it is renamed over its
// own: NAME.PID.N, with the writer's process id in eight lower-case
// hexadecimal digits and the try N in decimal, 0 to kFreshNameTries - 1.
#pragma once

enum : unsigned {
    // Names taken already (a crash between the write and the rename, or
    // names planted to block the write) are passed over; this many in a
    // row end the attempt.
    kFreshNameTries = 64,
};

// True when fileName (a name in a folder, no path) is exactly a fresh name
// of name as the writer makes it; any other form (a backup copy, a longer
// or shorter number, upper-case digits) is not.
bool isFreshNameOf(const char* fileName, const char* name);
