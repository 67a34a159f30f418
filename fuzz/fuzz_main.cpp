// libFuzzer entry for one target of the shared table (KALDO_FUZZ_ALVO names it).
#include "labels/AlvosFuzz.h"

#include <cstdlib>
#include <cstring>

namespace {

int (*entrada())(const uint8_t*, size_t) {
    static int (*escolhida)(const uint8_t*, size_t) = [] {
        size_t n = 0;
        const labels::AlvoFuzz* alvos = labels::alvosFuzz(n);
        for (size_t i = 0; i < n; ++i)
            if (std::strcmp(alvos[i].nome, KALDO_FUZZ_ALVO) == 0)
                return alvos[i].entrada;
        std::abort();
    }();
    return escolhida;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return entrada()(data, size);
}
