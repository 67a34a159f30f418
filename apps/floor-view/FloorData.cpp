/*
 * Reads the production floor's state through FloorDb with SQL kept as constants and turns the rows
 * into JSON values. A caller gets a Shift from shift() and hands it to lines(), stations() and
 * openStoppages(), so that counts and ages rest on one reading of the server's clock. order() and
 * activeItems() share the item macros and itemJson(), which gives their items the same fields.
 * openStoppages() and printers() ask readableColumns() first what the table offers and build their
 * statement from the answer. Nothing is cached between calls, and exceptions from FloorDb pass
 * straight through to the caller.
 */
#include "FloorData.h"

#include <QSet>

#include <cmath>

namespace floorview {

namespace {

// The single quotes belong to the macro, since it is pasted between raw string pieces as a
// complete SQL literal. Its output has the same shape as tsText() below; lines() compares the two
// as text, so both must change together.
#define TS "'YYYY-MM-DD\"T\"HH24:MI:SS'"

QDateTime parseTs(const QString& t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }
QString tsText(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }
// Rows::text() gives an empty string for a null, so the null has to be asked for separately to
// reach the JSON as null.
QJsonValue textOrNull(const Rows& r, int i, const char* c) {
    return r.isNull(i, c) ? QJsonValue(QJsonValue::Null) : QJsonValue(r.text(i, c));
}
// Rows::integer() reads a null as 0, which would pass for a real id or count; the check keeps it a
// JSON null.
QJsonValue intOrNull(const Rows& r, int i, const char* c) {
    return r.isNull(i, c) ? QJsonValue(QJsonValue::Null) : QJsonValue(r.integer(i, c));
}
// Rounds to three decimals, grams when the value is in kilograms: 12.34567 becomes 12.346.
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Takes the shift with the lowest id_turno whose hours hold the present time; the end is
// exclusive, and equal start and end hours match nothing. The start is today's midnight plus the
// start hour, less a day when the clock is still before that hour. For a shift from 22:00 to
// 06:00, at 02:30 on the 10th, this gives 22:00 on the 9th. The production day in d is worked out
// the same way. Both joins are LEFT with LIMIT 1, so exactly one row comes back even when neither
// finds anything.
const char* kShift = R"SQL(
WITH n AS (SELECT CAST(public.sysdate() AS timestamp) AS agora)
SELECT to_char(n.agora, )SQL" TS R"SQL() AS agora,
       to_char(coalesce(s.inicio, d.inicio, date_trunc('day', n.agora)), )SQL" TS R"SQL() AS inicio,
       s.descricao
  FROM n
  LEFT JOIN LATERAL (
    SELECT u.descricao,
           date_trunc('day', n.agora)
             - CASE WHEN CAST(n.agora AS time) < CAST(u.hora_inicio AS time) THEN interval '1 day' ELSE interval '0' END
             + (CAST(u.hora_inicio AS time) - time '00:00') AS inicio
      FROM kaldo_pcp.turno u
     WHERE u.hora_inicio IS NOT NULL AND u.hora_fim IS NOT NULL
       AND CASE WHEN CAST(u.hora_inicio AS time) <= CAST(u.hora_fim AS time)
                THEN CAST(n.agora AS time) >= CAST(u.hora_inicio AS time)
                     AND CAST(n.agora AS time) < CAST(u.hora_fim AS time)
                ELSE CAST(n.agora AS time) >= CAST(u.hora_inicio AS time)
                     OR CAST(n.agora AS time) < CAST(u.hora_fim AS time) END
     ORDER BY u.id_turno
     LIMIT 1) s ON true
  LEFT JOIN LATERAL (
    SELECT date_trunc('day', n.agora)
             - CASE WHEN CAST(n.agora AS time) < CAST(p.hora_inicio_dia AS time) THEN interval '1 day'
                    ELSE interval '0' END
             + (CAST(p.hora_inicio_dia AS time) - time '00:00') AS inicio
      FROM kaldo_pcp.parametros p
     WHERE p.codigo_empresa = CAST($1 AS numeric) AND p.hora_inicio_dia IS NOT NULL
     LIMIT 1) d ON true
)SQL";

// $2 is the moment counting starts and $3 a line id, or NULL for all lines. The lateral part is an
// aggregate without GROUP BY, so it yields one row even for a line without boxes, which therefore
// stays in the list with 0 boxes and 0 kg.
const char* kLines = R"SQL(
SELECT l.id_linha_producao AS id, l.descricao, l.tipo_processo, b.caixas, b.kg
  FROM kaldo_pcp.linha_producao l
 CROSS JOIN LATERAL (SELECT count(*) AS caixas, coalesce(sum(e.peso), 0) AS kg
                       FROM kaldo_pcp.lote_entrada e
                      WHERE e.id_linha_producao = l.id_linha_producao
                        AND e.data_etiqueta >= CAST($2 AS timestamp)) b
 WHERE l.codigo_empresa = CAST($1 AS numeric) AND coalesce(l.ativa, 1) = 1
   AND (CAST($3 AS numeric) IS NULL OR l.id_linha_producao = CAST($3 AS numeric))
 ORDER BY l.id_linha_producao
)SQL";

// Uses the same line conditions as kLines. An hour without boxes has no row here, and lines()
// fills that gap with zeros.
const char* kHours = R"SQL(
SELECT l.id_linha_producao AS linha, to_char(date_trunc('hour', e.data_etiqueta), )SQL" TS R"SQL() AS hora,
       count(*) AS caixas, sum(e.peso) AS kg
  FROM kaldo_pcp.linha_producao l
  JOIN kaldo_pcp.lote_entrada e
    ON e.id_linha_producao = l.id_linha_producao AND e.data_etiqueta >= CAST($2 AS timestamp)
 WHERE l.codigo_empresa = CAST($1 AS numeric) AND coalesce(l.ativa, 1) = 1
   AND (CAST($3 AS numeric) IS NULL OR l.id_linha_producao = CAST($3 AS numeric))
 GROUP BY 1, 2
)SQL";

const char* kLine = R"SQL(
SELECT l.id_linha_producao AS id, l.descricao, l.codigo_empresa, l.ativa
  FROM kaldo_pcp.linha_producao l WHERE l.id_linha_producao = CAST($1 AS numeric)
)SQL";

const char* kStations = R"SQL(
SELECT pb.estacao, pb.nome_alias, e.id_lote_entrada, e.numero_caixa, e.peso, e.quantidade,
       to_char(e.data_etiqueta, )SQL" TS R"SQL() AS data_hora,
       CAST(extract(epoch FROM (CAST($3 AS timestamp) - e.data_etiqueta)) AS bigint) AS segundos,
       e.id_linha_producao AS linha, e.usuario_criacao AS operador,
       e.id_tabela_pcp AS ordem, t.descricao AS ordem_descricao, e.id_item_tabela_pcp AS item,
       p.codigo_produto, p.descricao AS produto
  FROM (SELECT DISTINCT ON (b.estacao) b.estacao, b.nome_alias
          FROM kaldo_pcp.parametro_balanca b
         WHERE b.codigo_empresa = CAST($1 AS numeric)
         ORDER BY b.estacao, b.id_parametro_balanca) pb
 CROSS JOIN LATERAL (SELECT x.id_lote_entrada, x.numero_caixa, x.peso, x.quantidade, x.data_etiqueta,
                            x.id_linha_producao, x.usuario_criacao, x.id_tabela_pcp, x.id_item_tabela_pcp,
                            x.sequencial_produto
                       FROM kaldo_pcp.lote_entrada x
                      WHERE x.nome_terminal = pb.estacao
                      ORDER BY x.data_etiqueta DESC NULLS LAST, x.id_lote_entrada DESC
                      LIMIT 1) e
  LEFT JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = e.id_tabela_pcp
  LEFT JOIN kaldo_ven.produto p ON p.sequencial_produto = e.sequencial_produto
 WHERE CAST($2 AS numeric) IS NULL OR e.id_linha_producao = CAST($2 AS numeric)
 ORDER BY e.id_linha_producao, pb.estacao
)SQL";

// Items with their boxes and kilos; the caller's FROM gives i (item), t (order) and l (line).
#define ITEM_COLUMNS \
    "l.id_linha_producao AS linha, l.descricao AS linha_descricao, t.id_tabela_pcp AS ordem, " \
    "t.descricao AS ordem_descricao, i.id_item_tabela_pcp AS id, i.situacao, i.tipo_unidade_medida AS unidade, " \
    "i.quantidade_produzir, p.codigo_produto, p.descricao AS produto, p.peso_bruto, s.caixas, s.kg "
// Has to follow joins that already define i, because the lateral count refers to it. The product
// join is LEFT, so an item with no matching product is kept, with a null gross weight that
// itemJson() reads as 0. An item without boxes gets zeros.
#define ITEM_FIGURES \
    " LEFT JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto " \
    " CROSS JOIN LATERAL (SELECT count(*) AS caixas, coalesce(sum(e.peso), 0) AS kg " \
    "                       FROM kaldo_pcp.lote_entrada e WHERE e.id_item_tabela_pcp = i.id_item_tabela_pcp) s "

// The orders the line's stations work on now (their latest boxes) first, then the
// newest active ones; each through an index.
const char* kActiveItems =
    "SELECT t.grupo, " ITEM_COLUMNS
    "  FROM kaldo_pcp.linha_producao l "
    " CROSS JOIN LATERAL ("
    "       (SELECT 0 AS grupo, o.id_tabela_pcp, o.descricao, o.prioridade FROM kaldo_pcp.tabela_pcp o "
    "         WHERE o.id_tabela_pcp = ANY (CAST($3 AS numeric[])) AND o.id_linha_producao = l.id_linha_producao "
    "           AND o.situacao = 'A' AND o.data_encerramento IS NULL) "
    "       UNION ALL "
    "       (SELECT 1 AS grupo, o.id_tabela_pcp, o.descricao, o.prioridade FROM kaldo_pcp.tabela_pcp o "
    "         WHERE o.id_linha_producao = l.id_linha_producao AND o.situacao = 'A' "
    "           AND o.data_encerramento IS NULL "
    "         ORDER BY o.data_programacao DESC LIMIT CAST($2 AS integer))) t "
    "  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp AND i.situacao = 'A' "
    ITEM_FIGURES
    " WHERE l.codigo_empresa = CAST($1 AS numeric) AND coalesce(l.ativa, 1) = 1 "
    " ORDER BY l.id_linha_producao, t.grupo, t.prioridade NULLS LAST, t.id_tabela_pcp, "
    "          i.prioridade_producao NULLS LAST, i.id_item_tabela_pcp";

// The line is joined with LEFT so that an order whose line is null or unknown is still found, with
// a null line description.
const char* kOrder = R"SQL(
SELECT t.id_tabela_pcp AS id, t.descricao, t.situacao, t.id_linha_producao AS linha, l.descricao AS linha_descricao,
       to_char(t.data_programacao, )SQL" TS R"SQL() AS data_programacao,
       to_char(t.data_encerramento, )SQL" TS R"SQL() AS data_encerramento
  FROM kaldo_pcp.tabela_pcp t
  LEFT JOIN kaldo_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
 WHERE t.id_tabela_pcp = CAST($1 AS numeric)
)SQL";

// Unlike kActiveItems this has no condition on situacao, so closed items are listed with the rest.
// It selects the same columns, which itemJson() relies on.
const char* kOrderItems =
    "SELECT " ITEM_COLUMNS
    "  FROM kaldo_pcp.tabela_pcp t "
    "  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp "
    "  LEFT JOIN kaldo_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao "
    ITEM_FIGURES
    " WHERE t.id_tabela_pcp = CAST($1 AS numeric) "
    " ORDER BY i.prioridade_producao NULLS LAST, i.id_item_tabela_pcp";

// $3 serves only to look up the station's alias. That lookup takes the lowest
// id_parametro_balanca, as kStations does, so a station carries the same name in both results. The
// id in the sort settles the order of rows with equal times.
const char* kRefusals = R"SQL(
SELECT n.id_lote_entrada_nao_impressa AS id, n.numero_caixa, n.motivo, n.usuario, n.nome_terminal,
       to_char(n.data_criacao, )SQL" TS R"SQL() AS data_hora,
       (SELECT b.nome_alias FROM kaldo_pcp.parametro_balanca b
         WHERE b.estacao = n.nome_terminal AND b.codigo_empresa = CAST($3 AS numeric)
         ORDER BY b.id_parametro_balanca LIMIT 1) AS nome_estacao
  FROM kaldo_pcp.lote_entrada_nao_impressa n
 WHERE n.data_criacao >= CAST($1 AS timestamp)
 ORDER BY n.data_criacao DESC, n.id_lote_entrada_nao_impressa DESC
 LIMIT CAST($2 AS integer)
)SQL";

// to_regclass gives NULL for a table that does not exist instead of raising an error, and a
// comparison with NULL matches nothing, so the result is simply empty. Positive attnum values
// leave out PostgreSQL's system columns, and attisdropped leaves out columns that were removed but
// still have a catalogue entry.
const char* kColumns = R"SQL(
SELECT a.attname
  FROM pg_attribute a
 WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped
   AND has_table_privilege(to_regclass($1), 'SELECT')
)SQL";

}  // namespace

QJsonObject Shift::json() const {
    QJsonObject o;
    o[QStringLiteral("agora")] = tsText(agora);
    o[QStringLiteral("inicio")] = tsText(inicio);
    o[QStringLiteral("descricao")] = descricao.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(descricao);
    return o;
}

// Reads row 0 without a check because kShift returns exactly one row. When no shift covers the
// moment, descricao is null in the row and becomes an empty string here, which json() turns back
// into null.
Shift FloorData::shift() {
    const Rows r = m_db.query(kShift, {m_empresa});
    Shift s;
    s.agora = parseTs(r.text(0, "agora"));
    s.inicio = parseTs(r.text(0, "inicio"));
    s.descricao = r.text(0, "descricao");
    return s;
}

QJsonArray FloorData::lines(const Shift& s, std::optional<qint64> only) {
    // An empty QVariant is sent as SQL NULL, which switches off the line condition in both
    // statements.
    const QVariant onlyV = only ? QVariant(*only) : QVariant();
    const Rows r = m_db.query(kLines, {m_empresa, s.inicio, onlyV});
    // Eight hourly bars ending with the current hour.
    QDateTime firstHour = s.agora;
    // Cutting to the full hour and going back seven hours gives eight bars including the current
    // one: at 14:25 the first hour is 14:00 less seven, 07:00, and the last is 14:00.
    firstHour.setTime(QTime(s.agora.time().hour(), 0));
    firstHour = firstHour.addSecs(-7 * 3600);
    const Rows h = m_db.query(kHours, {m_empresa, firstHour, onlyV});
    QJsonArray out;
    for (int i = 0; i < r.size(); ++i) {
        const qint64 id = r.integer(i, "id");
        QJsonArray hours;
        // Walks over the expected hours and not over the rows, so a line gets eight entries in
        // time order even when kHours has no row for some of them. The caixas and kg set to zero
        // before the search are what such an hour shows.
        for (int k = 0; k < 8; ++k) {
            const QString hour = tsText(firstHour.addSecs(k * 3600));
            qint64 caixas = 0;
            double kg = 0;
            for (int j = 0; j < h.size(); ++j)
                if (h.integer(j, "linha") == id && h.text(j, "hora") == hour) {
                    caixas = h.integer(j, "caixas");
                    kg = h.number(j, "kg");
                }
            hours.append(QJsonObject{{QStringLiteral("hora"), hour},
                                     {QStringLiteral("caixas"), caixas},
                                     {QStringLiteral("kg"), round3(kg)}});
        }
        out.append(QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("descricao"), r.text(i, "descricao")},
                               {QStringLiteral("tipo_processo"), textOrNull(r, i, "tipo_processo")},
                               {QStringLiteral("caixas_turno"), r.integer(i, "caixas")},
                               {QStringLiteral("kg_turno"), round3(r.number(i, "kg"))},
                               {QStringLiteral("por_hora"), hours}});
    }
    return out;
}

std::optional<QJsonObject> FloorData::line(qint64 id) {
    const Rows r = m_db.query(kLine, {id});
    if (r.empty())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("id"), r.integer(0, "id")},
                       {QStringLiteral("descricao"), r.text(0, "descricao")},
                       {QStringLiteral("codigo_empresa"), intOrNull(r, 0, "codigo_empresa")}};
}

// Passes s.agora as $3, so segundos_desde is the age of the box at the time the shift was read,
// not at the time of this query. The order and product objects are present even if the box has
// neither; their fields are then null.
QJsonArray FloorData::stations(const Shift& s, std::optional<qint64> line) {
    const Rows r = m_db.query(kStations, {m_empresa, line ? QVariant(*line) : QVariant(), s.agora});
    QJsonArray out;
    for (int i = 0; i < r.size(); ++i) {
        QJsonObject box{{QStringLiteral("id"), r.integer(i, "id_lote_entrada")},
                        {QStringLiteral("numero"), textOrNull(r, i, "numero_caixa")},
                        {QStringLiteral("peso_liquido"), round3(r.number(i, "peso"))},
                        {QStringLiteral("pecas"), intOrNull(r, i, "quantidade")},
                        {QStringLiteral("data_hora"), textOrNull(r, i, "data_hora")},
                        {QStringLiteral("segundos_desde"), intOrNull(r, i, "segundos")}};
        QJsonObject order{{QStringLiteral("id"), intOrNull(r, i, "ordem")},
                          {QStringLiteral("descricao"), textOrNull(r, i, "ordem_descricao")},
                          {QStringLiteral("item"), intOrNull(r, i, "item")}};
        QJsonObject product{{QStringLiteral("codigo"), textOrNull(r, i, "codigo_produto")},
                            {QStringLiteral("descricao"), textOrNull(r, i, "produto")}};
        out.append(QJsonObject{{QStringLiteral("estacao"), r.text(i, "estacao")},
                               {QStringLiteral("nome"), textOrNull(r, i, "nome_alias")},
                               {QStringLiteral("linha"), intOrNull(r, i, "linha")},
                               {QStringLiteral("operador"), textOrNull(r, i, "operador")},
                               {QStringLiteral("ordem"), order},
                               {QStringLiteral("produto"), product},
                               {QStringLiteral("ultima_caixa"), box}});
    }
    return out;
}

// Expects row i of a statement built with ITEM_COLUMNS and ITEM_FIGURES. An item of 120 pieces at
// 2.5 kg gross is programmed at 300 kg; with 100 kg produced, the balance is 200 kg and the
// progress 33.33 percent. For items not in "P" the programmed weight is rounded to whole
// kilograms, so 7 pieces at 1.45 kg count as 10 and not 10.15. Production beyond the programme
// gives a negative balance and more than 100 percent.
QJsonObject FloorData::itemJson(const Rows& r, int i) const {
    const QString unidade = r.text(i, "unidade");
    const double quantidade = r.number(i, "quantidade_produzir");
    const double pesoBruto = r.number(i, "peso_bruto");
    // The station's progress rule: weight items are programmed in kilograms, the
    // others through the product's gross weight.
    const double programado = unidade == QLatin1String("P") ? quantidade : std::round(quantidade * pesoBruto);
    const double produzido = r.number(i, "kg");
    const bool fechado = r.text(i, "situacao") == QLatin1String("C");
    // A closed item shows 100 whatever was weighed. Dividing by 1 when nothing is programmed
    // avoids a division by zero, whose infinity or NaN has no JSON number. The second factor of
    // 100 and the final division keep two decimals.
    const double percentual =
        fechado ? 100.0 : std::round(produzido / (programado == 0 ? 1.0 : programado) * 100.0 * 100.0) / 100.0;
    return QJsonObject{{QStringLiteral("id"), r.integer(i, "id")},
                       {QStringLiteral("linha"), intOrNull(r, i, "linha")},
                       {QStringLiteral("ordem"), r.integer(i, "ordem")},
                       {QStringLiteral("ordem_descricao"), textOrNull(r, i, "ordem_descricao")},
                       {QStringLiteral("situacao"), textOrNull(r, i, "situacao")},
                       {QStringLiteral("produto"),
                        QJsonObject{{QStringLiteral("codigo"), textOrNull(r, i, "codigo_produto")},
                                    {QStringLiteral("descricao"), textOrNull(r, i, "produto")}}},
                       {QStringLiteral("unidade"), unidade.isEmpty() ? QJsonValue(QJsonValue::Null) : unidade},
                       {QStringLiteral("quantidade_produzir"), quantidade},
                       {QStringLiteral("programado_kg"), round3(programado)},
                       {QStringLiteral("produzido_kg"), round3(produzido)},
                       {QStringLiteral("saldo_kg"), round3(programado - produzido)},
                       {QStringLiteral("caixas"), r.integer(i, "caixas")},
                       {QStringLiteral("percentual"), percentual}};
}

// An unknown order returns before the items are queried. A known order without items returns an
// object with an empty itens array, so the two cases stay distinct.
std::optional<QJsonObject> FloorData::order(qint64 id) {
    const Rows o = m_db.query(kOrder, {id});
    if (o.empty())
        return std::nullopt;
    const Rows r = m_db.query(kOrderItems, {id});
    QJsonArray items;
    for (int i = 0; i < r.size(); ++i)
        items.append(itemJson(r, i));
    QJsonObject order{{QStringLiteral("id"), o.integer(0, "id")},
                      {QStringLiteral("descricao"), textOrNull(o, 0, "descricao")},
                      {QStringLiteral("situacao"), textOrNull(o, 0, "situacao")},
                      {QStringLiteral("linha"), intOrNull(o, 0, "linha")},
                      {QStringLiteral("linha_descricao"), textOrNull(o, 0, "linha_descricao")},
                      {QStringLiteral("data_programacao"), textOrNull(o, 0, "data_programacao")},
                      {QStringLiteral("data_encerramento"), textOrNull(o, 0, "data_encerramento")}};
    return QJsonObject{{QStringLiteral("ordem"), order}, {QStringLiteral("itens"), items}};
}

// Relies on the sort of kActiveItems: rows of one line stand together, with those of the working
// orders first, so cutting at perLine drops the least urgent ones. ordersPerLine becomes an SQL
// LIMIT and must not be negative, or the server refuses the statement.
QJsonArray FloorData::activeItems(int ordersPerLine, int perLine, const QList<qint64>& working) {
    QStringList ids;
    for (qint64 id : working)
        ids << QString::number(id);
    // Writes the ids as a PostgreSQL array literal, such as {12,15}. An empty list gives {}, which
    // matches no order, so only the newest active orders remain.
    const Rows r = m_db.query(kActiveItems, {m_empresa, ordersPerLine, QStringLiteral("{%1}").arg(ids.join(','))});
    QJsonArray out;
    QSet<qint64> seen;
    qint64 line = -1;
    int n = 0;
    for (int i = 0; i < r.size(); ++i) {
        const qint64 l = r.integer(i, "linha");
        if (l != line)
            n = 0;
        line = l;
        const qint64 id = r.integer(i, "id");
        // A working order that is also among the newest comes back in both groups, so its items
        // appear twice. With perLine 3 and rows 5, 6, 5, 6, 9 the result is 5, 6, 9: the repeats
        // are skipped without using up the line's share.
        if (seen.contains(id) || n >= perLine)
            continue;
        seen.insert(id);
        ++n;
        out.append(itemJson(r, i));
    }
    return out;
}

// The limit goes into the SQL LIMIT, so it must not be negative. Since the newest rows come first,
// it is the oldest ones that are cut off.
QJsonArray FloorData::refusals(const QDateTime& since, int limit) {
    const Rows r = m_db.query(kRefusals, {since, limit, m_empresa});
    QJsonArray out;
    for (int i = 0; i < r.size(); ++i)
        out.append(QJsonObject{{QStringLiteral("id"), r.integer(i, "id")},
                               {QStringLiteral("numero_caixa"), textOrNull(r, i, "numero_caixa")},
                               {QStringLiteral("motivo"), textOrNull(r, i, "motivo")},
                               {QStringLiteral("usuario"), textOrNull(r, i, "usuario")},
                               {QStringLiteral("estacao"), textOrNull(r, i, "nome_terminal")},
                               {QStringLiteral("nome_estacao"), textOrNull(r, i, "nome_estacao")},
                               {QStringLiteral("data_hora"), textOrNull(r, i, "data_hora")}});
    return out;
}

namespace {
// A ready flag kept as 1/0 or as a boolean.
QJsonValue pronta(const Rows& r, int i) {
    if (r.isNull(i, "pronta"))
        return QJsonValue(QJsonValue::Null);
    // PostgreSQL sends a boolean as t or f and a number as its digits; lowering the case also
    // accepts a text such as TRUE. Other values that are not null count as not ready.
    const QString t = r.text(i, "pronta").toLower();
    return t == QLatin1String("1") || t == QLatin1String("t") || t == QLatin1String("true");
}
}  // namespace

// The table name travels as a bound value that to_regclass resolves, so it should include the
// schema. Names are lowered because the callers look them up in lower case. The catalogue is read
// at each call, so a table or column added later is noticed without a restart.
QStringList FloorData::readableColumns(const char* table) {
    const Rows r = m_db.query(kColumns, {QString::fromLatin1(table)});
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.text(i, "attname").toLower();
    return out;
}

QJsonArray FloorData::openStoppages(const Shift& s, bool* available) {
    const QStringList cols = readableColumns("kaldo_pcp.controle_parada_producao");
    // The start column under either of the names plants use.
    QString inicio;
    // The order of the list decides: if a table has both columns, data_hora_inicio is used.
    for (const char* c : {"data_hora_inicio", "data_hora_inicial"})
        if (cols.contains(QLatin1String(c))) {
            inicio = QString::fromLatin1(c);
            break;
        }
    const bool ok = !inicio.isEmpty() && cols.contains(QLatin1String("estacao_trabalho")) &&
                    cols.contains(QLatin1String("data_hora_final"));
    // Set before the early return, so that the caller can tell a table that cannot be used from
    // one that has no open stoppages; both give an empty array.
    if (available)
        *available = ok;
    if (!ok)
        return {};
    // Only names from the lists above reach the text.
    auto opt = [&](const char* c) {
        // An optional column that is missing is replaced by a plain NULL. The alias in the
        // statement still exists, so the reads below find their column, get null, and do not
        // throw.
        return cols.contains(QLatin1String(c)) ? QStringLiteral("c.%1").arg(QLatin1String(c)) : QStringLiteral("NULL");
    };
    // One arg() call with four values fills the markers together, including the repeated %4. The
    // $1 is no such marker and stays for the bound time. The bytes are kept in a named variable
    // because query() receives only a pointer to them. The 500 rows kept are the stoppages that
    // began first.
    const QByteArray sql =
        QStringLiteral("SELECT c.estacao_trabalho, %1 AS linha, %2 AS ordem, %3 AS operador, "
                       "to_char(c.%4, " TS ") AS inicio, "
                       "CAST(extract(epoch FROM (CAST($1 AS timestamp) - c.%4)) AS bigint) AS segundos "
                       "FROM kaldo_pcp.controle_parada_producao c WHERE c.data_hora_final IS NULL "
                       "ORDER BY c.%4 LIMIT 500")
            .arg(opt("id_linha_producao"), opt("id_tabela_pcp"), opt("operador"), inicio)
            .toUtf8();
    const Rows r = m_db.query(sql.constData(), {s.agora});
    QJsonArray out;
    for (int i = 0; i < r.size(); ++i)
        out.append(QJsonObject{{QStringLiteral("estacao"), r.text(i, "estacao_trabalho")},
                               {QStringLiteral("linha"), intOrNull(r, i, "linha")},
                               {QStringLiteral("ordem"), intOrNull(r, i, "ordem")},
                               {QStringLiteral("operador"), textOrNull(r, i, "operador")},
                               {QStringLiteral("inicio"), textOrNull(r, i, "inicio")},
                               {QStringLiteral("segundos"), intOrNull(r, i, "segundos")}});
    return out;
}

QJsonArray FloorData::printers(bool* available) {
    const QStringList cols = readableColumns("kaldo_pcp.estado_impressora");
    // nome_terminal is preferred over estacao when both exist. Without either of them, or without
    // situacao, the table counts as unavailable.
    const QString station = cols.contains(QLatin1String("nome_terminal")) ? QStringLiteral("nome_terminal")
                            : cols.contains(QLatin1String("estacao"))     ? QStringLiteral("estacao")
                                                                          : QString();
    const bool ok = !station.isEmpty() && cols.contains(QLatin1String("situacao"));
    if (available)
        *available = ok;
    if (!ok)
        return {};
    auto opt = [&](const char* c) {
        return cols.contains(QLatin1String(c)) ? QStringLiteral("p.%1").arg(QLatin1String(c)) : QStringLiteral("NULL");
    };
    // The cast is needed for the case where data_hora is missing: a bare NULL has no type, and
    // PostgreSQL could not choose between the forms of to_char. ORDER BY 1, 2 sorts by station and
    // port through their positions, which works whichever column names were put in.
    const QByteArray sql = QStringLiteral("SELECT p.%1 AS estacao, %2 AS porta, %3 AS pronta, p.situacao, "
                                          "to_char(CAST(%4 AS timestamp), " TS ") AS data_hora "
                                          "FROM kaldo_pcp.estado_impressora p ORDER BY 1, 2 LIMIT 500")
                               .arg(station, opt("porta"), opt("pronta"), opt("data_hora"))
                               .toUtf8();
    const Rows r = m_db.query(sql.constData());
    QJsonArray out;
    // pronta() gives null both for a null flag and for a table without that column, so an unknown
    // state does not appear as not ready.
    for (int i = 0; i < r.size(); ++i)
        out.append(QJsonObject{{QStringLiteral("estacao"), textOrNull(r, i, "estacao")},
                               {QStringLiteral("porta"), textOrNull(r, i, "porta")},
                               {QStringLiteral("pronta"), pronta(r, i)},
                               {QStringLiteral("situacao"), textOrNull(r, i, "situacao")},
                               {QStringLiteral("data_hora"), textOrNull(r, i, "data_hora")}});
    return out;
}

}  // namespace floorview
