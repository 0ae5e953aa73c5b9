// The disc checker, run as an engineer runs it on a disc folder: a clean
// disc passes with the sizes the wizard itself shows, and a disc with many
// faults has every one of them reported in one run.
#include "check_runner.h"
#include "check/pe_file.h"
#include "resource_ids.h"
#include "steps.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <functional>

using namespace e2e;

namespace {

TEST(CheckDisc, CleanDiscPassesWithTheSizesTheWizardShows) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "2")
                       .set("InstallTitle1", "最小")
                       .set("InstallFiles1", "GAME,MOVIE.DAT")
                       .set("DiskCheckFile0", "GAME");
    ASSERT_TRUE(writeDisc('D', ini));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE"), "MZ"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\UNINST.EXE"), "MZ"));

    CheckResult check = runChecker("D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    EXPECT_EQ(0, countOf(check.output, "FAULT")) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("\nListed files and folders (InstallFiles0 and 1), per disc\n"))
        << check.output;
    EXPECT_NE(std::string::npos, check.output.find("0 fault(s), 0 warning(s)")) << check.output;

    // The same disc in the real setup: the type page's labels are the
    // checker's size lines.
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, "インストール方法を選択して下さい"));
    for (int type = 0; type < 2; ++type) {
        std::string label = controlText(wizard, type == 0 ? IDC_TYPE0 : IDC_TYPE1);
        EXPECT_NE(std::string::npos, check.output.find("  " + std::to_string(type) + ": " + label + "\n"))
            << label << "\n"
            << check.output;
    }
    pressButton(wizard, IDCANCEL);
    MessageBoxInfo box;
    if (waitForMessageBox(setup, box)) answerMessageBox(box, IDOK);
    waitForExit(setup);
}

// Game Explorer registers the game from setup.dll in the installation
// folder: a type that puts none there is warned of, also one whose folder
// holding it lands inside the installation after a file was copied first.
// A disc folder too deep for the setup's paths is named as such, not taken
// for a disc without SETUP.INI.
TEST(CheckDisc, ADiscFolderTooLongForTheSetupsPathsIsNamed) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    CheckResult check = runChecker("D:\\" + std::string(250, 'L'));
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("is too long for a path of the setup's")) << check.output;
    EXPECT_EQ(std::string::npos, check.output.find("there is no SETUP.INI")) << check.output;
    EXPECT_EQ(1, countOf(check.output, "FAULT")) << check.output;
}

TEST(CheckDisc, WarnsOfATypeThatInstallsNoGameDefinition) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "ムービー")
                       .set("InstallFiles1", "MOVIE.DAT")
                       .set("InstallTitle2", "逆順")
                       .set("InstallFiles2", "MOVIE.DAT,GAME");
    ASSERT_TRUE(writeDisc('D', ini));
    ASSERT_TRUE(fileExists(joinWindowsPath(discFolder('D'), "GAME\\setup.dll")));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE"), "MZ"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\UNINST.EXE"), "MZ"));

    CheckResult check = runChecker("D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    const char* expected[] = {
        "  type 0: installs setup.dll for \"" SETUP_EXPECTED_GAME_TITLE "\"\n",
        "warning: type 1 installs no setup.dll: the setup would show \"ゲームエクスプローラへの登録に失敗したので"
        "処理をスキップします\"",
        "warning: type 2 installs no setup.dll",
        // The same layout holds no GAME.EXE there either, for three uses of it.
        "warning: GameExe \"GAME.EXE\" is not a file that type 2's installation holds there",
        "\nListed files and folders (InstallFiles0 to 2), per disc\n",
        "0 fault(s), 8 warning(s): the setup would install from this disc",
    };
    for (const char* line : expected)
        EXPECT_NE(std::string::npos, check.output.find(line)) << line << "\n" << check.output;
}

TEST(CheckDisc, ReportsEveryFaultOfADiscInOneRun) {
    // The files are made for a sound configuration; then SETUP.INI is
    // replaced by one that asks for what the disc lacks.
    SetupIni files =
        defaultSetupIni().set("InstallSelects", "2").set("InstallTitle1", "別").set("InstallFiles1", "GAME");
    ASSERT_TRUE(writeDisc('D', files));
    std::string grey = bitmapBytes(8, 8, 0x808080);
    grey[28] = 8; // biBitCount: a palette image, which the banner cannot show
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GREY.BMP"), grey));
    // Disc 2 of the set carries its data but not its check file.
    ASSERT_TRUE(makeFolderWithFiles(joinWindowsPath(discFolder('E'), "DISC2DATA"), {{"A.BIN", 10}}));

    SetupIni faulty = files;
    faulty.remove("GameExe")
        .set("GameDir", "..\\..\\victim")
        .set("SetupBmp", "BANNER.BMP,GONE.BMP,GREY.BMP")
        .set("InstallFiles0", "GAME,MISSING,VOICE")
        .set("InstallFiles1", "GAME,2:DISC2DATA")
        .set("DiskCheckFile2", "DISC2.TAG")
        .set("Shortcuts", "2")
        .set("Shortcut0", "GAME.EXE")
        .set("Shortcut1", "GAME.EXE,..\\ゲーム")
        .set("ExecApp", "notepad.exe");
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), faulty.text()));
    ASSERT_TRUE(putSetupOnDisc(MISSING_MEMBER_EDITION_PATH));

    CheckResult check = runChecker("--title \"Summer Sonata\" --setup \"" + windowsPathOf(MISSING_MEMBER_EDITION_PATH) +
                                   "\" D:\\ 2=E:\\");
    EXPECT_EQ(1, check.exitCode);
    const char* expected[] = {
        "GameTitle is \"" SETUP_EXPECTED_GAME_TITLE "\", but this edition looks for \"Summer Sonata\"",
        "[INSTCMMN] SETUP.INI : GameExe キーが存在しません",
        "[INSTCMMN] SETUP.INI : Shortcut0 エラー",
        "[INSTCMMN] SETUP.INI : ExecApp エラー",
        "InstallFiles0: \"MISSING\" (disc 0) is missing",
        "InstallFiles0: \"VOICE\" (disc 0) is missing",
        "disc 2: its check file DiskCheckFile2 \"DISC2.TAG\" is missing",
        "\"GONE.BMP\" would not load (the file is missing)",
        "\"GREY.BMP\" would not load (not 16, 24 or 32 bits per pixel): the setup shows [",
        "UPDATE.INI names the member \"ABSENT.BIN\", which the archive does not give: the setup shows [",
        "FAULT: GameDir \"..\\..\\victim\" has a part that is empty, \".\" or \"..\", which leaves the destination's folder",
        "warning: Shortcut1 \"..\\ゲーム\" climbs out of its folder",
        "warning: UPDATE.INI item \"..\\OUTSIDE.TXT\" climbs out of its folder",
        "SETUP.EXE on the disc looks for the title \"" SETUP_EXPECTED_GAME_TITLE
        "\", the check is for \"Summer Sonata\"",
        "12 fault(s), 2 warning(s): the setup would not install from this disc",
    };
    for (const char* line : expected)
        EXPECT_NE(std::string::npos, check.output.find(line)) << line << "\n" << check.output;
    EXPECT_EQ(12, countOf(check.output, "FAULT:")) << check.output;
}

TEST(CheckDisc, ASingleDiscTypeIsLookedForOnTheDiscWithSetupIni) {
    // The setup measures such a type on the disc it started from before the
    // wizard opens, whatever other folder is given for disc 0.
    SetupIni ini = defaultSetupIni().set("InstallFiles0", "GAME,EXTRA");
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), ini.text()));
    ASSERT_TRUE(writeDisc('E', ini));

    CheckResult check = runChecker("D:\\ 0=E:\\");
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos, check.output.find(" 修正セットアップ] SETUP.INI : InstallFiles0 : \"EXTRA\" "
                                                   "ファイルが見つかりません and ends"))
        << check.output;
    EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;
}

// The corrected files against what the disc's types install, on the discs
// where the real setup's runs are known (update_test.cpp): a folder no type
// holds fails the write; with OverwriteOnly an item the installation does
// not hold, a folder among them, or one too long for a path is left alone.
TEST(CheckDisc, UpdateItemsAreJudgedByWhatTheTypeInstalls) {
    SetupIni threeTypes = defaultSetupIni()
                              .set("InstallSelects", "3")
                              .set("InstallTitle1", "フル")
                              .set("InstallFiles1", "FULL")
                              .set("InstallTitle2", "最小")
                              .set("InstallFiles2", "LITE");
    ASSERT_TRUE(writeDisc('D', threeTypes));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
    ASSERT_TRUE(putSetupOnDisc(UPDATE_TEST_EDITION_PATH));
    CheckResult check = runChecker("--setup \"" + windowsPathOf(UPDATE_TEST_EDITION_PATH) + "\" D:\\");
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(
        std::string::npos,
        check.output.find("FAULT: type 2: UPDATE.INI item \"MISSING\\README.TXT\" goes into the folder \"MISSING\""))
        << check.output;
    // Each corrected file is named with the member it comes from and where
    // it lands in the default installation.
    const char* landings[] = {
        "  type 0: README.TXT → README.TXT (C:\\Program Files\\Maker\\Game\\README.TXT)\n",
        "  type 0: MANUAL.TXT → ソフト\\MANUAL.TXT (C:\\Program Files\\Maker\\Game\\ソフト\\MANUAL.TXT)\n",
        "  type 1: DATA.BIN → DATA\\DATA.BIN (C:\\Program Files\\Maker\\Game\\DATA\\DATA.BIN)\n",
    };
    for (const char* line : landings) EXPECT_NE(std::string::npos, check.output.find(line)) << line << check.output;
    EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;

    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(putSetupOnDisc(OVERWRITE_ONLY_EDITION_PATH));
    check = runChecker("--setup \"" + windowsPathOf(OVERWRITE_ONLY_EDITION_PATH) + "\" D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    EXPECT_EQ(0, countOf(check.output, "FAULT:")) << check.output;
}

// An item on a disc whose folder was not given cannot be looked at: what
// it brings is not known, and nothing may be judged missing for want of it.
// Type 2's corrected file goes into MISSING, which only disc 2 brings.
TEST(CheckDisc, AFolderOfADiscNotGivenIsNeverTakenForMissing) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "フル")
                       .set("InstallFiles1", "FULL")
                       .set("InstallTitle2", "最小")
                       .set("InstallFiles2", "LITE,2:MISSING")
                       .set("DiskCheckFile2", "DISC2.TAG");
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()
                                   .set("InstallSelects", "2")
                                   .set("InstallTitle1", "フル")
                                   .set("InstallFiles1", "FULL")
                                   .set("InstallFiles0", "GAME,LITE")));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), ini.text()));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
    ASSERT_TRUE(putSetupOnDisc(UPDATE_TEST_EDITION_PATH));
    const std::string edition = "--setup \"" + windowsPathOf(UPDATE_TEST_EDITION_PATH) + "\" D:\\";

    CheckResult check = runChecker(edition);
    EXPECT_EQ(std::string::npos, check.output.find("goes into the folder \"MISSING\"")) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("  disc 2 is another disc")) << check.output;
    EXPECT_EQ(0, countOf(check.output, "FAULT:")) << check.output;

    // Given, disc 2 shows what the type holds: with the folder, nothing is
    // wrong; without it, the corrected file has nowhere to go.
    ASSERT_TRUE(makeFolderWithFiles(discFolder('E'), {{"DISC2.TAG", 2}, {"MISSING\\NOTE.TXT", 10}}));
    check = runChecker(edition + " 2=E:\\");
    EXPECT_EQ(0, countOf(check.output, "FAULT:")) << check.output;
    ASSERT_TRUE(DeleteFileA(joinWindowsPath(discFolder('E'), "MISSING\\NOTE.TXT").c_str()) &&
                RemoveDirectoryA(joinWindowsPath(discFolder('E'), "MISSING").c_str()));
    check = runChecker(edition + " 2=E:\\");
    EXPECT_NE(std::string::npos, check.output.find("FAULT: InstallFiles2: \"MISSING\" (disc 2) is missing"))
        << check.output;
}

// The disc's own SETUP.EXE is what the player starts: one that is missing,
// or that is not the edition's build, is a fault naming what differs. The
// signed edition carries the same title and archive as the unsigned one.
TEST(CheckDisc, TheDiscCarriesTheEditionsOwnSetup) {
    struct Case {
        const char* name;
        const char* onDisc; // NULL: no SETUP.EXE
        const char* edition;
        const char* report;
        const char* notReported; // a part that must not be named
    } cases[] = {
        {"missing", NULL, UPDATE_TEST_EDITION_PATH, "FAULT: there is no SETUP.EXE in the disc's root", "differs in"},
        {"same build", UPDATE_TEST_EDITION_PATH, UPDATE_TEST_EDITION_PATH, "  the edition's build, byte for byte",
         "FAULT"},
        {"title", LATIN_TITLE_EDITION_PATH, SETUP_EXE_PATH,
         "differs in the title: it looks for \"Summer Sonata\", the edition for \"" SETUP_EXPECTED_GAME_TITLE "\":",
         "the update archive (resource"},
        {"archive", UPDATE_TEST_EDITION_PATH, SETUP_EXE_PATH,
         "differs in the update archive (resource UPDATE 102): ", "the title:"},
        {"signature", UPDATE_TEST_EDITION_PATH, SIGNED_UPDATE_EDITION_PATH,
         "differs in the signature: it is not signed, the edition is: copy", "the update archive (resource"},
        {"signature taken away", SIGNED_UPDATE_EDITION_PATH, UPDATE_TEST_EDITION_PATH,
         "differs in the signature: it is signed, the edition is not: copy", "program itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder that the test edition's corrected files go into.
        ASSERT_TRUE(writeDisc('D', defaultSetupIni()) &&
                    writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
        std::string onDisc = joinWindowsPath(discFolder('D'), "SETUP.EXE");
        ASSERT_TRUE(c.onDisc == NULL ? DeleteFileA(onDisc.c_str()) : putSetupOnDisc(c.onDisc));
        CheckResult check = runChecker("--setup \"" + windowsPathOf(c.edition) + "\" D:\\");
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
        EXPECT_EQ(std::string::npos, check.output.find(c.notReported)) << check.output;
        bool same = c.onDisc != NULL && strcmp(c.onDisc, c.edition) == 0;
        EXPECT_EQ(same ? 0 : 1, check.exitCode) << check.output;
        EXPECT_EQ(same ? 0 : 1, countOf(check.output, "FAULT:")) << check.output;
    }

    // Checked for another title, the disc's edition is held against that
    // title and the build's update archive only.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameTitle", LATIN_EDITION_TITLE)));
    for (const char* onDisc : {LATIN_TITLE_EDITION_PATH, SETUP_EXE_PATH}) {
        SCOPED_TRACE(onDisc);
        ASSERT_TRUE(putSetupOnDisc(onDisc));
        bool latin = strcmp(onDisc, LATIN_TITLE_EDITION_PATH) == 0;
        CheckResult check = runChecker("--title \"" LATIN_EDITION_TITLE "\" D:\\");
        EXPECT_EQ(latin ? 0 : 1, check.exitCode) << check.output;
        EXPECT_NE(
            std::string::npos,
            check.output.find(latin ? "  an edition for the title checked, with the program and the update archive of "
                                    : "FAULT: SETUP.EXE on the disc looks for the title \""))
            << check.output;
    }
}

// A built setup with some of its bytes changed, as a file of its own in
// drive E:'s folder (no disc the checker is given): its Windows path.
std::string alteredSetup(const char* built, const char* name,
                         const std::function<void(std::string&, const PeLayout&)>& alter) {
    std::string bytes;
    PeLayout layout;
    std::string reason;
    if (!readFileBytes(windowsPathOf(built), bytes) ||
        readPeLayout((const uint8_t*)bytes.data(), bytes.size(), &layout, &reason) != PeFileRead::read) {
        ADD_FAILURE() << built << " cannot be read as a program file: " << reason;
        return "";
    }
    alter(bytes, layout);
    std::string path = joinWindowsPath(discFolder('E'), name);
    EXPECT_TRUE(writeFileBytes(path, bytes)) << path;
    return path;
}

void put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = (char)(value >> (8 * i));
}

// Where a resource's bytes lie in the file, and where its data entry,
// which gives their address and size, lies in the resource section.
struct ResourcePlace {
    PeResourceSpan span;
    size_t dataEntry = 0;
};

ResourcePlace resourcePlace(const std::string& bytes, const PeLayout& layout, const char* type, uint16_t id) {
    ResourcePlace place;
    std::string reason;
    if (findPeResource((const uint8_t*)bytes.data(), bytes.size(), peResourceNamed(type), peResourceNumbered(id),
                       &place.span, &reason) != PeResourceLookup::found) {
        ADD_FAILURE() << type << " " << id << ": " << reason;
        return place;
    }
    for (const PeSection& section : layout.sections) {
        if (section.address != layout.resourceAddress) continue;
        std::string entry(8, '\0');
        put32(entry, 0, section.address + uint32_t(place.span.offset - section.rawOffset));
        put32(entry, 4, uint32_t(place.span.size));
        place.dataEntry = bytes.find(entry, section.rawOffset);
    }
    EXPECT_NE(std::string::npos, place.dataEntry) << type << " " << id;
    return place;
}

const PeSection& sectionNamed(const PeLayout& layout, const char* name) {
    for (const PeSection& section : layout.sections)
        if (section.name == name) return section;
    ADD_FAILURE() << "no section " << name;
    return layout.sections.front();
}

// The disc's SETUP.EXE and the edition are read as bytes that nobody
// vouches for: a file cut short, or whose resource entries point outside
// it, is a fault that says so, and the checker goes on to its verdict.
TEST(CheckDisc, ADamagedSetupIsNamedAsDamaged) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    struct Case {
        const char* name;
        std::function<void(std::string&, const PeLayout&)> damage;
        const char* report;
    } cases[] = {
        {"cut short in its sections", [](std::string& b, const PeLayout&) { b.resize(b.size() / 2); },
         "SETUP.EXE on the disc is no setup the player can start: it is damaged: the file ends at byte "},
        {"cut short in its symbols", [](std::string& b, const PeLayout& l) { b.resize(l.sectionsEnd + 7); },
         "it is cut short (copy the edition's "},
        {"archive entry past the end",
         [](std::string& b, const PeLayout& l) {
             put32(b, resourcePlace(b, l, "UPDATE", 102).dataEntry + 4, 0x7FFFFFF0u);
         },
         "SETUP.EXE on the disc is no setup the player can start: it is damaged: the resource's data lies outside"},
        {"title entry before the file",
         [](std::string& b, const PeLayout& l) { put32(b, resourcePlace(b, l, "EDITIONTITLE", 1).dataEntry, 0x10); },
         "it is damaged: the resource's data lies outside the file's sections"},
        {"resource tree past the end",
         [](std::string& b, const PeLayout& l) { put32(b, l.certificateEntryAt - 16 + 4, 0x7FFFFFF0u); },
         "it is damaged: the resource tree lies outside the file's sections"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = alteredSetup(SETUP_EXE_PATH, "DAMAGED.EXE", c.damage);
        ASSERT_TRUE(CopyFileA(damaged.c_str(), joinWindowsPath(discFolder('D'), "SETUP.EXE").c_str(), FALSE));
        CheckResult check = runChecker("D:\\");
        EXPECT_EQ(1, check.exitCode) << check.output;
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
        EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;
    }

    // The edition cut short, as an interrupted copy leaves it: the edition
    // is named, not its archive, which is never read past the file's end.
    ASSERT_TRUE(putSetupOnDisc(SETUP_EXE_PATH));
    // Cut inside its update archive, the largest resource of an edition.
    std::string cut = alteredSetup(SETUP_EXE_PATH, "CUT.EXE", [](std::string& b, const PeLayout& l) {
        PeResourceSpan archive = resourcePlace(b, l, "UPDATE", 102).span;
        b.resize(archive.offset + archive.size / 2);
    });
    CheckResult check = runChecker("--setup \"" + cut + "\" D:\\");
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("FAULT: the edition " + cut + " is damaged (the file ends at byte "))
        << check.output;
    EXPECT_NE(std::string::npos, check.output.find("  not compared: " + cut + ": it is damaged: ")) << check.output;
    EXPECT_EQ(std::string::npos, check.output.find("update archive cannot be opened")) << check.output;
}

// Each difference of the disc's SETUP.EXE is named for what it is, and
// only that: the edition is the built SETUP.EXE (or the signed edition)
// and the disc carries it with a few bytes changed.
TEST(CheckDisc, EachDifferenceOfTheDiscsSetupGetsItsOwnExplanation) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()) &&
                writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
    struct Case {
        const char* name;
        const char* edition;
        std::function<void(std::string&, const PeLayout&)> alter;
        const char* report;
        std::vector<const char*> notReported;
    } cases[] = {
        {"relinked",
         SETUP_EXE_PATH,
         [](std::string& b, const PeLayout& l) {
             put32(b, l.timestampAt, 0x5F3759DFu);
             put32(b, l.checksumAt, 0x000A1B2Cu);
         },
         "it differs in the time of its link only (another link of the same program): copy",
         {"another build", "the program"}},
        {"bytes appended",
         SETUP_EXE_PATH,
         [](std::string& b, const PeLayout&) { b += "extra"; },
         "it differs in 5 bytes after its end, where the edition has 0 bytes: copy",
         {"time of its link", "program"}},
        {"broken certificate entry",
         SETUP_EXE_PATH,
         [](std::string& b, const PeLayout& l) {
             put32(b, l.certificateEntryAt, uint32_t(b.size() + 0x100));
             put32(b, l.certificateEntryAt + 4, 0x40);
         },
         "it differs in its certificate entry (data directory 4): it names no signature inside the file: copy",
         {"time of its link", "program", "the signature:"}},
        {"bytes after the signature",
         SIGNED_UPDATE_EDITION_PATH,
         [](std::string& b, const PeLayout&) { b += "tail"; },
         "it differs in 4 bytes after its end, where the edition has 0 bytes: copy",
         {"time of its link", "program", "the signature"}},
        {"signed again",
         SIGNED_UPDATE_EDITION_PATH,
         [](std::string& b, const PeLayout& l) { b[l.certificateOffset + l.certificateSize - 1] ^= 0x5A; },
         "it differs in the signature: the same contents signed again with the same certificate: copy",
         {"time of its link", "program", "other contents", "after its end"}},
        {"other contents under the same certificate",
         SIGNED_UPDATE_EDITION_PATH,
         [](std::string& b, const PeLayout& l) {
             b[l.certificateOffset + l.certificateSize - 1] ^= 0x5A;
             b[sectionNamed(l, ".text").rawOffset + 100] ^= 0x01;
         },
         "it differs in the program itself (another build of the setup); the signature: the same certificate "
         "signed other contents: copy",
         {"time of its link", "signed again", "after its end"}},
        {"another certificate",
         SIGNED_UPDATE_EDITION_PATH,
         [](std::string& b, const PeLayout& l) {
             size_t publisher = b.find("Test Publisher", l.certificateOffset);
             ASSERT_NE(std::string::npos, publisher);
             b[publisher] = 'X';
         },
         "it differs in the signature: it is signed with another certificate: copy",
         {"time of its link", "program", "same certificate", "after its end"}},
        {"title resource alone",
         SETUP_EXE_PATH,
         [](std::string& b, const PeLayout& l) {
             b.replace(resourcePlace(b, l, "EDITIONTITLE", 1).span.offset, 10, "Summer Son");
         },
         "it differs in its title resource (EDITIONTITLE 1): it says \"Summer Son\", while its program looks for "
         "\"" SETUP_EXPECTED_GAME_TITLE "\": copy",
         {"the title:", "program itself", "other resources"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string altered = alteredSetup(c.edition, "ALTERED.EXE", c.alter);
        ASSERT_TRUE(CopyFileA(altered.c_str(), joinWindowsPath(discFolder('D'), "SETUP.EXE").c_str(), FALSE));
        CheckResult check = runChecker("--setup \"" + windowsPathOf(c.edition) + "\" D:\\");
        EXPECT_EQ(1, check.exitCode) << check.output;
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
        size_t line = check.output.find("SETUP.EXE on the disc is not");
        std::string verdict = check.output.substr(line, check.output.find('\n', line) - line);
        for (const char* part : c.notReported)
            EXPECT_EQ(std::string::npos, verdict.find(part)) << part << "\n" << verdict;
        EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;
    }
}

// Checked for another title, the disc's setup must be the edition's
// program with that title compiled in, as the setup compares the compiled
// title and not its resource, and carry the edition's update archive.
TEST(CheckDisc, ForAnotherTitleTheProgramAndTheArchiveAreHeldAgainstTheEdition) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameTitle", LATIN_EDITION_TITLE)));
    struct Case {
        const char* name;
        const char* built;
        std::function<void(std::string&, const PeLayout&)> alter;
        const char* title;
        const char* report;
    } cases[] = {
        {"other corrected files", LATIN_TITLE_EDITION_PATH,
         [](std::string& b, const PeLayout& l) {
             PeResourceSpan archive = resourcePlace(b, l, "UPDATE", 102).span;
             b[archive.offset + archive.size - 1] ^= 0x20;
         },
         LATIN_EDITION_TITLE,
         "FAULT: SETUP.EXE on the disc carries another update archive (resource UPDATE 102) than "},
        {"headers and resources alone", LATIN_TITLE_EDITION_PATH,
         [](std::string& b, const PeLayout& l) {
             for (const PeSection& s : l.sections)
                 if (s.address != l.resourceAddress) b.replace(s.rawOffset, s.rawSize, s.rawSize, '\0');
         },
         LATIN_EDITION_TITLE, "FAULT: SETUP.EXE on the disc is not the program of "},
        {"only the title resource changed", SETUP_EXE_PATH,
         [](std::string& b, const PeLayout& l) {
             b.replace(resourcePlace(b, l, "EDITIONTITLE", 1).span.offset, 10, "Summer Son");
         },
         "Summer Son",
         "FAULT: SETUP.EXE on the disc looks for the title \"" SETUP_EXPECTED_GAME_TITLE "\", the check is for "
         "\"Summer Son\""},
        {"a compiled title that is no text", SETUP_EXE_PATH,
         [](std::string& b, const PeLayout& l) {
             const PeSection& data = sectionNamed(l, ".rdata");
             size_t field = b.find(std::string(SETUP_EXPECTED_GAME_TITLE) + '\0', data.rawOffset);
             ASSERT_LT(field, size_t(data.rawOffset) + data.rawSize);
             b.replace(field, strlen(SETUP_EXPECTED_GAME_TITLE), strlen(SETUP_EXPECTED_GAME_TITLE), '\0');
             b.replace(field, 3, "\xFF\x81\x07");
         },
         "Summer Son",
         "FAULT: SETUP.EXE on the disc looks for the title the bytes FF 81 07 (no text code page 932 can show), the "
         "check is for \"Summer Son\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string altered = alteredSetup(c.built, "ALTERED.EXE", c.alter);
        ASSERT_TRUE(CopyFileA(altered.c_str(), joinWindowsPath(discFolder('D'), "SETUP.EXE").c_str(), FALSE));
        CheckResult check = runChecker(std::string("--title \"") + c.title + "\" D:\\");
        EXPECT_EQ(1, check.exitCode) << check.output;
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
        EXPECT_EQ(std::string::npos, check.output.find("  an edition for the title checked")) << check.output;
    }
}

// The name in the disc's game definition is compared with GameTitle as
// the characters Game Explorer shows: character references in either base
// name the same characters, and a character code page 932 cannot write is
// shown by its code. The definition is the build's, with its document
// rewritten in place (the description dropped to make room).
TEST(CheckDisc, TheGameDefinitionsNameIsReadAsGameExplorerReadsIt) {
    // The document is UTF-8 and this file's texts code page 932: the
    // title's characters go in as references, 夏色ソナタ in hexadecimal.
#define TITLE_IN_HEX "&#x590F;&#x8272;&#x30BD;&#x30CA;&#x30BF;"
    struct Case {
        const char* name; // as the document holds it
        const char* report;
        int warnings;
    } cases[] = {
        {TITLE_IN_HEX, "  type 0: installs setup.dll for \"" SETUP_EXPECTED_GAME_TITLE "\"\n", 0},
        {"&#22799;&#x8272;&#12477;&#x30CA;&#12479;",
         "  type 0: installs setup.dll for \"" SETUP_EXPECTED_GAME_TITLE "\"\n", 0},
        {TITLE_IN_HEX "\xE3\x80\x9C", // U+301C in UTF-8, which code page 932 writes as U+FF5E
         "names the game \"" SETUP_EXPECTED_GAME_TITLE "<U+301C>\", not GameTitle \"" SETUP_EXPECTED_GAME_TITLE "\"",
         1},
        {TITLE_IN_HEX "&#x1F600;", "names the game \"" SETUP_EXPECTED_GAME_TITLE "<U+1F600>\", not GameTitle", 1},
    };
#undef TITLE_IN_HEX
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
        ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE"), "MZ"));
        ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\UNINST.EXE"), "MZ"));
        std::string definition = joinWindowsPath(discFolder('D'), "GAME\\setup.dll"), bytes;
        ASSERT_TRUE(readFileBytes(definition, bytes));
        PeResourceSpan span;
        std::string reason;
        ASSERT_EQ(PeResourceLookup::found,
                  findPeResource((const uint8_t*)bytes.data(), bytes.size(), peResourceNamed("DATA"),
                                 peResourceNamed("__GDF_XML"), &span, &reason))
            << reason;
        std::string document = bytes.substr(span.offset, span.size);
        // The disc may keep the document of the case before.
        size_t name = document.find("<Name>"), nameEnd = document.find("</Name>");
        ASSERT_TRUE(name != std::string::npos && nameEnd != std::string::npos);
        std::string rest = document.substr(nameEnd + strlen("</Name>"));
        size_t description = rest.find("<Description>"), descriptionEnd = rest.find("</Description>");
        if (description != std::string::npos)
            rest.erase(description, descriptionEnd + strlen("</Description>") - description);
        rest.erase(rest.find_last_not_of(' ') + 1);
        std::string rewritten = document.substr(0, name) + "<Name>" + c.name + "</Name>" + rest;
        ASSERT_LE(rewritten.size(), document.size());
        rewritten.append(document.size() - rewritten.size(), ' ');
        bytes.replace(span.offset, span.size, rewritten);
        ASSERT_TRUE(writeFileBytes(definition, bytes));

        CheckResult check = runChecker("D:\\");
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
        EXPECT_EQ(c.warnings, countOf(check.output, "warning:")) << check.output;
        EXPECT_EQ(std::string::npos, check.output.find("names the game \"" SETUP_EXPECTED_GAME_TITLE "?"))
            << check.output;
    }
}

// An UPDATE.INI saved in another encoding is named with the advice that
// mends it, as SETUP.INI's is: the engineer hears what to save it in.
TEST(CheckDisc, AnUpdateIniOfAnotherEncodingIsToldToBeSavedInCodePage932) {
    struct Case {
        const char* edition;
        const char* report;
    } cases[] = {
        {UTF8_UPDATE_INI_EDITION_PATH,
         "warning: UPDATE.INI is not code page 932 text but UTF-8: the setup reads its bytes as code page 932, so "
         "every character beyond ASCII comes out as other characters: save it in code page 932\n"},
        {BOM_UPDATE_INI_EDITION_PATH,
         "FAULT: UPDATE.INI starts with a UTF-8 byte-order mark: Windows' profile reader takes no such mark, it stays "
         "part of the first line, so the first section is not found (Wine's reader decodes the mark, so under Wine it "
         "seems to work): save it in code page 932\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
        ASSERT_TRUE(putSetupOnDisc(c.edition));
        CheckResult check = runChecker("--setup \"" + windowsPathOf(c.edition) + "\" D:\\");
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
    }
}

} // namespace

namespace {

// A control's place in the wizard's client area, in pixels.
RECT placeOnPage(HWND wizard, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(wizard, id), &rect);
    MapWindowPoints(NULL, wizard, (POINT*)&rect, 2);
    return rect;
}

// The room the checker gives a banner is the page as the wizard draws it:
// from the banner's corner to the text column on its right, and down to
// the page's lower edge less the margin the banner keeps at the top.
TEST(CheckDisc, TheBannerRoomIsThePageAsTheWizardDrawsIt) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    CheckResult check = runChecker("D:\\");
    int width = 0, height = 0;
    size_t at = check.output.find("the page has room for ");
    ASSERT_NE(std::string::npos, at) << check.output;
    ASSERT_EQ(2, sscanf(check.output.c_str() + at, "the page has room for %d x %d", &width, &height)) << check.output;

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    RECT page = {}, banner = placeOnPage(wizard, IDC_BANNER), text = placeOnPage(wizard, IDC_INFO);
    GetClientRect(wizard, &page);
    EXPECT_EQ(text.left - banner.left, width);
    EXPECT_EQ(page.bottom - 2 * banner.top, height);
    pressButton(wizard, IDCANCEL);
    MessageBoxInfo box;
    if (waitForMessageBox(setup, box)) answerMessageBox(box, IDOK);
    waitForExit(setup);
}

} // namespace
