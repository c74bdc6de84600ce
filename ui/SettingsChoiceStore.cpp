/*
 * Stores each choice as text in QSettings, opened afresh for every read or write.
 */
#include "SettingsChoiceStore.h"

#include <QSettings>

namespace {

QSettings Kept()
{
    return QSettings(QStringLiteral("Gridmosa"), QStringLiteral("Gridmosa"));
}

}  // namespace

std::optional<std::string> SettingsChoiceStore::Read(const std::string& name) const
{
    const QVariant value = Kept().value(QString::fromStdString(name));
    // A name never written gives no value, which keeps it distinct from a stored empty text.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void SettingsChoiceStore::Write(const std::string& name, const std::string& text)
{
    Kept().setValue(QString::fromStdString(name), QString::fromStdString(text));
}
