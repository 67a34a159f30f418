// libFuzzer entry: bytes -> the printer's host status answer parser. Whatever comes
// back from a port must parse to a status or to nothing, never crash.
#include "labels/HostStatus.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)labels::HostStatus::complete(bytes);
    const auto status = labels::HostStatus::parse(bytes);
    if (status) {
        // Anything parsed is one of the printer's states or ready.
        const QString texto = status->notReadyText();
        if (status->ready() != texto.isEmpty())
            std::abort();
        if (status->formatsInBuffer < 0 || status->labelsRemaining < 0 || status->labelLengthDots < 0)
            std::abort();
    }
    return 0;
}
