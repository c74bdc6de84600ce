#pragma once
// A progress line on standard error that updates in place: only for a
// terminal, and only when there is more than one file.

#include <string>

class Progress {
public:
    Progress(int total, bool wanted);
    ~Progress();  // clears the line
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows "[count/total] file" for the file now being worked on.
    void Show(int count, const std::string& file);
    // Clears the line, so that an error or result starts on a clean one.
    void Clear();

private:
    int total_;
    bool shown_;
    bool dirty_ = false;
};
