#pragma once
// A fresh window with scripted dialogs, as the program starts it, and helpers
// that drive it the way a user does: through its buttons.

#include "FakeDialogs.h"
#include "FilePath.h"
#include "QtPrinters.h"
#include "FormState.h"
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
#include <vector>

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        // The window's state outlives windows; start each test as a new process would.
        ImageFileName.clear();
        PictureLoaded = false;
        MapFileName.clear();
        MouseX = 0;
        MouseY = 0;
        form = std::make_unique<TForm1>(dialogs);
        form->winId();  // a platform window, so that the caption can be read as shown
        form->Set_Pause([this](int milliseconds) {
            pauses.push_back(milliseconds);
            displayDuringPause = form->ImgPix->Pixel(0, 0);
        });
    }

    // A path in the test's folder, as the dialogs hand it over.
    QString Path(const std::string& name) const
    {
        return QString::fromStdString((folder / name).string());
    }

    static std::filesystem::path To_Std_Path(const QString& path) { return To_Path(path); }

    void Load_Image(const QString& path)
    {
        dialogs.OpenAnswers.push_back(path);
        form->ButtLoad->click();
    }
    void Load_Map(const QString& path)
    {
        dialogs.OpenAnswers.push_back(path);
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
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::vector<int> pauses;
    std::uint32_t displayDuringPause = 0xFFFFFFFF;
};
