#include "arrival/arrival.h"

#include "common/common.h"
#include "common/folder_walk.h"
#include "config/config.h"
#include "install/copy_plan.h"
#include "install/embedded_update.h"

#include <algorithm>
#include <map>
#include <string.h>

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

// One file the copy puts in place: where it comes from, and which item.
struct PlannedFile {
    std::string source;
    std::string relative; // below installDir, as the copy names it
    std::string key;      // InstallFilesN and the item, for the report
};

// The files of the type's copy by their lower-cased place below
// installDir. Items are copied in their order, so where two give the same
// place the later one's file is the one that stays.
struct CopiedFiles {
    ArrivalRun* run;
    std::map<std::string, PlannedFile> files;
    std::string key; // of the item being walked
};

void planFile(CopiedFiles& copied, const std::string& source, const std::string& relative) {
    std::string place = lowered(relative);
    auto earlier = copied.files.find(place);
    if (earlier != copied.files.end() && earlier->second.key != copied.key)
        arrivalWarning(*copied.run, copied.key + ": " + relative + " replaces the file that " + earlier->second.key +
                                        " put there (" + earlier->second.source + ")");
    copied.files[place] = {source, relative, copied.key};
}

struct PlannedFolder {
    CopiedFiles* copied;
    const std::string* landedRelative;
};

WalkStep planEntry(const WalkEntry& entry, void* context) {
    PlannedFolder& folder = *(PlannedFolder*)context;
    if (entry.path == NULL) return kWalkPast;
    if (entry.found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kWalkOn;
    const char* below = entry.path + strlen(entry.path) - entry.relativeLength;
    planFile(*folder.copied, entry.path,
             folder.landedRelative->empty() ? std::string(below) : *folder.landedRelative + "\\" + below);
    return kWalkOn;
}

// The files below the folder `source`, which the copy puts below
// `landedRelative` (empty: installDir itself), every level down.
void planFolder(CopiedFiles& copied, const std::string& source, const std::string& landedRelative) {
    PlannedFolder folder = {&copied, &landedRelative};
    FolderWalk walk = {planEntry, &folder, "*", NULL, NULL, false};
    walkFolderTree(source.c_str(), walk);
}

std::string discOf(const ArrivalRun& run, int number) {
    if (number > 0 && number < 10 && !run.discs[number].empty()) return run.discs[number];
    return run.mainDisc;
}

} // namespace

// Every item of the type, laid out by the copy plan as the install step
// lays it out: a fresh installation, so installDir stands only after the
// first item.
void compareCopiedItems(ArrivalRun& run) {
    const InstallType& type = g_state.config.installTypes[run.type];
    CopiedFiles copied = {&run, {}, ""};
    for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
        const InstallFileItem& item = type.items[i];
        copied.key = "InstallFiles" + std::to_string(run.type) + " item " + item.path;
        std::string root = discOf(run, item.disc);
        CopyPlanItem plan;
        CopyPlanOutcome outcome = planItemCopy(item, i == 0, root.c_str(), run.installDir, i > 0, &plan);
        if (outcome != kCopyPlanned) {
            difference(run, copied.key + ": the copy plan has no place for it");
            continue;
        }
        if (GetFileAttributesA(plan.source) == INVALID_FILE_ATTRIBUTES) {
            difference(run, copied.key + ": it is not on its disc " + root);
            continue;
        }
        if (!plan.isFolder) {
            planFile(copied, plan.source, plan.landedRelative);
            continue;
        }
        planFolder(copied, plan.source, plan.landedRelative);
        // A folder arrives as a folder, also an empty one.
        ++run.compared;
        DWORD attributes = GetFileAttributesA(plan.landed);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            difference(run, copied.key + ": the folder " + plan.landed + " did not arrive");
    }
    // A file that a corrected file replaces is compared with the archive's
    // member instead.
    for (const auto& entry : copied.files) {
        const PlannedFile& file = entry.second;
        run.copiedPaths.push_back(entry.first);
        if (contains(run.correctedPaths, file.relative)) continue;
        ++run.compared;
        std::string why = byteDifference(file.source, std::string(run.installDir) + "\\" + file.relative);
        if (!why.empty()) difference(run, file.key + ": " + file.relative + ": " + why);
    }
}

// The corrected files UPDATE.INI gives this type, read by the setup's own
// reader; their places are noted before the copy is compared, so that a
// file they replace is compared with its member.
void readCorrectedFiles(ArrivalRun& run) {
    run.updateItemCount = 0;
    if (run.updateFolder.empty()) return;
    run.updateIni = run.updateFolder + "UPDATE.INI";
    if (GetFileAttributesA(run.updateIni.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    run.updateItemCount = collectUpdateItems(run.updateIni.c_str(), run.type, run.updateItems);
    for (int k = 0; k < run.updateItemCount && k < kMaxUpdateItems; ++k)
        if (run.updateItems[k].path[0] != '\0') run.correctedPaths.push_back(lowered(run.updateItems[k].path));
}

// Each corrected file must stand in the installation with its member's
// bytes. With OverwriteOnly, one the copy did not bring must not be there.
void compareCorrectedFiles(ArrivalRun& run) {
    if (run.updateItemCount == 0) return;
    bool overwriteOnly = overwriteOnlyIsOn(run.updateIni.c_str());
    for (int k = 0; k < run.updateItemCount && k < kMaxUpdateItems; ++k) {
        const UpdateItem& item = run.updateItems[k];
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
