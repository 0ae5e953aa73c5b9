// Holds the desktop of a test's Wine session for as long as the test runs.
//
// Wine's desktop process closes the desktop once the last program using it
// has ended. Under load, the gap between the end of the session's own
// start-up programs and the test program's first window is long enough for
// that: a second desktop process then starts while the first one ends, and
// programs started afterwards take a window number of the first one's for
// the desktop's. Each of them, on closing a window that now has that number,
// has the display refuse a request and dies of the X error. Started before
// the test program, this program takes the desktop first and keeps it until
// the run's wineserver is ended.
#include <windows.h>

#include <stdio.h>

int main() {
    // Starts the desktop process, if there is none yet, and waits for it.
    if (GetDesktopWindow() == NULL) return 1;
    printf("ready\n");
    fflush(stdout);
    for (;;) Sleep(INFINITE);
}
