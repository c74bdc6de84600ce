#pragma once
// Collects the warnings that Qt's decoders print while one picture is decoded.
// The JPEG decoder reports a scan that ends early only as a warning.
//
// Pictures may be decoded on several threads at once: each collector gets the
// warnings of its own thread, and Qt's message handler is replaced while any
// collector lives.

#include <QStringList>
#include <QtGlobal>

class DecoderWarnings {
public:
    DecoderWarnings();
    ~DecoderWarnings();
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    // The warnings printed on this thread since construction.
    const QStringList& Warnings() const { return warnings_; }

private:
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QStringList warnings_;
    DecoderWarnings* outer_;
};
