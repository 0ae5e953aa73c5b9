// The buffer sizes that every part of the setup shares.
#pragma once

#include <windows.h>

enum : int {
    kPathSize = MAX_PATH, // names and paths
    kMessageSize = 1024,  // messages and raw list values
    kNumberSize = 20,     // integer keys
};
