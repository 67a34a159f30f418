/*
 * Draws one snapshot of the floor as an HTML fragment, not a whole document, without keeping state
 * between calls or reading the database. render() is the way in: it sorts stations, items and
 * stoppages by line and hands each line its share through lineCard(), which adds the hourly chart
 * and the progress bars. The refusals and printers follow after the lines. Text from the database
 * is escaped once, at the point where it enters the markup.
 */
#include "FloorPage.h"

#include "FloorFormat.h"

#include <QString>

#include <algorithm>

namespace floorview {

namespace f = format;

namespace {

// Only a JSON string gives text: a null, a missing key or a number comes out empty, so a code or
// box number has to arrive as a string to be shown.
QString s(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }
// For text that goes straight into the markup. The result must not be escaped again, or an
// ampersand in a name would show up as its entity; text that is compared or joined first is read
// with s() and escaped afterwards.
QString h(const QJsonValue& v) { return f::html(s(v)); }
QByteArray u8(const QString& t) { return t.toUtf8(); }

// "2001 - Desossa Bovina Semanal", or what there is of it.
QString orderText(const QJsonObject& o) {
    // isNull() is true for a JSON null but not for a missing key, so an order without an id has to
    // carry "id" as null to come out empty.
    if (o.value(QStringLiteral("id")).isNull())
        return QString();
    const QString d = s(o.value(QStringLiteral("descricao")));
    const QString id = QString::number(o.value(QStringLiteral("id")).toInteger());
    return d.isEmpty() ? id : id + QStringLiteral(" - ") + d;
}

// The dash is put in only between two present parts: code "104" without a description gives "104",
// not "104 - ".
QString productText(const QJsonObject& p) {
    const QString c = s(p.value(QStringLiteral("codigo")));
    const QString d = s(p.value(QStringLiteral("descricao")));
    if (c.isEmpty())
        return d;
    return d.isEmpty() ? c : c + QStringLiteral(" - ") + d;
}

QByteArray progressBar(double percentual) {
    // Only the drawn width is limited. A figure of 137.5 fills the bar and gets the class "cheio",
    // while the label still says "137,5%".
    const double w = std::clamp(percentual, 0.0, 100.0);
    // The view box is 100 wide, so the percentage is the width itself. arg() writes it with a
    // decimal point, as SVG needs; f::percentual() would put a comma there and serves the label
    // alone.
    return u8(QStringLiteral("<svg class=\"barra\" viewBox=\"0 0 100 6\" preserveAspectRatio=\"none\" "
                             "role=\"img\" aria-label=\"%1%\"><rect width=\"100\" height=\"6\" class=\"fundo\"/>"
                             "<rect width=\"%2\" height=\"6\" class=\"%3\"/></svg>")
                  .arg(f::percentual(percentual))
                  .arg(w, 0, 'f', 2)
                  .arg(percentual >= 100.0 ? QStringLiteral("cheio") : QStringLiteral("feito")));
}

}  // namespace

// Heights are relative to the busiest hour in this array, so the bars of two lines compare by
// their printed counts, not by eye. The number of bars follows the array, and an empty one gives
// an empty picture.
QByteArray FloorPage::chart(const QJsonArray& porHora) {
    // 8 bars in a 400 x 120 picture: the count above each bar, the hour below.
    qint64 max = 1;
    // The search starts from 1, so a line without boxes in the whole period divides by 1 below and
    // not by 0.
    for (const QJsonValue& v : porHora)
        max = std::max<qint64>(max, v.toObject().value(QStringLiteral("caixas")).toInteger());
    QString out = QStringLiteral("<svg class=\"grafico\" viewBox=\"0 0 400 120\" role=\"img\" "
                                 "aria-label=\"Caixas por hora nas últimas 8 horas\">");
    const int n = int(porHora.size());
    // With 8 hours a slot is 50 wide. Bar 2 then starts at 100 + 7.5 = 107.5 and is 35 wide, which
    // leaves 15 between neighbours.
    const double slot = n ? 400.0 / n : 400.0;
    for (int i = 0; i < n; ++i) {
        const QJsonObject o = porHora.at(i).toObject();
        const qint64 c = o.value(QStringLiteral("caixas")).toInteger();
        // Bars stand on y = 98 and grow upwards by at most 80. With a maximum of 60, an hour of 30
        // boxes gets a height of 40, so its top is at 58 and its count at 54. The tallest bar has
        // its top at 18 and its count at 14, still inside the picture.
        const double bh = 80.0 * double(c) / double(max);
        const double x = i * slot + slot * 0.15;
        const double w = slot * 0.7;
        // An hour without boxes keeps a sliver 0.5 high, so that it still has a mark and a title.
        // The last bar gets the class "agora", which relies on the array ending with the current
        // hour.
        out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" class=\"%5\"><title>%6 - %7 caixas"
                              "</title></rect>")
                   .arg(x, 0, 'f', 1)
                   .arg(98.0 - bh, 0, 'f', 1)
                   .arg(w, 0, 'f', 1)
                   .arg(std::max(bh, 0.5), 0, 'f', 1)
                   .arg(i == n - 1 ? QStringLiteral("agora") : QStringLiteral("hora"))
                   .arg(f::hora(s(o.value(QStringLiteral("hora")))), f::inteiro(c));
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" class=\"valor\">%3</text>")
                   .arg(x + w / 2, 0, 'f', 1)
                   .arg(94.0 - bh, 0, 'f', 1)
                   .arg(f::inteiro(c));
        out += QStringLiteral("<text x=\"%1\" y=\"114\" class=\"rotulo\">%2</text>")
                   .arg(x + w / 2, 0, 'f', 1)
                   .arg(f::hora(s(o.value(QStringLiteral("hora")))));
    }
    out += QStringLiteral("</svg>");
    return u8(out);
}

// Takes lists that render() has already narrowed to this line and does not check the line again.
// stoppagesKnown tells "none open", which is said in words, from "cannot be read", where the whole
// section is left out.
QByteArray FloorPage::lineCard(const QJsonObject& line, const QJsonArray& stations, const QJsonArray& items,
                               const QJsonArray& stoppages, bool stoppagesKnown) {
    const qint64 id = line.value(QStringLiteral("id")).toInteger();
    QByteArray out;
    // The texts go to arg() in one call, which fills the placeholders in a single pass. With
    // chained calls a line name holding "%3" would have that part replaced by the box count.
    out += u8(QStringLiteral("<article class=\"linha\" data-linha=\"%1\"><header><h2>%2</h2>"
                             "<div class=\"numeros\"><div><b class=\"caixas-turno\">%3</b> caixas no turno</div>"
                             "<div><b class=\"kg-turno\">%4</b> kg no turno</div></div></header>")
                  .arg(QString::number(id), h(line.value(QStringLiteral("descricao"))),
                       f::inteiro(line.value(QStringLiteral("caixas_turno")).toInteger()),
                       f::kg(line.value(QStringLiteral("kg_turno")).toDouble())));
    // Plain literals are appended to the QByteArray byte for byte, without u8(), so their accents
    // are right on the page only while they are compiled as UTF-8.
    out += "<figure><figcaption>Caixas por hora (últimas 8 horas)</figcaption>";
    out += chart(line.value(QStringLiteral("por_hora")).toArray());
    out += "</figure>";

    // Stations, each with its open stoppage when there is one.
    out += "<h3>Estações</h3>";
    if (stations.isEmpty()) {
        out += "<p class=\"vazio\">Nenhuma estação produziu nesta linha.</p>";
    } else {
        out += "<div class=\"rolagem\"><table class=\"estacoes\"><thead><tr><th>Estação</th><th>Operador</th>"
               "<th>Ordem / produto</th><th>Última caixa</th><th class=\"num\">Peso líquido (kg)</th>"
               "<th>Hora</th><th>Desde</th></tr></thead><tbody>";
        for (const QJsonValue& v : stations) {
            const QJsonObject st = v.toObject();
            const QJsonObject box = st.value(QStringLiteral("ultima_caixa")).toObject();
            const QString nome = s(st.value(QStringLiteral("nome")));
            // Kept unescaped because it is compared with the stoppages' codes below. It also
            // stands in for the name when a station has none.
            const QString estacao = s(st.value(QStringLiteral("estacao")));
            QString parada;
            // The loop does not stop at a match, so when a station has several open stoppages the
            // last one in the array gives the time shown in its row.
            for (const QJsonValue& p : stoppages)
                if (s(p.toObject().value(QStringLiteral("estacao"))) == estacao)
                    parada = QStringLiteral("<span class=\"parada\">Parada %1</span>")
                                 .arg(f::cronometro(p.toObject().value(QStringLiteral("segundos")).toInteger()));
            // Concatenated, not arg()-chained: a database text holding "%1" stays as it is.
            QString row = QStringLiteral("<tr data-estacao=\"") + f::html(estacao) + QStringLiteral("\"><td><b>") +
                          f::html(nome.isEmpty() ? estacao : nome) + QStringLiteral("</b><small>") + f::html(estacao) +
                          QStringLiteral("</small>") + parada + QStringLiteral("</td><td>") +
                          h(st.value(QStringLiteral("operador"))) + QStringLiteral("</td><td>") +
                          f::html(orderText(st.value(QStringLiteral("ordem")).toObject())) + QStringLiteral("<small>") +
                          f::html(productText(st.value(QStringLiteral("produto")).toObject())) +
                          QStringLiteral("</small></td><td class=\"caixa\">") + h(box.value(QStringLiteral("numero"))) +
                          QStringLiteral("</td><td class=\"num\">") +
                          f::kg(box.value(QStringLiteral("peso_liquido")).toDouble()) + QStringLiteral("</td><td>") +
                          f::dataHora(s(box.value(QStringLiteral("data_hora")))) + QStringLiteral("</td><td>") +
                          f::desde(box.value(QStringLiteral("segundos_desde")).toInteger()) +
                          QStringLiteral("</td></tr>");
            out += u8(row);
        }
        out += "</tbody></table></div>";
    }

    if (stoppagesKnown) {
        out += "<h3>Paradas abertas</h3>";
        if (stoppages.isEmpty()) {
            out += "<p class=\"vazio\">Nenhuma parada aberta.</p>";
        } else {
            out += "<ul class=\"paradas\">";
            for (const QJsonValue& v : stoppages) {
                const QJsonObject p = v.toObject();
                // The operator's brackets are built first and passed in as a finished argument, so
                // a stoppage without an operator leaves no empty brackets behind.
                out += u8(QStringLiteral("<li><b>%1</b> parada desde %2 <span class=\"cronometro\">%3</span>%4</li>")
                              .arg(h(p.value(QStringLiteral("estacao"))),
                                   f::dataHora(s(p.value(QStringLiteral("inicio")))),
                                   f::cronometro(p.value(QStringLiteral("segundos")).toInteger()),
                                   p.value(QStringLiteral("operador")).isString()
                                       ? QStringLiteral(" (%1)").arg(h(p.value(QStringLiteral("operador"))))
                                       : QString()));
            }
            out += "</ul>";
        }
    }

    out += "<h3>Itens das ordens ativas</h3>";
    if (items.isEmpty()) {
        out += "<p class=\"vazio\">Nenhuma ordem ativa.</p>";
    } else {
        out += "<ul class=\"itens\">";
        for (const QJsonValue& v : items) {
            const QJsonObject it = v.toObject();
            // Taken as delivered and used for both the bar and the printed figure, so the two
            // agree; it is not worked out again from the kilograms.
            const double pct = it.value(QStringLiteral("percentual")).toDouble();
            // The list item opened here gets its bar from progressBar() and is closed by the piece
            // after that, so the three appends must stay together and in this order.
            out += u8(QStringLiteral("<li data-item=\"%1\"><div class=\"item-titulo\"><span>%2</span>"
                                     "<small>OP %3</small></div>")
                          .arg(QString::number(it.value(QStringLiteral("id")).toInteger()),
                               f::html(productText(it.value(QStringLiteral("produto")).toObject())),
                               QString::number(it.value(QStringLiteral("ordem")).toInteger())));
            out += progressBar(pct);
            out += u8(QStringLiteral("<div class=\"item-numeros\"><span>Programado <b>%1</b> kg</span>"
                                     "<span>Produzido <b>%2</b> kg (%3 cx)</span><span>Saldo <b>%4</b> kg</span>"
                                     "<span><b>%5%</b></span></div></li>")
                          .arg(f::kg(it.value(QStringLiteral("programado_kg")).toDouble()),
                               f::kg(it.value(QStringLiteral("produzido_kg")).toDouble()),
                               f::inteiro(it.value(QStringLiteral("caixas")).toInteger()),
                               f::kg(it.value(QStringLiteral("saldo_kg")).toDouble()), f::percentual(pct)));
        }
        out += "</ul>";
    }
    out += "</article>";
    return out;
}

QByteArray FloorPage::refusalsPanel(const QJsonArray& refusals) {
    QByteArray out = "<section class=\"painel recusas\"><h2>Caixas recusadas ou desfeitas no turno</h2>";
    // Both ways out close the section themselves, so a change to the wrapping elements has to be
    // made in each of them. printersPanel() is built the same way.
    if (refusals.isEmpty())
        return out + "<p class=\"vazio\">Nenhuma caixa recusada neste turno.</p></section>";
    out += "<div class=\"rolagem\"><table><thead><tr><th>Hora</th><th>Caixa</th><th>Estação</th><th>Usuário</th>"
           "<th>Motivo</th></tr></thead><tbody>";
    for (const QJsonValue& v : refusals) {
        const QJsonObject r = v.toObject();
        // Read raw, because an empty name makes the row fall back on the station's code; whichever
        // is used is then escaped once.
        const QString nome = s(r.value(QStringLiteral("nome_estacao")));
        out += u8(QStringLiteral("<tr><td>%1</td><td class=\"caixa\">%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                      .arg(f::dataHora(s(r.value(QStringLiteral("data_hora")))), h(r.value(QStringLiteral("numero_caixa"))),
                           nome.isEmpty() ? h(r.value(QStringLiteral("estacao"))) : f::html(nome),
                           h(r.value(QStringLiteral("usuario"))), h(r.value(QStringLiteral("motivo")))));
    }
    return out + "</tbody></table></div></section>";
}

QByteArray FloorPage::printersPanel(const QJsonArray& printers) {
    QByteArray out = "<section class=\"painel impressoras\"><h2>Impressoras</h2>";
    if (printers.isEmpty())
        return out + "<p class=\"vazio\">Nenhum estado de impressora registrado.</p></section>";
    out += "<ul>";
    for (const QJsonValue& v : printers) {
        const QJsonObject p = v.toObject();
        // Three states, not two: true gives "pronta", false gives "falha", and anything that is
        // not a boolean, such as null, gives "desconhecida", so a printer of unknown state is not
        // shown as failed.
        const QJsonValue pronta = p.value(QStringLiteral("pronta"));
        const QString cls = pronta.isBool() ? (pronta.toBool() ? QStringLiteral("pronta") : QStringLiteral("falha"))
                                            : QStringLiteral("desconhecida");
        out += u8(QStringLiteral("<li class=\"%1\"><b>%2</b> %3 — %4 <small>%5</small></li>")
                      .arg(cls, h(p.value(QStringLiteral("estacao"))), h(p.value(QStringLiteral("porta"))),
                           h(p.value(QStringLiteral("situacao"))), f::dataHora(s(p.value(QStringLiteral("data_hora"))))));
    }
    return out + "</ul></section>";
}

// The keys read here are the ones FloorRoutes::snapshot() writes. A missing key reads as an empty
// array, an empty text or false, so a misspelt one shows up as an empty or absent section, not as
// an error.
QByteArray FloorPage::render(const QJsonObject& snap) {
    const QJsonObject turno = snap.value(QStringLiteral("turno")).toObject();
    const QString nomeTurno = s(turno.value(QStringLiteral("descricao")));
    QByteArray out;
    // Without a shift name the start shown is that of the production day, and the heading says so.
    // Only the name is escaped, since the words around it are fixed.
    out += u8(QStringLiteral("<div class=\"turno\"><span>%1 desde <b>%2</b></span>"
                             "<span>Atualizado em <b class=\"agora\">%3</b></span></div>")
                  .arg(nomeTurno.isEmpty() ? QStringLiteral("Dia de produção")
                                           : QStringLiteral("Turno ") + f::html(nomeTurno),
                       f::dataHora(s(turno.value(QStringLiteral("inicio")))),
                       f::dataHora(s(turno.value(QStringLiteral("agora"))))));

    const QJsonArray lines = snap.value(QStringLiteral("linhas")).toArray();
    const QJsonArray stations = snap.value(QStringLiteral("estacoes")).toArray();
    const QJsonArray items = snap.value(QStringLiteral("itens")).toArray();
    const QJsonArray stoppages = snap.value(QStringLiteral("paradas")).toArray();
    const bool stoppagesKnown = snap.value(QStringLiteral("paradas_disponivel")).toBool();

    // A stoppage belongs to its own line, or to the line of its station's latest box.
    auto stationLine = [&](const QString& estacao) -> qint64 {
        // The first station with this code decides. With -1 for a station that is not in the
        // snapshot, the stoppage lands in no card, given that line ids are positive.
        for (const QJsonValue& v : stations)
            if (s(v.toObject().value(QStringLiteral("estacao"))) == estacao)
                return v.toObject().value(QStringLiteral("linha")).toInteger();
        return -1;
    };
    out += "<section class=\"linhas\">";
    for (const QJsonValue& lv : lines) {
        const QJsonObject line = lv.toObject();
        const qint64 id = line.value(QStringLiteral("id")).toInteger();
        QJsonArray ls, li, lp;
        // Appending in array order keeps the snapshot's order within each line. An entry whose
        // line is not among "linhas" is drawn nowhere.
        for (const QJsonValue& v : stations)
            if (v.toObject().value(QStringLiteral("linha")).toInteger() == id)
                ls.append(v);
        for (const QJsonValue& v : items)
            if (v.toObject().value(QStringLiteral("linha")).toInteger() == id)
                li.append(v);
        for (const QJsonValue& v : stoppages) {
            const QJsonObject p = v.toObject();
            const qint64 pl = p.value(QStringLiteral("linha")).isNull()
                                  ? stationLine(s(p.value(QStringLiteral("estacao"))))
                                  : p.value(QStringLiteral("linha")).toInteger();
            if (pl == id)
                lp.append(v);
        }
        out += lineCard(line, ls, li, lp, stoppagesKnown);
    }
    out += "</section>";
    out += refusalsPanel(snap.value(QStringLiteral("recusas")).toArray());
    // When printer states are unavailable the panel is left out, whereas an available but empty
    // list is drawn with its own sentence. The refusals panel above has no such flag and is drawn
    // in any case.
    if (snap.value(QStringLiteral("impressoras_disponivel")).toBool())
        out += printersPanel(snap.value(QStringLiteral("impressoras")).toArray());
    return out;
}

}  // namespace floorview
