// The drive search and the disc-swap poll look at drives that may hold no
// medium, where Windows would show its "There is no disk in the drive" box
// on some removable drives. Wine never shows it, so the tests read the
// error mode in force at each probe through the probe's seam.
#include "app/app.h"
#include "common/drive_probe.h"
#include "common/seams.h"
#include "config/setup_state.h"
#include "edition.h"
#include "install/install.h"
#include "message_box_catcher.h"
#include "resource_ids.h"
#include "wizard_standin.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A flag of the mode the setup was started with, kept through the search.
const UINT kStartingMode = SEM_NOGPFAULTERRORBOX;

struct Probe {
    std::string path;
    UINT mode;
};
std::vector<Probe> g_probes;
int g_missingPolls; // polls the fake answers "not there" before it passes

DWORD WINAPI recordProbe(LPCSTR path) {
    g_probes.push_back({path, GetErrorMode()});
    return GetFileAttributesA(path);
}

DWORD WINAPI fakeDiscCheck(LPCSTR path) {
    g_probes.push_back({path, GetErrorMode()});
    if (g_missingPolls > 0) {
        --g_missingPolls;
        return INVALID_FILE_ATTRIBUTES;
    }
    return FILE_ATTRIBUTE_READONLY;
}

class QuietProbes : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        g_probes.clear();
        previous = SetErrorMode(kStartingMode);
    }
    void TearDown() override {
        SetErrorMode(previous);
        g_seams.driveProbe = NULL;
    }
    void expectEveryProbeQuiet() {
        for (const Probe& probe : g_probes) EXPECT_EQ(kStartingMode | kQuietDriveErrorMode, probe.mode) << probe.path;
    }
    UINT previous = 0;
};

// The harness maps D:, E: and F: as CD drives of empty folders.
TEST_F(QuietProbes, TheDriveSearchLooksAtEveryCdDriveWithTheBoxesOffAndRestoresTheMode) {
    const std::string disc = "D:\\SETUP.INI";
    for (bool found : {false, true}) {
        SCOPED_TRACE(found ? "disc in D:" : "no disc");
        g_probes.clear();
        if (found) {
            std::string ini = std::string("[SETUP]\r\nGameTitle=") + kExpectedGameTitle + "\r\n";
            HANDLE file = CreateFileA(disc.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, file);
            DWORD written;
            WriteFile(file, ini.data(), (DWORD)ini.size(), &written, NULL);
            CloseHandle(file);
        }
        g_seams.driveProbe = recordProbe;
        EXPECT_EQ(found, findSourceDisc());
        EXPECT_EQ(kStartingMode, GetErrorMode()) << "the mode is not restored";
        std::vector<std::string> paths;
        for (const Probe& probe : g_probes) paths.push_back(probe.path);
        std::vector<std::string> expected = {disc};
        if (!found) expected = {disc, "E:\\SETUP.INI", "F:\\SETUP.INI"};
        EXPECT_EQ(expected, paths);
        expectEveryProbeQuiet();
    }
    DeleteFileA(disc.c_str());
}

// The install step with a window that has the wizard's controls: the one
// item lies on disc 1, whose check file is polled until it is there.
class DiscSwapPoll : public QuietProbes {
  protected:
    void SetUp() override {
        QuietProbes::SetUp();
        strcpy(g_state.setupCaption, "poll test");
        strcpy(g_state.sourceRoot, "C:\\");
        strcpy(g_state.config.CompanyName, "PollMaker");
        strcpy(g_state.config.GameDir, "PollGame");
        strcpy(g_state.config.diskCheckFiles[1], "DISC2.CHK");
        g_state.config.InstallSelects = 1;
        g_state.selectedType = 0;
        g_state.config.installTypes[0].items[0].disc = 1;
        // An item whose paths cannot be composed: the step fails at its
        // copy, right after the disc is there.
        memset(g_state.config.installTypes[0].items[0].path, 'x', kPathSize - 1);
        standIn_.reset(new WizardStandIn("C:\\"));
        wizard = standIn_->window;
        ASSERT_NE(nullptr, wizard);
        g_state.mainWindow = wizard;
    }
    void TearDown() override {
        standIn_.reset();
        QuietProbes::TearDown();
    }
    std::unique_ptr<WizardStandIn> standIn_;
    HWND wizard = NULL;
};

TEST_F(DiscSwapPoll, EveryPollRunsWithTheBoxesOffAndTheModeIsRestoredAfter) {
    // The first look is the one before the first copy (is the item's disc
    // in, so that its files to replace can be looked at), then two polls
    // under prompts.
    g_missingPolls = 3;
    g_seams.driveProbe = fakeDiscCheck;
    MessageBoxCatcher catcher;
    runInstallStep(wizard);
    std::vector<CaughtBox> boxes = catcher.boxes(3);
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_NE(std::string::npos, boxes[0].text.find("ディスク 1 を入れて下さい")) << boxes[0].text;
    EXPECT_NE(std::string::npos, boxes[1].text.find("ディスク 1 を入れて下さい")) << boxes[1].text;
    ASSERT_EQ(4u, g_probes.size()) << "the look before the copy, two prompts, then the disc is there";
    for (const Probe& probe : g_probes) EXPECT_EQ("C:\\DISC2.CHK", probe.path);
    expectEveryProbeQuiet();
    EXPECT_EQ(kStartingMode, GetErrorMode()) << "the mode is not restored";
}

} // namespace
