#pragma once
// A fresh window with scripted dialogs, as the program starts it, and helpers
// that drive it the way a user does: through its buttons.

#include "FilePath.h"
#include "FormState.h"
#include "FreshProgramState.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TForm1.h"
#include "TImage.h"
#include "TempFolder.h"
#include "WorkingImage.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A dialog's text (as the dialogs record it) and parts of it the window's
// tests name as Qt strings.
inline bool Contains(const std::string& text, const QString& part)
{
    return QString::fromStdString(text).contains(part);
}
inline bool Ends_With(const std::string& text, const QString& part)
{
    return QString::fromStdString(text).endsWith(part);
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        Start_As_A_New_Program();
        form = std::make_unique<TForm1>(dialogs);
        form->winId();  // a platform window, so that the caption can be read as shown
        form->Set_Pause([this](int milliseconds) {
            pauses.push_back(milliseconds);
            displayDuringPause = form->ImgPix->Pixel(0, 0);
        });
    }

    // Shows the window and waits until it is on the (virtual) screen; the
    // wait only catches a hang, so a busy machine never reaches it.
    void Show_Window()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 300'000))
            << "the window was not shown in 300 s";
    }

    // A path in the test's folder, as the dialogs hand it over.
    QString Path(const std::string& name) const
    {
        return QString::fromStdString((folder / name).string());
    }

    static std::filesystem::path To_Std_Path(const QString& path) { return To_Path(path); }

    void Load_Image(const QString& path)
    {
        dialogs.Answers.push_back(To_Path(path));
        form->ButtLoad->click();
    }
    void Load_Map(const QString& path)
    {
        dialogs.Answers.push_back(To_Path(path));
        form->ButtLoadargb->click();
    }
    void Save_Map() { form->ButtSaveargb->click(); }
    // A click on display pixel (x, y), the pointer moved there first.
    void Click_At(int x, int y)
    {
        QTest::mouseMove(form->ImgPix, QPoint(x, y));
        QTest::mouseClick(form->ImgPix, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }

    // The display's colour at (x, y) as a platform colour value.
    std::uint32_t Shown(int x, int y) const { return form->ImgPix->Pixel(x, y); }
    std::uint32_t Swatch() const { return form->ImgTransparent->Pixel(10, 10); }
    // The caption as the platform shows it.
    QString Caption() const { return form->windowHandle()->title(); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::vector<int> pauses;
    std::uint32_t displayDuringPause = 0xFFFFFFFF;
};
