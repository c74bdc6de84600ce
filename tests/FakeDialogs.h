#pragma once
// Scripted answers for the window's dialogs and a record of what it showed.

#include "Dialogs.h"

#include <QString>
#include <QStringList>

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
    void ShowMessage(const QString& text) override { Messages << text; }
    void ShowError(const QString& text) override { Errors << text; }

private:
    static bool Answer(std::deque<std::optional<QString>>& answers, QString& fileName)
    {
        if (answers.empty())
            return false;  // an unscripted dialog counts as cancelled
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        fileName = *answer;
        return true;
    }
};
