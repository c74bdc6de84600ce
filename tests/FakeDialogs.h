#pragma once
// Scripted answers for the window's dialogs and a record of what it showed.

#include "Dialogs.h"
#include "FilePath.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class FakeDialogs final : public TDialogs {
public:
    // The next open dialog's answer: a path, or nullopt for Cancel.
    std::deque<std::optional<QString>> OpenAnswers;
    std::deque<std::optional<QString>> DirectoryAnswers;

    std::vector<TOpenDialog> OpenRequests;  // each open dialog as it was shown
    std::vector<TSelectDirectoryDialog> DirectoryRequests;
    QStringList Messages;
    QStringList Errors;
    std::deque<std::optional<std::uint32_t>> ColourAnswers;  // nullopt: Cancel

    bool Execute(TOpenDialog& dialog) override
    {
        OpenRequests.push_back(dialog);
        return Answer(OpenAnswers, dialog.FileName);
    }
    bool Execute(TSelectDirectoryDialog& dialog) override
    {
        DirectoryRequests.push_back(dialog);
        return Answer(DirectoryAnswers, dialog.FileName);
    }
    void ShowMessage(const std::string& text) override { Messages << QString::fromStdString(text); }
    void ShowError(const std::string& text) override { Errors << QString::fromStdString(text); }
    bool ChooseColour(std::uint32_t& colour) override
    {
        if (ColourAnswers.empty())
            return false;
        const std::optional<std::uint32_t> answer = ColourAnswers.front();
        ColourAnswers.pop_front();
        if (answer)
            colour = *answer;
        return answer.has_value();
    }

private:
    static bool Answer(std::deque<std::optional<QString>>& answers, std::filesystem::path& fileName)
    {
        if (answers.empty())
            return false;  // an unscripted dialog counts as cancelled
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        fileName = To_Path(*answer);
        return true;
    }
};
