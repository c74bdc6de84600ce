#include "QtDialogs.h"
#include "TForm1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtDialogs dialogs;
    TForm1 Form1(dialogs);
    dialogs.SetParent(&Form1);
    Form1.show();
    return application.exec();
}
