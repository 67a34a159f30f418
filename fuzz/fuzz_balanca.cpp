// libFuzzer entry: bytes -> every scale decoder (see RotinaBalancaFuzz.h).
#include "devices/RotinaBalancaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return devices::exercitaDecodificadores(data, size);
}
