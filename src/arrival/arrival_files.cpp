#include "arrival/arrival.h"

#include "common/common.h"
#include "config/config.h"
#include "install/copy_plan.h"
#include "install/embedded_update.h"

#include <algorithm>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), lowered(entry)) != list.end();
}

// Why the file at `arrived` is not the file at `expected`, or empty.
std::string byteDifference(const std::string& expected, const std::string& arrived) {
    HANDLE want = CreateFileA(expected.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (want == INVALID_HANDLE_VALUE) return "its source " + expected + " cannot be read";
    HANDLE got = CreateFileA(arrived.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (got == INVALID_HANDLE_VALUE) {
        CloseHandle(want);
        DWORD attributes = GetFileAttributesA(arrived.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return "a folder arrived at its place";
        return "it did not arrive";
    }
    std::string why;
    static char wanted[1 << 16], landed[1 << 16];
    unsigned long long offset = 0;
    for (;;) {
        DWORD wantRead = 0, gotRead = 0;
        if (!ReadFile(want, wanted, sizeof wanted, &wantRead, NULL) ||
            !ReadFile(got, landed, sizeof landed, &gotRead, NULL)) {
            why = "it cannot be read back";
            break;
        }
        DWORD common = wantRead < gotRead ? wantRead : gotRead;
        if (!bytesEqual(wanted, landed, common)) {
            DWORD at = 0;
            while (at < common && wanted[at] == landed[at]) ++at;
            why = "its bytes differ from byte " + std::to_string(offset + at) + " on";
            break;
        }
        if (wantRead != gotRead) {
            LARGE_INTEGER wantSize = {}, gotSize = {};
            GetFileSizeEx(want, &wantSize);
            GetFileSizeEx(got, &gotSize);
            why = "it arrived with " + std::to_string(gotSize.QuadPart) + " bytes of " +
                  std::to_string(wantSize.QuadPart);
            break;
        }
        if (wantRead == 0) break;
        offset += wantRead;
    }
    CloseHandle(want);
    CloseHandle(got);
    return why;
}

struct ItemWalk {
    ArrivalRun* run;
    std::string key;   // InstallFilesN and the item, for the report
};

// One file of the copy: its source on the disc and where it must stand
// below installDir. A file that a corrected file replaces is compared with
// the archive's member instead.
void compareFile(ItemWalk& walk, const std::string& source, const std::string& relative) {
    ArrivalRun& run = *walk.run;
    run.copiedPaths.push_back(lowered(relative));
    if (contains(run.correctedPaths, relative)) return;
    ++run.compared;
    std::string why = byteDifference(source, std::string(run.installDir) + "\\" + relative);
    if (!why.empty()) difference(run, walk.key + ": " + relative + ": " + why);
}

// The files below the folder `source`, which the copy puts below
// `landedRelative` (empty: installDir itself), every level down.
void compareFolder(ItemWalk& walk, const std::string& source, const std::string& landedRelative) {
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA((source + "\\*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string relative = landedRelative.empty() ? name : landedRelative + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            compareFolder(walk, source + "\\" + name, relative);
        else
            compareFile(walk, source + "\\" + name, relative);
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
}

std::string discOf(const ArrivalRun& run, int number) {
    if (number > 0 && number < 10 && !run.discs[number].empty()) return run.discs[number];
    return run.mainDisc;
}

}  // namespace

// Every item of the type, laid out by the copy plan as the install step
// lays it out: a fresh installation, so installDir stands only after the
// first item.
void compareCopiedItems(ArrivalRun& run) {
    const InstallType& type = g_state.config.installTypes[run.type];
    for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
        const InstallFileItem& item = type.items[i];
        ItemWalk walk = {&run, "InstallFiles" + std::to_string(run.type) + " item " + item.path};
        std::string root = discOf(run, item.disc);
        CopyPlanItem plan;
        CopyPlanOutcome outcome = planItemCopy(item, i == 0, root.c_str(), run.installDir, i > 0, &plan);
        if (outcome != kCopyPlanned) {
            difference(run, walk.key + ": the copy plan has no place for it");
            continue;
        }
        if (GetFileAttributesA(plan.source) == INVALID_FILE_ATTRIBUTES) {
            difference(run, walk.key + ": it is not on its disc " + root);
            continue;
        }
        if (plan.isFolder) {
            int before = run.compared + run.differences;
            compareFolder(walk, plan.source, plan.landedRelative);
            if (run.compared + run.differences == before) {
                // An empty folder: the copy still makes it.
                DWORD attributes = GetFileAttributesA(plan.landed);
                if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                    difference(run, walk.key + ": the folder " + plan.landed + " did not arrive");
            }
        } else {
            compareFile(walk, plan.source, plan.landedRelative);
        }
    }
}

// The corrected files UPDATE.INI gives this type, read by the setup's own
// reader; their places are noted before the copy is compared, so that a
// file they replace is compared with its member.
void readCorrectedFiles(ArrivalRun& run) {
    g_state.updateItemCount = 0;
    if (run.updateFolder.empty()) return;
    std::string ini = run.updateFolder + "UPDATE.INI";
    if (GetFileAttributesA(ini.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    copyText(g_state.updateIniPath, ini.c_str());
    g_state.selectedType = run.type;
    collectUpdateItems();
    for (int k = 0; k < g_state.updateItemCount && k < kMaxUpdateItems; ++k)
        if (g_state.updateItems[k].path[0] != '\0') run.correctedPaths.push_back(lowered(g_state.updateItems[k].path));
}

// Each corrected file must stand in the installation with its member's
// bytes. With OverwriteOnly, one the copy did not bring must not be there.
void compareCorrectedFiles(ArrivalRun& run) {
    if (g_state.updateItemCount == 0) return;
    bool overwriteOnly = overwriteOnlyIsOn();
    for (int k = 0; k < g_state.updateItemCount && k < kMaxUpdateItems; ++k) {
        const UpdateItem& item = g_state.updateItems[k];
        if (item.path[0] == '\0' || item.nameOffset < 0) {
            difference(run, "UPDATE.INI: a corrected file of type " + std::to_string(run.type) +
                                " has a path too long to be written");
            continue;
        }
        std::string key = std::string("UPDATE.INI corrected file ") + item.path;
        std::string arrived = std::string(run.installDir) + "\\" + item.path;
        if (overwriteOnly && !contains(run.copiedPaths, item.path)) {
            if (GetFileAttributesA(arrived.c_str()) != INVALID_FILE_ATTRIBUTES)
                difference(run, key + ": OverwriteOnly is on and the copy did not bring it, yet it arrived");
            continue;
        }
        ++run.compared;
        std::string why = byteDifference(run.updateFolder + (item.path + item.nameOffset), arrived);
        if (!why.empty()) difference(run, key + ": " + why);
    }
}
