/*
 * Finds the windows of a setup process from outside, reads and operates their controls with window
 * messages, and waits for them to change. topLevelWindows is the base of the searches: the wizard
 * and message boxes are picked out of its list by dialog class and a control id. Reads go through
 * SendMessageTimeout, so a stuck thread costs a bounded wait, while button commands are posted.
 * Waits look first, then check the clock, then sleep kPollMs, so even a timeout of 0 gets one
 * look. Window handles belong to the other process and can die between two calls.
 */
#include "driver/driver.h"

namespace e2e {

namespace {

const DWORD kPollMs = 20;
// Not SMTO_ABORTIFHUNG: Wine counts a thread that has not asked for a message
// for five seconds as hung, which a starved machine reaches with nothing wrong.
const DWORD kSendTimeoutMs = kEventTimeoutMs;
// Serves twice: the presence of this control tells a message box from other dialogs, and its text
// is the box's message.
const int kMessageBoxTextId = 0xFFFF;

// Handed to collectWindow through the LPARAM. It can live on the stack of topLevelWindows because
// EnumWindows returns only after its last callback.
struct WindowSearch {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM parameter) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window)) search->windows.push_back(window);
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

// The system's dialog class. The wizard and message boxes share it, so callers also test for a
// control id.
bool isDialog(HWND window) {
    return windowClass(window) == "#32770";
}

} // namespace

std::vector<HWND> topLevelWindows(DWORD processId) {
    WindowSearch search = {processId, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// If the call fails, the zeroed buffer yields an empty string, which matches no class.
std::string windowClass(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Asks with messages because GetWindowText does not fetch the text of a control in another
// process. An empty result can mean an empty text or no answer; only the reported failure tells
// them apart.
std::string windowText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length)) {
        reportDriverFailure("the window does not answer WM_GETTEXTLENGTH");
        return "";
    }
    // WM_GETTEXTLENGTH may count more than WM_GETTEXT gives (double-byte
    // conversions), never less.
    std::vector<char> text(length + 2, '\0');
    DWORD_PTR copied = 0;
    // The size passed counts the terminator: a length of 5 gives a buffer of 7, room for 6 bytes
    // and the null.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             kSendTimeoutMs, &copied)) {
        reportDriverFailure("the window does not answer WM_GETTEXT");
        return "";
    }
    return std::string(text.data());
}

HWND findWizard(DWORD processId) {
    for (HWND window : topLevelWindows(processId))
        if (isDialog(window) && GetDlgItem(window, 1001) != NULL) return window;
    return NULL;
}

HWND waitForWizard(const SetupProcess& setup, DWORD timeoutMs) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFFF0
    // to 0x10 is 0x20, 32 ms.
    DWORD start = GetTickCount();
    for (;;) {
        HWND wizard = findWizard(setup.id);
        if (wizard != NULL) return wizard;
        if (!isRunning(setup) || GetTickCount() - start > timeoutMs) return NULL;
        Sleep(kPollMs);
    }
}

std::string controlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == NULL) {
        reportDriverFailure("no control " + std::to_string(id));
        return "";
    }
    return windowText(control);
}

// IsWindowVisible also needs the parents to be visible, so a control on a hidden dialog counts as
// not visible. A missing control gives false without a report.
bool controlVisible(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control != NULL && IsWindowVisible(control);
}

// Looks at the control's own state only: a button stays enabled here while a modal box disables
// its dialog.
bool controlEnabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control != NULL && IsWindowEnabled(control);
}

// Gives the button's BST_ value, or -1 when the control is missing or does not answer.
int checkState(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    DWORD_PTR state = 0;
    if (control == NULL || !SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &state))
        return -1;
    return (int)state;
}

// Posted, since a handler that opens a modal box would hold a sent message until the box is
// answered. The command goes straight to the dialog, so a disabled button does not stop it.
void pressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void setEditText(HWND dialog, int id, const std::string& text) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                             kSendTimeoutMs, &result))
        reportDriverFailure("the edit control does not answer WM_SETTEXT");
}

void typeText(HWND dialog, int id, const std::string& text) {
    HWND edit = GetDlgItem(dialog, id);
    // The characters go as UTF-16 so that a double-byte character arrives
    // whole instead of as two halves the edit control must pair up.
    int count = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    // The extra element keeps the buffer non-empty for an empty text. With an explicit input
    // length no terminator is converted, so count is exactly the number of characters to send.
    std::vector<wchar_t> wide(count + 1);
    MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), wide.data(), count);
    for (int i = 0; i < count; ++i) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(edit, WM_CHAR, wide[i], 1, SMTO_NORMAL, kSendTimeoutMs, &result)) {
            reportDriverFailure("the edit control does not answer WM_CHAR");
            return;
        }
    }
}

bool waitForControlText(HWND dialog, int id, const std::string& expected, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (!IsWindow(dialog)) return false;
        if (controlText(dialog, id) == expected) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(kPollMs);
    }
}

// Returns before unchanged both on timeout and when the dialog has gone.
std::string waitForControlTextChange(HWND dialog, int id, const std::string& before, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (!IsWindow(dialog)) return before;
        std::string now = controlText(dialog, id);
        if (now != before) return now;
        if (GetTickCount() - start > timeoutMs) return before;
        Sleep(kPollMs);
    }
}

bool waitUntil(bool (*condition)(void*), void* context, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition(context)) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(kPollMs);
    }
}

// The marker is the edit control's modified flag: the setup never reads
// it, a posted EM_SETMODIFY queues behind everything posted before it, and
// EM_GETMODIFY (sent) shows whether it has been handled. A sent message
// would not do: the thread answers those before its posted messages.
static bool postMarkerAndWait(HWND edit, DWORD timeoutMs) {
    DWORD_PTR modified = 0;
    if (!SendMessageTimeoutA(edit, EM_GETMODIFY, 0, 0, SMTO_NORMAL, timeoutMs, &modified)) return false;
    // Flipping, not setting a fixed value, makes the change visible: were the flag already set,
    // posting TRUE would look handled at once.
    WPARAM flipped = modified ? FALSE : TRUE;
    if (!PostMessageA(edit, EM_SETMODIFY, flipped, 0)) return false;
    return waitUntil(
        [&] {
            DWORD_PTR now = 0;
            // A send that gets no answer counts as not yet handled, and the next poll asks again.
            return SendMessageTimeoutA(edit, EM_GETMODIFY, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &now) &&
                   (now != 0) == (flipped != FALSE);
        },
        timeoutMs);
}

bool settleDialog(HWND dialog, DWORD timeoutMs) {
    HWND edit = NULL;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != NULL && edit == NULL; child = GetWindow(child, GW_HWNDNEXT))
        if (windowClass(child) == "Edit") edit = child;
    if (edit == NULL) {
        reportDriverFailure("settleDialog: the dialog has no edit control to carry the marker");
        return false;
    }
    // Twice: what the first round's messages posted in turn (the wizard's
    // automatic Next) lies behind the first marker, not behind the second.
    for (int round = 0; round < 2; ++round) {
        // Each round has the full timeout, so the call can take about twice timeoutMs. The second
        // round flips the flag back to where the first found it, if nothing else changes it.
        if (!postMarkerAndWait(edit, timeoutMs)) {
            reportDriverFailure("the dialog did not handle its queued messages in time");
            return false;
        }
    }
    return true;
}

// Order counts: describeMessageBox lists buttons as IDOK, IDCANCEL, IDYES, IDNO, so a
// Yes/No/Cancel box matches {IDCANCEL, IDYES, IDNO} and not {IDYES, IDNO, IDCANCEL}.
bool MessageBoxInfo::hasButtons(std::vector<int> expected) const {
    return buttons == expected;
}

const char* boxIconName(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Error: return "error";
    case BoxIcon::Warning: return "warning";
    case BoxIcon::Question: return "question";
    case BoxIcon::Information: return "information";
    case BoxIcon::Other: return "other";
    }
    return "?";
}

// Takes the first match in enumeration order; box is left untouched when there is none.
bool findMessageBox(DWORD processId, MessageBoxInfo& box) {
    for (HWND window : topLevelWindows(processId)) {
        if (isDialog(window) && GetDlgItem(window, kMessageBoxTextId) != NULL) {
            box = describeMessageBox(window);
            return true;
        }
    }
    return false;
}

bool waitForMessageBox(const SetupProcess& setup, MessageBoxInfo& box, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (findMessageBox(setup.id, box)) return true;
        if (!isRunning(setup) || GetTickCount() - start > timeoutMs) return false;
        Sleep(kPollMs);
    }
}

BoxIcon messageBoxIcon(HWND box); // icon.cpp

MessageBoxInfo describeMessageBox(HWND window) {
    MessageBoxInfo box;
    box.window = window;
    box.text = controlText(window, kMessageBoxTextId);
    box.caption = windowText(window);
    box.icon = messageBoxIcon(window);
    // This order is what hasButtons compares against. Buttons with other ids, such as Retry, are
    // not recorded.
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        HWND button = GetDlgItem(window, id);
        if (button != NULL && IsWindowVisible(button)) box.buttons.push_back(id);
    }
    return box;
}

// Waits until the box is destroyed or hidden, so a following search does not find the same box
// again.
void answerMessageBox(const MessageBoxInfo& box, int buttonId) {
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, buttonId)));
    DWORD start = GetTickCount();
    while (IsWindow(box.window) && IsWindowVisible(box.window)) {
        if (GetTickCount() - start > kEventTimeoutMs) {
            reportDriverFailure("the message box did not close after button " + std::to_string(buttonId));
            return;
        }
        Sleep(kPollMs);
    }
}

// True only when the process has ended and the look after that found no matching window. False
// means either a window was seen, described in what, or time ran out, which is reported and leaves
// what unchanged.
static bool endsWithout(const SetupProcess& setup, bool boxesOnly, std::string* what, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        // Looked at before the windows: a window seen after the end was
        // there before it.
        bool ended = !isRunning(setup);
        std::vector<HWND> windows;
        for (HWND window : topLevelWindows(setup.id)) {
            // One that has gone meanwhile (the wizard as it ends) is no
            // window the user could still see.
            if (!IsWindow(window) || !IsWindowVisible(window)) continue;
            // Nor is one whose thread no longer answers: an ending process
            // keeps its windows for a moment after its threads are gone.
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result)) continue;
            if (boxesOnly && !(isDialog(window) && GetDlgItem(window, kMessageBoxTextId) != NULL)) continue;
            windows.push_back(window);
        }
        if (!windows.empty()) {
            if (what != NULL) {
                MessageBoxInfo box;
                // A second search, preferring a message box over other windows. If the box has
                // closed since the loop above, the class of the first window collected is named
                // instead.
                if (findMessageBox(setup.id, box))
                    *what = "a box: " + box.text;
                else
                    *what = "a window of class " + windowClass(windows.front());
            }
            return false;
        }
        // ended was read before the windows were listed. Read afterwards, it could miss a window
        // that appeared after the listing and went with the process.
        if (ended) return true;
        if (GetTickCount() - start > timeoutMs) {
            reportDriverFailure("the setup did not end within " + std::to_string(timeoutMs) + " ms");
            return false;
        }
        Sleep(kPollMs);
    }
}

bool endsWithoutWindow(const SetupProcess& setup, std::string* what, DWORD timeoutMs) {
    return endsWithout(setup, false, what, timeoutMs);
}

// The wizard may stay on screen during this wait; only a dialog with the message text control
// makes it fail early.
bool endsWithoutMessageBox(const SetupProcess& setup, std::string* what, DWORD timeoutMs) {
    return endsWithout(setup, true, what, timeoutMs);
}

} // namespace e2e
