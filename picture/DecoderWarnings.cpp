#include "DecoderWarnings.h"

#include <cstdio>

namespace {

DecoderWarnings* active = nullptr;  // decoding runs on one thread at a time

}  // namespace

DecoderWarnings::DecoderWarnings() : outer_(active)
{
    active = this;
    previous_ = qInstallMessageHandler(&DecoderWarnings::Collect);
}

DecoderWarnings::~DecoderWarnings()
{
    qInstallMessageHandler(previous_);
    active = outer_;
}

void DecoderWarnings::Collect(QtMsgType type, const QMessageLogContext& context,
                              const QString& text)
{
    if (active && type == QtWarningMsg)
        active->warnings_ << text;
    // Still printed as before.
    if (active && active->previous_)
        active->previous_(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}
