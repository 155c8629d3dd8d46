#include "platform/texts.h"

#include <atomic>

namespace {

std::atomic<TPlatformTextSource> Source = nullptr;

QString EnglishOf(PlatformText text) {
    switch (text) {
        case PlatformText::TempFileFailed: return "GetTempFileName failed";
    }
    return {};
}

}  // namespace

void SetPlatformTextSource(TPlatformTextSource source) {
    Source = source;
}

QString TextOf(PlatformText text) {
    const TPlatformTextSource source = Source;
    return source ? source(text) : EnglishOf(text);
}
