/*
 * Answers the window's requests with Qt's modal dialogs, all parented to parent_. Each choosing
 * method writes its result into the caller's argument and returns true, or returns false on cancel
 * and leaves that argument as it was.
 */
#include "QtDialogs.h"

#include "FilePath.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

QStringList Qt_Filters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Steps through label and pattern pairs; a last label without a pattern is dropped. Qt
    // separates patterns by spaces, so "Jpeg|*.jpg;*.jpeg" becomes "Jpeg (*.jpg *.jpeg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i],
                                                 QString(parts[i + 1]).replace(u';', u' '));
    return filters;
}

bool QtDialogs::Execute(TOpenDialog& dialog)
{
    const QStringList filters = Qt_Filters(QString::fromStdString(dialog.Filter));
    // FilterIndex counts from 1, the list from 0; an index outside the list gives an empty string,
    // which preselects no filter.
    QString selected = filters.value(dialog.FilterIndex - 1);
    const QString chosen =
        QFileDialog::getOpenFileName(parent_, QStringLiteral("Open"), From_Path(dialog.InitialDir),
                                     filters.join(QStringLiteral(";;")), &selected);
    if (chosen.isEmpty())
        return false;
    dialog.FileName = To_Path(QDir::toNativeSeparators(chosen));
    return true;
}

bool QtDialogs::Execute(TSelectDirectoryDialog& dialog)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        parent_, QStringLiteral("Select Directory"), From_Path(dialog.InitialDir));
    if (chosen.isEmpty())
        return false;
    dialog.FileName = To_Path(QDir::toNativeSeparators(chosen));
    return true;
}

void QtDialogs::ShowMessage(const std::string& text)
{
    QMessageBox::information(parent_, QStringLiteral("Gridmosa"), QString::fromStdString(text));
}

void QtDialogs::ShowError(const std::string& text)
{
    QMessageBox::critical(parent_, QStringLiteral("Error"), QString::fromStdString(text));
}

bool QtDialogs::ChooseColour(std::uint32_t& colour)
{
    // Red is the low byte: 0x0000FF opens the dialog on pure red. Bits above 23 are ignored, and
    // come back as zero after a choice.
    const QColor start(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    const QColor chosen =
        QColorDialog::getColor(start, parent_, QStringLiteral("Transparent colour"));
    // Cancelling yields an invalid colour.
    if (!chosen.isValid())
        return false;
    colour = std::uint32_t(chosen.red()) | std::uint32_t(chosen.green()) << 8 |
             std::uint32_t(chosen.blue()) << 16;
    return true;
}
