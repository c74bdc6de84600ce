#include "DecoderWarnings.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

thread_local DecoderWarnings* active = nullptr;  // this thread's innermost collector

std::mutex installing;
int collectors = 0;  // living collectors, on all threads; guarded by installing
std::atomic<QtMessageHandler> previous{nullptr};  // the handler before the first of them

}  // namespace

DecoderWarnings::DecoderWarnings() : outer_(active)
{
    active = this;
    const std::lock_guard<std::mutex> lock(installing);
    if (collectors++ == 0)
        previous = qInstallMessageHandler(&DecoderWarnings::Collect);
}

DecoderWarnings::~DecoderWarnings()
{
    {
        const std::lock_guard<std::mutex> lock(installing);
        if (--collectors == 0)
            qInstallMessageHandler(previous.load());
    }
    active = outer_;
}

void DecoderWarnings::Collect(QtMsgType type, const QMessageLogContext& context,
                              const QString& text)
{
    if (active && type == QtWarningMsg)
        active->warnings_ << text;
    // Still printed as before.
    if (const QtMessageHandler forward = previous.load())
        forward(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}
