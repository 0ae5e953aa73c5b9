// The disc checker: runs the setup's own loader, size measurement, banner
// and update-archive code on a disc folder without opening the wizard, and
// reports every problem it meets instead of stopping at the first. Texts
// are code page 932 inside; the report is written as UTF-8.
#pragma once

#include <windows.h>

#include "archive/archive_reader.h"
#include "config/setup_keys.h"
#include "config/setup_state.h"
#include "install/copy_plan.h"

#include <string>
#include <utility>
#include <vector>

// One further disc of a set: the folder that stands for disc `number`.
struct ExtraDisc {
    int number;
    std::string root; // ends in a backslash
};

struct CheckRun {
    std::string discRoot; // the disc with SETUP.INI, ending in a backslash
    std::string title;    // the title the edition looks for
    std::string setupExe; // the edition whose update archive is checked
    std::vector<ExtraDisc> extraDiscs;
    // The installation folder below the longer default destination (that
    // of 64-bit Windows), where the copy's paths are measured; empty when
    // no default destination takes it.
    std::string installDir;
    // The destination below which the later checks name where things land:
    // the default destination once it takes the installation folder, else
    // the last one the destination check tried (empty before it).
    std::string installRoot;
    // The edition's bytes, read once (readEdition) for every check that
    // looks into the edition, and the update archive opened from them by
    // the update archive's check (no directory when it was not opened);
    // the checks after it read its members from them.
    enum class EditionRead { notYet, read, unreadable };
    EditionRead editionRead = EditionRead::notYet;
    std::string editionBytes;
    OpenedArchive updateArchive = {};
    int faults = 0;   // problems that keep the setup from installing
    int warnings = 0; // things the setup does as asked, but an engineer wants to hear of
    // Keys whose values the configuration check replaced so that the loader
    // could go on: whatever they held is not checked any further.
    std::vector<std::string> replacedKeys;
    // Keys that a lone lead byte at the end of the line before joined to
    // that line, with what that line is ("the value of GameExe").
    std::vector<std::pair<std::string, std::string>> swallowedKeys;
};

// The items of a list value of SETUP.INI as the loader reads them: how many
// it takes (at most `most`), and those it never takes, after a blank item
// (two commas, or a comma and blanks) or past the most.
struct ListTail {
    int taken = 0;
    std::vector<std::string> dropped;
};
bool readListTail(const char* key, size_t valueSize, int most, ListTail* tail);

// Report lines, printed at once. A fault or a warning is counted.
void say(const std::string& text);
void fault(CheckRun& run, const std::string& text);
void warning(CheckRun& run, const std::string& text);
void section(const std::string& title);

// The boxes the setup's code showed since the last call, each as
// "[caption] text". The checker's handler of the error boxes collects them.
std::vector<std::string> takeErrorBoxes();

// Keys are named only through the setup's key table, so that a key the
// table does not know cannot be asked for. A key's full name, with its
// number for a numbered key (InstallFiles2); the number of a key without
// one is not used.
std::string keyName(SetupKeyId id, int number = 0);
// Whether the configuration check replaced the key's value.
bool keyWasReplaced(const CheckRun& run, SetupKeyId id, int number = 0);

// SETUP.INI through the setup's loader, into g_state.config.
void checkConfiguration(CheckRun& run);
// Listed files and folders per disc, the disc-check files, and the sizes as
// the wizard shows them.
void checkInstallFiles(CheckRun& run);
void checkBanners(CheckRun& run);
void checkUpdateArchive(CheckRun& run);
// The disc's own SETUP.EXE against the edition's build.
void checkDiscSetup(CheckRun& run);
// The whole of a program file, read at once; false when it cannot be read
// or is far larger than any setup.
bool readProgramFile(const std::string& path, std::string* bytes);
// The edition's bytes in run.editionBytes, read from run.setupExe at the
// first call; false, at every call, when they cannot be read.
bool readEdition(CheckRun& run);
// A code page 932 text as the report can show it: the text in quotes, or,
// when it holds bytes that are no character or control characters, its
// bytes in hex.
std::string quotedText(const std::string& text);
// Why the update archive does not give the member that UPDATE.INI names
// although it holds it under the same name in other bytes, or empty.
std::string memberNameMismatch(const CheckRun& run, const char* wanted);
// Names that leave the folder they are meant to stay in.
void checkNames(CheckRun& run);

// Where the setup reads an item of a type from, as its copy goes: which
// folder the drive holds at that item, and why.
enum SourceState {
    kReadFromDrive,     // the disc in the drive is the item's (its check file is there, or it has none)
    kReadWithoutAsking, // the item's disc has no check file: it is read from another disc's folder
    kCheckFileMissing,  // the setup would ask for the disc and never find its check file
    kDiscNotGiven,      // another disc, whose folder was not given
};
struct ItemSource {
    const InstallFileItem* item;
    std::string root; // the folder in the drive when the item is copied
    SourceState state;
};
std::vector<ItemSource> itemSources(const CheckRun& run, int t);

// The setup's own plan of the copy of type `t` on a fresh installation
// under installDir, item by item: known is false for an item that cannot
// be looked at (its disc not given, or missing), whose kind, and so where
// it lands, is not known; outcome and plan are set for the others.
struct PlannedItem {
    ItemSource source;
    bool known;
    CopyPlanOutcome outcome;
    CopyPlanItem plan;
};
std::vector<PlannedItem> plannedCopy(const CheckRun& run, int t, const char* installDir);
// An installation folder for questions of layout only.
inline constexpr char kLayoutInstallDir[] = "C:\\INSTALL";

enum Presence { kAbsent, kPresent, kUnknown };

// Whether a fresh installation of type `t` holds `relative` (a folder or a
// file), as the setup's plan of the copy lays the items out.
// kUnknown when an item that could hold it cannot be looked at. `found`,
// when given, gets the path on the disc it comes from.
Presence installationHolds(const CheckRun& run, int t, const char* relative, bool wantFolder,
                           std::string* found = NULL);
// The copy of type `t` as the setup plans it: items whose copy fails,
// items the loader never takes, items listed twice.
void checkCopyPlan(CheckRun& run, int t);
// GameExe, UninstExe, the shortcuts' targets and icons and ExecApp's file
// against what each type installs.
void checkInstalledNames(CheckRun& run);
// Whether each type installs the game definition binary that Game Explorer
// registers the game from.
void checkGameDefinition(CheckRun& run);

// Why the name would reach outside the folder it is joined to (".." among
// its parts, a leading backslash or slash, a drive), or NULL.
const char* nameLeavesFolder(const char* name);

// The first character of the name that no file or folder name may hold
// (< > : " | ? * or a control character; separators and a drive's colon
// are allowed), as the text that names it, or NULL.
const char* characterNoNameHolds(const char* name);
// That character as the report names it: quoted, or as the words given.
std::string characterText(const char* character);

// The raw bytes of an INI file, as the profile reader gets them.
// Why the bytes are not code page 932 text (a byte-order mark, UTF-8,
// UTF-16), or NULL.
const char* textEncodingProblem(const std::string& bytes);

// A value whose last byte, or the byte before a comma in it, is a code
// page 932 lead byte with nothing of its character after it. The profile
// reader takes the byte after it as the second byte.
struct LoneLeadByte {
    int line; // from 1
    std::string key;
    unsigned char byte;
    enum Before { kComma, kLineBreak, kLineBreakPair, kEndOfFile } before;
    std::string nextKey; // the key of the next line, for kLineBreak
    // A comment or a section line ends in a lone lead byte as well; only
    // before a bare line feed does that matter (kLineBreak), and key is
    // then empty.
    enum Place { kValue, kComment, kSection } place = kValue;
};
std::vector<LoneLeadByte> loneLeadBytes(const std::string& bytes);

// The key lines of an INI file as the profile reader meets them: each
// with its section (empty above the first), its key and value with the
// blanks around them dropped. Comments, blank lines and section lines are
// not given.
struct IniLine {
    int line; // from 1
    std::string section;
    std::string key;
    std::string value;
};
std::vector<IniLine> iniKeyLines(const std::string& bytes);

// Lines of SETUP.INI that the setup never reads (above [SETUP], in another
// section, given a second time, numbered past their count, or no key of
// its own), and values that hold what the disc means as a comment.
void checkUnreadKeys(CheckRun& run);
// The same of the edition's UPDATE.INI, and the archive's members that no
// item the setup reads names.
void checkUnreadUpdateLines(CheckRun& run);
// Shortcuts that overwrite one another, hold a folder or do not fit,
// an ExecApp program on a drive, a given size far from the measured one,
// a disc that carries another's check file.
void checkPlayerHarms(CheckRun& run);
// The DirectX step against the disc's directx folder and dsetup.dll.
void checkDirectX(CheckRun& run);

// The file's bytes: its encoding and lone lead bytes. With recordSwallowed
// the keys a lone lead byte makes the loader miss go into swallowedKeys.
void checkIniBytes(CheckRun& run, const std::string& path, const char* fileName, bool recordSwallowed);
// Values of SETUP.INI longer than the buffer the loader reads them into.
void checkCutValues(CheckRun& run);
// CompanyName and GameDir as the installation folder's names.
void checkDestination(CheckRun& run);
