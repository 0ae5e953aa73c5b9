// Answers the message boxes a procedure under test shows, so that a modal
// box does not stop the test, and keeps what they said.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class BoxWatcher {
public:
    // Watches for top-level dialog windows of this process with the caption
    // and presses OK in each, until the watcher is destroyed.
    explicit BoxWatcher(const std::string& caption) : caption_(caption), worker_([this] { run(); }) {}
    ~BoxWatcher() {
        stop_ = true;
        worker_.join();
    }
    // The texts of the boxes answered so far (waits briefly for a late one).
    std::vector<std::string> texts(size_t expected = 0) {
        for (int i = 0; i < 200 && count_ < expected; ++i) Sleep(10);
        std::vector<std::string> copy;
        for (size_t i = 0; i < count_; ++i) copy.push_back(texts_[i]);
        return copy;
    }

private:
    void run() {
        while (!stop_) {
            HWND box = FindWindowA("#32770", caption_.c_str());
            DWORD process = 0;
            if (box != NULL) GetWindowThreadProcessId(box, &process);
            if (box != NULL && process == GetCurrentProcessId() && GetDlgItem(box, 0xFFFF) != NULL) {
                char text[2048] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                if (count_ < kMaxBoxes) texts_[count_] = text;
                ++count_;
                SendMessageA(box, WM_COMMAND, IDOK, 0);
                // Wait until the box has gone so it is not counted twice.
                for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(5);
            }
            Sleep(10);
        }
    }

    static const size_t kMaxBoxes = 16;
    std::string caption_;
    std::string texts_[kMaxBoxes];
    std::atomic<size_t> count_{0};
    std::atomic<bool> stop_{false};
    std::thread worker_;
};
