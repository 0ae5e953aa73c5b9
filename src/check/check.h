// The disc checker: runs the setup's own loader, size measurement, banner
// and update-archive code on a disc folder without opening the wizard, and
// reports every problem it meets instead of stopping at the first. Texts
// are code page 932 inside; the report is written as UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One further disc of a set: the folder that stands for disc `number`.
struct ExtraDisc {
    int number;
    std::string root;  // ends in a backslash
};

struct CheckRun {
    std::string discRoot;     // the disc with SETUP.INI, ending in a backslash
    std::string title;        // the title the edition looks for
    std::string setupExe;     // the edition whose update archive is checked
    std::vector<ExtraDisc> extraDiscs;
    int faults = 0;           // problems that keep the setup from installing
    int warnings = 0;         // things the setup does as asked, but an engineer wants to hear of
    // Keys whose values the configuration check replaced so that the loader
    // could go on: whatever they held is not checked any further.
    std::vector<std::string> replacedKeys;
};

// Report lines, printed at once. A fault or a warning is counted.
void say(const std::string& text);
void fault(CheckRun& run, const std::string& text);
void warning(CheckRun& run, const std::string& text);
void section(const std::string& title);

// The boxes the setup's code showed since the last call, each as
// "[caption] text". The checker's handler of the error boxes collects them.
std::vector<std::string> takeErrorBoxes();

bool keyWasReplaced(const CheckRun& run, const std::string& key);

// SETUP.INI through the setup's loader, into g_state.config.
void checkConfiguration(CheckRun& run);
// Listed files and folders per disc, the disc-check files, and the sizes as
// the wizard shows them.
void checkInstallFiles(CheckRun& run);
void checkBanners(CheckRun& run);
void checkUpdateArchive(CheckRun& run);
// Names that leave the folder they are meant to stay in.
void checkNames(CheckRun& run);

// The installation types the loader took: InstallSelects, at most as many
// as the configuration holds.
int loadedTypeCount();

enum Presence { kAbsent, kPresent, kUnknown };

// Whether a fresh installation of type `t` holds `relative` (a folder or a
// file), as the shell copies the items: a folder copied while the
// installation folder does not exist yet becomes that folder, later folders
// land in it under their own names, a file goes to its own path.
// kUnknown when an item that could hold it cannot be looked at.
Presence installationHolds(const CheckRun& run, int t, const char* relative, bool wantFolder);
// Whether each type installs the game definition binary that Game Explorer
// registers the game from.
void checkGameDefinition(CheckRun& run);

// Why the name would reach outside the folder it is joined to (".." among
// its parts, a leading backslash or slash, a drive), or NULL.
const char* nameLeavesFolder(const char* name);
