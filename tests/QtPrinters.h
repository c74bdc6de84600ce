/*
 * GoogleTest finds these printers by argument-dependent lookup, so they sit in Qt's own namespace.
 */
#pragma once
// Readable Qt values in test failures.

#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// Items go unquoted: {"a, b"} and {"a", "b"} both print [a, b].
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE
