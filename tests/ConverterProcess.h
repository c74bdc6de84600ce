#pragma once
// gridmosa-convert run as a program by the tests, with no display of any kind.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessResult {
    int status = -1;  // the exit status; -1 when it did not end normally
    QString out, err;
};

// The program under test: the one built beside these tests, or another build
// of it (a sanitizer's) named by GRIDMOSA_CONVERT_UNDER_TEST.
inline QString Converter()
{
    const QString other = qEnvironmentVariable("GRIDMOSA_CONVERT_UNDER_TEST");
    return other.isEmpty() ? QStringLiteral(GRIDMOSA_CONVERT) : other;
}

// Whether the converter under test is the Windows build (run under Wine):
// its lines end in CR LF and the names it prints have "\" separators.
inline bool Converter_On_Windows()
{
    return qEnvironmentVariable("GRIDMOSA_CONVERT_ON_WINDOWS") == QLatin1String("1");
}

// Text as the converter under test prints it: "/" in names becomes "\" on Windows.
inline QString As_Printed(const QString& text)
{
    return Converter_On_Windows() ? QString(text).replace(u'/', u'\\') : text;
}

// The environment the converter runs in: no display, $CONVERT naming it for
// shell scripts, and extra variables where a test sets them.
inline QProcessEnvironment Converter_Environment(const QStringList& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("CONVERT", Converter());
    for (const QString& variable : extra)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    return environment;
}

// Waits for a started process and collects what it printed.
inline ProcessResult Finished(QProcess& process)
{
    ProcessResult run;
    if (!process.waitForFinished(600000)) {  // a hang guard: no busy machine takes 10 minutes
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    if (process.processChannelMode() != QProcess::MergedChannels)
        run.err = QString::fromUtf8(process.readAllStandardError());
    if (Converter_On_Windows()) {
        run.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        run.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return run;
}

// Runs the converter in folder.
inline ProcessResult Convert(const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(Converter_Environment());
    process.setWorkingDirectory(folder);
    process.start(Converter(), arguments);
    return Finished(process);
}

// Runs a shell script in folder, in which $CONVERT names the converter: for
// names and streams that QProcess cannot give (raw bytes, closed descriptors).
inline ProcessResult Convert_In_Shell(const QString& script, const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(Converter_Environment());
    process.setWorkingDirectory(folder);
    process.start("sh", {"-c", script});
    return Finished(process);
}
