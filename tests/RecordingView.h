#pragma once
// A window for the commands that records what they ask of it.

#include "FormView.h"

#include <functional>
#include <string>
#include <vector>

class RecordingView final : public FormView {
public:
    std::string Caption;
    std::vector<int> Pauses;
    int Resizes = 0;
    std::string Status;
    std::vector<int> Progress;             // each percent shown; -1: done
    std::function<void()> DuringProgress;  // called each time progress is shown
    std::function<void()> DuringPause;     // called at each pause

    void Show_Caption(const std::string& caption) override { Caption = caption; }
    void Display_Changed(bool resized) override { Resizes += resized; }
    void Swatch_Changed() override {}
    void Pause(int milliseconds) override
    {
        Pauses.push_back(milliseconds);
        if (DuringPause)
            DuringPause();
    }
    void Show_Status(const std::string& text) override { Status = text; }
    void Show_Progress(int percent) override
    {
        Progress.push_back(percent);
        if (DuringProgress)
            DuringProgress();
    }
    void Work_Done() override { Progress.push_back(-1); }
};
