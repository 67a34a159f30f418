#pragma once

#include <cstddef>
#include <cstdint>

namespace labels {

// Template filling: a template, then column values, separated by NUL bytes.
int exercitaModelo(const uint8_t* dados, size_t tamanho);
// The printer's answer to the host status query.
int exercitaEstadoImpressora(const uint8_t* dados, size_t tamanho);

// Every fuzz target by name: the libFuzzer programs (fuzz/) and the corpus replay
// test (fuzz/corpus/<name>/) share this table.
struct AlvoFuzz {
    const char* nome;
    int (*entrada)(const uint8_t*, size_t);
};
const AlvoFuzz* alvosFuzz(size_t& quantidade);

}  // namespace labels
