#pragma once

#include <QStringList>

namespace db {
class Query;
}

// Statement texts of the stoppage window, and the queries set up with them.
namespace station::paradasql {

// Idle time of the company: TEMPO_OCIOSO_CTRL_PARADAS, :codigo_empresa.
void montaParametros(db::Query& q);
// The open stoppage of :ESTACAO_TRABALHO with its line description and the station's
// display name; cached, with its insert and update statements.
void montaControleParada(db::Query& q);
// The output station's active order: boxes of :NOME_TERMINAL on :ID_LINHA_PRODUCAO,
// today's when :id_tabela_pcp is 0, else those of that order; orders not closed.
void montaOPAtivaSaida(db::Query& q);
// The input station's, through the terminal's deboning weighings.
void montaOPAtivaEntrada(db::Query& q);
void montaCategorias(db::Query& q);
// Motives of :id_categoria_parada, with selecionado 0.
void montaMotivos(db::Query& q);
// Display name of :estacao for :codigo_empresa (NOME_ALIAS).
void montaNomeEstacao(db::Query& q);

}  // namespace station::paradasql
