#pragma once

#include <cstddef>
#include <cstdint>

namespace devices {

// Runs arbitrary bytes through every scale decoder, the network framing and the
// scale-file reading, checking that readings stay finite and buffers bounded
// (aborts otherwise). Shared by the libFuzzer target and the corpus replay test.
int exercitaDecodificadores(const uint8_t* dados, size_t tamanho);

}  // namespace devices
