#pragma once
// The command line of gridmosa-convert, parsed.

#include <QString>
#include <QStringList>

#include <optional>

enum class ConvertMode { Convert, Show, Preview, Help, Version };

struct ConvertOptions {
    ConvertMode Mode = ConvertMode::Convert;
    QString Key = QStringLiteral("#000000");  // as given to -k/--key
    std::optional<QString> Output;            // -o/--output
    bool Check = false;
    bool Force = false;
    bool Quiet = false;
    QStringList Files;  // pictures, or maps with --show and --png
};

// Parses arguments (without the program's name). A usage error is returned as
// its message in error, with nullopt.
std::optional<ConvertOptions> Parse_Options(const QStringList& arguments, QString& error);

// The text of --help.
QString Usage_Text();
