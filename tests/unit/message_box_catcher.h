// Catches the message boxes the code under test shows on this thread: a
// watcher thread reads each box's text and caption and presses one of its
// buttons, so the modal call returns as if a user had answered it.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CaughtBox {
    std::string text;
    std::string caption;
};

class MessageBoxCatcher {
  public:
    explicit MessageBoxCatcher(int answer = IDOK) : answer_(answer), watcher_([this] { watch(); }) {}
    ~MessageBoxCatcher() {
        stop_ = true;
        watcher_.join();
    }
    // The boxes answered so far, after waiting up to two seconds for the
    // expected number of them.
    std::vector<CaughtBox> boxes(size_t expected = 0) {
        for (int i = 0; i < 200 && count() < expected; ++i) Sleep(10);
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

  private:
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_.size();
    }
    static BOOL CALLBACK findBox(HWND window, LPARAM parameter) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        if (process == GetCurrentProcessId() && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) &&
            GetDlgItem(window, 0xFFFF) != NULL) {
            *reinterpret_cast<HWND*>(parameter) = window;
            return FALSE;
        }
        return TRUE;
    }
    void watch() {
        std::vector<HWND> answered;
        while (!stop_) {
            HWND box = NULL;
            EnumWindows(findBox, reinterpret_cast<LPARAM>(&box));
            bool seen = false;
            for (HWND h : answered) seen = seen || h == box;
            if (box != NULL && !seen) {
                char text[2048] = {}, caption[1024] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                GetWindowTextA(box, caption, sizeof caption);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    boxes_.push_back({text, caption});
                }
                answered.push_back(box);
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED), 0);
            }
            Sleep(20);
        }
    }

    int answer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<CaughtBox> boxes_;
    std::thread watcher_;
};
