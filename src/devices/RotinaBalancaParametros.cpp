/*
 * Copies a device's parameter record, field by field, into the settings the scale routines work
 * from; the values pass through unchecked.
 */
#include "devices/ParametrizacaoPeriferico.h"
#include "devices/RotinaBalanca.h"

namespace devices {

// A ConfiguracaoBalanca field without a line here silently keeps the default from its declaration,
// for example 1 for UtilizaEstabilizacaoBalanca or 0 for TamanhoBuffer.
ConfiguracaoBalanca ConfiguracaoBalanca::de(const TParametrizacaoPeriferico& p) {
    ConfiguracaoBalanca c;
    c.TipoRotinaBalanca = p.TipoRotinaBalanca;
    c.Balanca = p.Balanca;
    c.TempoEspera = p.TempoEspera;
    c.CaracterEstab = p.CaracterEstab;
    c.CaracterOsc = p.CaracterOsc;
    c.UtilizaEstabilizacaoBalanca = p.UtilizaEstabilizacaoBalanca;
    c.QuantidadeVerificacaoPeso = p.QuantidadeVerificacaoPeso;
    c.TamanhoBuffer = p.TamanhoBuffer;
    c.TamanhoString = p.TamanhoString;
    c.NumeroDecimais = p.NumeroDecimais;
    c.CaracterInicio = p.CaracterInicio;
    c.CaracterFim = p.CaracterFim;
    c.PosicoesInicioPeso = p.PosicoesInicioPeso;
    c.PosicoesInicioEstab = p.PosicoesInicioEstab;
    c.protocoloBalancaPrix = p.protocoloBalancaPrix;
    c.ComandoLeituraPrix = p.ComandoLeituraPrix;
    return c;
}

}  // namespace devices
