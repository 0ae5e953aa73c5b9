// Walks the real SETUP.EXE through every page of its wizard on the sample
// disc and saves a picture of the wizard window for each page, and of the
// boxes a player meets (the disc prompts, a configuration error and, with a
// DirectX setup library at hand, the restart question), as 24-bit BMP
// files. Run by scripts/render-wizard-pages.sh under the test harness.
//   render_pages.exe SAMPLE_DISC_FOLDER OUTPUT_FOLDER [DSETUP_DLL]   (Windows paths)
// DSETUP_DLL is the tests' stand-in for the DirectX setup library; it is
// put next to a copy of SETUP.EXE as dsetup.dll and told to report a
// setup that asks for a restart.
#include "driver/driver.h"
#include "resource_ids.h"

#include <stdio.h>

#include <string>

using namespace e2e;

namespace e2e {
void reportDriverFailure(const std::string& what) {
    fprintf(stderr, "driver: %s\n", what.c_str());
}
} // namespace e2e

namespace {

// The window's screen rectangle, caption and frame included.
bool saveWindowPicture(HWND window, const std::string& path) {
    RECT rect;
    return GetWindowRect(window, &rect) && saveScreenshot(path, &rect);
}

bool copyDisc(const std::string& from, const std::string& to) {
    // The shell copies the folder's contents into the empty drive folder.
    std::string source = joinWindowsPath(from, "*");
    source.push_back('\0');
    std::string destination = to;
    destination.push_back('\0');
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_COPY;
    operation.pFrom = source.c_str();
    operation.pTo = destination.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | FOF_SILENT;
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

struct Page {
    HWND wizard;
    std::string folder;
    int failures = 0;

    // Waits for the page's information text, lets it paint, and saves it.
    void save(const std::string& name, const std::string& infoText, DWORD settleMs = 0) {
        if (!waitForControlText(wizard, IDC_INFO, infoText, 60000)) {
            fprintf(stderr, "%s: the page did not appear (information text: %s)\n", name.c_str(),
                    controlText(wizard, IDC_INFO).c_str());
            ++failures;
            return;
        }
        // The install step opens an Explorer window on the Start-menu
        // folder, which comes up on top of everything once it is mapped;
        // with no window manager to stack them, give it the time to appear
        // and lift the wizard above it for the picture.
        Sleep(settleMs);
        SetWindowPos(wizard, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Sleep(700);
        std::string path = joinWindowsPath(folder, name + ".bmp");
        bool saved = saveWindowPicture(wizard, path);
        SetWindowPos(wizard, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (saved) {
            printf("%s\n", path.c_str());
        } else {
            fprintf(stderr, "%s: no picture\n", name.c_str());
            ++failures;
        }
    }
};

void endRun(SetupProcess& setup, int button) {
    if (findWizard(setup.id) != NULL) pressButton(findWizard(setup.id), button);
    MessageBoxInfo box;
    // After Cancel the interruption box follows.
    if (waitForMessageBox(setup, box, 5000)) answerMessageBox(box, IDOK);
    waitForExit(setup, 30000);
}

bool saveBoxPicture(const MessageBoxInfo& box, const std::string& folder, const std::string& name) {
    SetWindowPos(box.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Sleep(700);
    std::string path = joinWindowsPath(folder, name + ".bmp");
    bool saved = saveWindowPicture(box.window, path);
    if (saved)
        printf("%s\n", path.c_str());
    else
        fprintf(stderr, "%s: no picture\n", name.c_str());
    return saved;
}

// Waits for the box with the text, saves its picture and answers it.
bool saveBox(SetupProcess& setup, const std::string& folder, const std::string& name, const std::string& text,
             int answer) {
    MessageBoxInfo box;
    if (!waitForMessageBox(setup, box, 60000) || box.text != text) {
        fprintf(stderr, "%s: the box did not appear (%s)\n", name.c_str(), box.text.c_str());
        if (box.window != NULL) answerMessageBox(box, answer);
        return false;
    }
    bool saved = saveBoxPicture(box, folder, name);
    answerMessageBox(box, answer);
    return saved;
}

// Changes one key of the disc's SETUP.INI; a null value removes it.
void setDiscKey(const char* key, const char* value) {
    std::string ini = joinWindowsPath(discFolder('D'), "SETUP.INI");
    WritePrivateProfileStringA("SETUP", key, value, ini.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: render_pages SAMPLE_DISC_FOLDER OUTPUT_FOLDER [DSETUP_DLL]\n");
        return 2;
    }
    std::string sample = argv[1], output = argv[2];
    if (!copyDisc(sample, discFolder('D'))) {
        fprintf(stderr, "cannot put the sample disc into drive D:\n");
        return 1;
    }
    const std::string title = expectedGameTitle();
    int failures = 0;

    // The pages in order, up to the finish page.
    {
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        HWND wizard = waitForWizard(setup);
        if (wizard == NULL) return 1;
        Page page{wizard, output};
        page.save("1-welcome", "「" + title + "」のインストールを開始します");
        pressButton(wizard, IDOK);
        page.save("2-type", "インストール方法を選択して下さい");
        pressButton(wizard, IDOK);
        page.save("3-destination", "インストール先を指定して下さい");
        pressButton(wizard, IDOK);
        page.save("5-finish", "「" + title + "」のインストールが完了しました", 3000);
        failures += page.failures;
        endRun(setup, IDOK);
    }

    // The page on which the install step stops when the destination is refused.
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Marlow");
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        HWND wizard = waitForWizard(setup);
        if (wizard == NULL) return 1;
        Page page{wizard, output};
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール方法を選択して下さい");
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール先を指定して下さい");
        setEditText(wizard, IDC_DEST_EDIT, "Q:\\Games");
        pressButton(wizard, IDOK);
        page.save("4-destination-refused", "指定されたドライブが無効です。");
        failures += page.failures;
        endRun(setup, IDCANCEL);
    }

    // The installing page, held by the prompt for the second disc of a
    // set: the sample's standard type read as two discs, the second absent.
    std::string sampleIni;
    readFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), sampleIni);
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Marlow");
        setDiscKey("InstallFiles0", "1:GAME,2:MOVIE");
        setDiscKey("DiskCheckFile1", "GAME\\SONATA.EXE");
        setDiscKey("DiskCheckFile2", "DISC2.TAG");
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        HWND wizard = waitForWizard(setup);
        if (wizard == NULL) return 1;
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール方法を選択して下さい");
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール先を指定して下さい");
        pressButton(wizard, IDOK);
        MessageBoxInfo box;
        if (waitForMessageBox(setup, box, 60000)) {
            // The box stands over the wizard; aside, the page shows whole.
            SetWindowPos(box.window, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Page page{wizard, output};
            page.save("4-installing", "MOVIE をコピーしています");
            failures += page.failures;
        } else {
            fprintf(stderr, "4-installing: no disc prompt\n");
            ++failures;
        }
        if (!saveBox(setup, output, "box-insert-disc", "「" + title + "」ディスク 2 を入れて下さい", IDCANCEL))
            ++failures;
        // After Cancel the interruption box follows.
        if (!saveBox(setup, output, "box-interrupted", "インストールが中断されました", IDOK)) ++failures;
        waitForExit(setup, 30000);
    }
    writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), sampleIni);

    // No disc in any drive.
    {
        std::string ini = joinWindowsPath(discFolder('D'), "SETUP.INI");
        std::string aside = joinWindowsPath(discFolder('D'), "SETUP.OUT");
        MoveFileA(ini.c_str(), aside.c_str());
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        if (!saveBox(setup, output, "box-no-disc", "DVD-ROMドライブに「" + title + "」ゲームディスクを入れて下さい",
                     IDCANCEL))
            ++failures;
        waitForExit(setup, 30000);
        MoveFileA(aside.c_str(), ini.c_str());
    }

    // A configuration error: a required key is missing.
    {
        setDiscKey("GameExe", NULL);
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        if (!saveBox(setup, output, "box-config-error", "SETUP.INI : GameExe キーが存在しません", IDOK)) ++failures;
        waitForExit(setup, 30000);
        writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), sampleIni);
    }

    // The restart question after a DirectX setup that asks for a restart.
    if (argc == 4) {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Marlow");
        std::string folder = "C:\\render-directx";
        makeFolders(folder);
        std::string copy = joinWindowsPath(folder, "SETUP.EXE");
        CopyFileA(setupExePath().c_str(), copy.c_str(), FALSE);
        std::string library = joinWindowsPath(folder, "dsetup.dll");
        CopyFileA(argv[3], library.c_str(), FALSE);
        // The stand-in returns the number in this file: 1, success with a restart.
        writeFileBytes(library + ".result", "1");
        // Without a follow-up program, whose window would come up over the
        // question.
        setDiscKey("ExecApp", NULL);
        SetupStart start;
        start.program = copy;
        SetupProcess setup;
        if (!startSetup(setup, start)) return 1;
        HWND wizard = waitForWizard(setup);
        if (wizard == NULL) return 1;
        pressButton(wizard, IDC_DIRECTX);
        for (int i = 0; i < 250 && checkState(wizard, IDC_DIRECTX) != BST_CHECKED; ++i) Sleep(20);
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール方法を選択して下さい");
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール先を指定して下さい");
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "「" + title + "」のインストールが完了しました", 60000);
        pressButton(wizard, IDOK);
        // Any box the DirectX step shows before the question is answered.
        bool asked = false;
        for (int i = 0; i < 5 && !asked; ++i) {
            MessageBoxInfo box;
            if (!waitForMessageBox(setup, box, 60000)) break;
            asked = box.text == "Windows を再起動しますか？";
            std::string name = asked ? "box-restart" : "box-directx-result" + (i == 0 ? "" : std::to_string(i));
            if (!saveBoxPicture(box, output, name)) ++failures;
            answerMessageBox(box, asked ? IDNO : IDOK);
        }
        if (!asked) {
            fprintf(stderr, "box-restart: the restart question did not appear\n");
            ++failures;
        }
        waitForExit(setup, 30000);
        writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), sampleIni);
    }
    return failures == 0 ? 0 : 1;
}
