#pragma once

#include <cstddef>
#include <cstdint>

namespace devices {

// Entries that run arbitrary bytes through one reader each and abort when an
// invariant breaks. Shared by the libFuzzer targets (fuzz/) and the corpus replay
// test, so a crash found by the fuzzer stays a regression test of the normal suite.
int exercitaCodigos(const uint8_t* dados, size_t tamanho);       // barcode, portioned and internal labels
int exercitaPacotes(const uint8_t* dados, size_t tamanho);       // reader packets: start/stop splitting
int exercitaIni(const uint8_t* dados, size_t tamanho);           // PORT.INI and other INI files
int exercitaConfiguracao(const uint8_t* dados, size_t tamanho);  // the installation settings file
int exercitaParametrosSql(const uint8_t* dados, size_t tamanho); // ":name" markers of statements

}  // namespace devices
