/*
 * Holds the shared call table, all zero from program start.
 */
#include "common/seams.h"

#include <string.h>

Seams g_seams;

void resetSeams() {
    // Zero bytes read as NULL and false, so new entries need no line here.
    memset(&g_seams, 0, sizeof g_seams);
}
