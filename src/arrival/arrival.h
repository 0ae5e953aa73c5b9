// The comparison of a tried installation with what the setup's own code
// says it installs: run in the prefix where the disc's SETUP.EXE has just
// installed one type, it reads SETUP.INI with the setup's loader, lays out
// every item's copy with the setup's copy plan, and compares what arrived
// item by item (files byte for byte against the disc, corrected files
// against the update archive's members, shortcuts, records, the DirectX
// call and the follow-up program's file). Texts are code page 932 inside;
// the report is written as UTF-8.
#pragma once

#include <windows.h>

#include "config/setup_state.h"

#include <string>
#include <vector>

struct ArrivalRun {
    int type = -1;
    std::string mainDisc;     // ends in a backslash
    std::string discs[10];    // further discs by number; empty: not given
    std::string updateFolder; // the extracted update archive; empty: none
    std::string directXLog;   // the stand-in library's record
    std::string directXRoot;  // the root path the setup must hand it
    std::string startedLog;   // the watcher's record of the programs started; empty: none
    char installDir[MAX_PATH] = {};
    // The installation's relative paths that corrected files write,
    // lower-cased: compared against the archive, not the disc.
    std::vector<std::string> correctedPaths;
    // UPDATE.INI of the update folder, and the corrected files it gives
    // this type, as the setup's reader collects them.
    std::string updateIni;
    UpdateItem updateItems[kMaxUpdateItems] = {};
    int32_t updateItemCount = 0;
    // The relative paths the copy put in place, lower-cased.
    std::vector<std::string> copiedPaths;
    int differences = 0;
    int warnings = 0;
    int compared = 0;
};

void say(const std::string& text);
// A difference between what arrived and what the setup's code says.
void difference(ArrivalRun& run, const std::string& text);
// What the setup installs as its code says, but not as the disc lists it.
void arrivalWarning(ArrivalRun& run, const std::string& text);

std::string lowered(const std::string& text);

void readCorrectedFiles(ArrivalRun& run);
void compareCopiedItems(ArrivalRun& run);
void compareCorrectedFiles(ArrivalRun& run);
void compareRecords(ArrivalRun& run);
void compareShortcuts(ArrivalRun& run);
void compareDirectXCall(ArrivalRun& run);
void compareFollowUpProgram(ArrivalRun& run);
