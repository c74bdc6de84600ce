#pragma once
// The window's dialogs answered by a script, with a record of what they showed:
// the one stand-in for the dialogs in every test of the commands and windows.

#include "Dialogs.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The messages or errors the dialogs showed, and all of them as one text.
using Texts = std::vector<std::string>;
inline std::string Joined(const Texts& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : "\n") + text;
    return all;
}

class ScriptedDialogs final : public TDialogs {
public:
    // The file and folder dialogs' answers, in the order they are asked;
    // nullopt, or none left: Cancel.
    std::deque<std::optional<std::filesystem::path>> Answers;
    std::vector<TOpenDialog> Opened;                    // each open dialog as it was shown
    std::vector<TSelectDirectoryDialog> FoldersOpened;  // each folder dialog as it was shown
    std::vector<std::string> Messages, Errors;
    std::deque<std::optional<std::uint32_t>> Colours;  // the colour dialog's answers
    std::vector<std::uint32_t> ColoursOffered;         // the colour each one started at

    bool Execute(TOpenDialog& dialog) override
    {
        Opened.push_back(dialog);
        return Answer(dialog.FileName);
    }
    bool Execute(TSelectDirectoryDialog& dialog) override
    {
        FoldersOpened.push_back(dialog);
        return Answer(dialog.FileName);
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    bool ChooseColour(std::uint32_t& colour) override
    {
        ColoursOffered.push_back(colour);
        const std::optional<std::uint32_t> answer =
            Colours.empty() ? std::nullopt : Colours.front();
        if (!Colours.empty())
            Colours.pop_front();
        if (answer)
            colour = *answer;
        return answer.has_value();
    }

private:
    bool Answer(std::filesystem::path& chosen)
    {
        if (Answers.empty() || !Answers.front()) {
            if (!Answers.empty())
                Answers.pop_front();
            return false;
        }
        chosen = *Answers.front();
        Answers.pop_front();
        return true;
    }
};
