// The check that the setup runs in code page 932, made before anything else.
#pragma once

// True when the process's ANSI code page is not 932: the user has been told
// in a box that the setup needs the Japanese system locale, and the run must
// end without reading the disc or writing anything.
bool refuseForeignCodePage();
