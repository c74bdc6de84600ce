#include "QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

QStringList Qt_Filters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters;
}

bool QtDialogs::Execute(TOpenDialog& dialog)
{
    const QStringList filters = Qt_Filters(dialog.Filter);
    QString selected = filters.value(dialog.FilterIndex - 1);
    const QString chosen = QFileDialog::getOpenFileName(parent_, QStringLiteral("Open"),
                                                        dialog.InitialDir,
                                                        filters.join(QStringLiteral(";;")), &selected);
    if (chosen.isEmpty())
        return false;
    dialog.FileName = chosen;
    return true;
}

bool QtDialogs::Execute(TSelectDirectoryDialog& dialog)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        parent_, QStringLiteral("Select Directory"), dialog.InitialDir);
    if (chosen.isEmpty())
        return false;
    dialog.FileName = chosen;
    return true;
}

void QtDialogs::ShowMessage(const QString& text)
{
    QMessageBox::information(parent_, QStringLiteral("Gridmosa"), text);
}

void QtDialogs::ShowError(const QString& text)
{
    QMessageBox::critical(parent_, QStringLiteral("Error"), text);
}
