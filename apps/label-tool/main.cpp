// kaldo-label: renders the label layouts of kaldo_ven.layout_exp from the command line
// through the station's own rendering, without a station, a scale or a printer.
#include "DesenhoEtiqueta.h"
#include "PedidoAmostra.h"
#include "RenderizacaoLayout.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Services.h"
#include "labels/ModeloEtiqueta.h"
#include "labels/ParametrosEtiqueta.h"
#include "labels/RenderizaLayout.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <libpq-fe.h>

#include <cstdio>

namespace {

// Printed by --help at the end of the parser's description. The exit statuses it promises are the
// ones main hands back: 2 from each return before the database block, 1 from a throw or caught
// exception inside it or from a failed check, else 0.
const char* kAjuda = R"(Commands:
  render --layout ID (--box NUMBER | --sample) [--dpi 203|300|600] [--set NAME=VALUE ...]
         [--out label.zpl] [--png label.png]
      The bytes the printer would get for the recorded box NUMBER (as the label
      worker rendered them, at the resolution of the terminal that recorded it
      unless --dpi says otherwise), or for sample values: those of the newest box
      of an order item printed with the layout, else of the newest box, else
      made-up ones; --set gives a station parameter of the data statement a value
      of your own (numbers with "." or ",", dates dd/mm/yyyy [hh:mm[:ss]]). When
      the statement finds no row for the sample values, the label is drawn from
      one row of sample values of its columns, and a note says so.
      --out writes the bytes, --png draws the label with the virtual printer's
      renderer (label-2.png, ... for further labels). The parameters used are
      listed on standard output.
  check --all | --layout ID
      Renders every active layout (or one) with sample values at each resolution
      it has a template for and says per layout what fails, in the station's own
      words. Exit status 1 when any fails.

The database connection follows libpq's conventions: --db, the PG* variables
(PGHOST, PGPORT, PGDATABASE, PGUSER, PGSERVICE), the service file and the password
file. The tool only reads (its session is read-only): it records no box and no
usage date and writes no file but --out and --png. Log in with its read-only role
KALDO_ETIQUETA (a member of KALDO_LEITURA, which the station tables' row policies
let read).

Exit status: 0 done, 1 the layout failed (messages on standard error, nothing
written), 2 bad options or no database.)";

// Returns the code it is given, so an option error is a single return in main. Inside the database
// block the result is dropped and throw 1 follows instead, since returning there would skip the
// clean-up.
int falha(const QString& m, int codigo) {
    std::fprintf(stderr, "kaldo-label: %s\n", qPrintable(m));
    return codigo;
}

// Turns carriage returns into line feeds: on a terminal a lone CR moves back to the start of the
// line, and the rest of the message would overwrite what came before it.
void erro(const QString& m) {
    QString t = m;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", qPrintable(t));
}

// Runs one statement with text parameters. The null types let the server infer each $n, and the
// null lengths and formats mean zero-terminated text. The pointers in v belong to the arrays in
// params, which must live until the call returns. The message is copied into why before PQclear
// frees the result that holds it; on success why is empty.
bool exec(PGconn* c, const char* sql, const QList<QByteArray>& params, QString& why) {
    QVector<const char*> v;
    for (const QByteArray& p : params)
        v << p.constData();
    PGresult* r = PQexecParams(c, sql, int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // SET ends as PGRES_COMMAND_OK, a select as PGRES_TUPLES_OK; main sends both kinds.
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

// An empty answer means a resolution outside the three. main ends with an option error then, so
// later code may read an empty resolucaoPedida as "--dpi not given".
QString resolucaoDoDpi(const QString& dpi) {
    if (dpi == QLatin1String("203")) return QStringLiteral("1");
    if (dpi == QLatin1String("300")) return QStringLiteral("2");
    if (dpi == QLatin1String("600")) return QStringLiteral("3");
    return {};
}

// Names the resolution in the check report. Any code but "2" and "3" reads as 203, the same
// fallback dpmm uses.
QString dpiDaResolucao(const QString& r) {
    if (r == QLatin1String("2")) return QStringLiteral("300");
    if (r == QLatin1String("3")) return QStringLiteral("600");
    return QStringLiteral("203");
}

// Whole dots per millimetre for the picture: 203 / 25.4 is about 8, 300 / 25.4 about 11.8 and 600
// / 25.4 about 23.6, taken as 8, 12 and 24.
int dpmm(const QString& resolucao) {
    if (resolucao == QLatin1String("2")) return 12;
    if (resolucao == QLatin1String("3")) return 24;
    return 8;
}

// A value typed for a station parameter, in the parameter's type.
std::optional<QVariant> valorDigitado(db::ParamType tipo, const QString& texto) {
    // No text gives an invalid QVariant, that is no value, which main stores like any other.
    // nullopt is kept for text that does not fit the type and ends in an option error.
    if (texto.isEmpty())
        return QVariant();
    switch (tipo) {
    case db::ParamType::Real:
    case db::ParamType::Integer: {
        bool ok = false;
        // A comma counts as the decimal point, so "12,5" gives 12.5. No thousands separator is
        // understood: "1.234,5" becomes "1.234.5" and is refused. An integer parameter keeps only
        // the whole part, "12,7" giving 12.
        const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return tipo == db::ParamType::Integer ? QVariant(qint64(v)) : QVariant(v);
    }
    case db::ParamType::Date:
    case db::ParamType::DateTime: {
        // fromString must match the whole text, so each format takes only its own shape:
        // "05/03/2024 14:30" fails the first, matches the second and gets 0 seconds. A date alone
        // stands for midnight.
        for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime d = QDateTime::fromString(texto, QLatin1String(f));
            if (d.isValid())
                return QVariant(d);
        }
        return std::nullopt;
    }
    default:
        return QVariant(texto);
    }
}

// One row of layout_exp as check needs it. resolucoes is never empty once layouts has filled it,
// so each layout is rendered at least once.
struct Layout {
    double id = 0;
    QString descricao;
    bool modelo = false;
    QStringList resolucoes;
    QStringList variaveisZpl;  // variables its templates send as printer commands on purpose
};

// With an id the row is taken whether active or not; without one only active layouts come. A null
// template counts as absent, because its comparison is not true and the CASE falls to 0.
QList<Layout> layouts(const std::optional<double>& so) {
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT id_layout_exp, descricao, nvl(novo_layout, 0) novo_layout,"),
        QStringLiteral("       CASE WHEN trim(layout_etiqueta) <> '' THEN 1 ELSE 0 END t1,"),
        QStringLiteral("       CASE WHEN trim(layout_etiqueta_300dpi) <> '' THEN 1 ELSE 0 END t2,"),
        QStringLiteral("       CASE WHEN trim(layout_etiqueta_600dpi) <> '' THEN 1 ELSE 0 END t3,"),
        QStringLiteral("       coalesce(layout_etiqueta, '') || coalesce(layout_etiqueta_300dpi, '') ||"),
        QStringLiteral("       coalesce(layout_etiqueta_600dpi, '') modelos"),
        QStringLiteral("  FROM kaldo_ven.layout_exp"),
        so ? QStringLiteral(" WHERE id_layout_exp = :id") : QStringLiteral(" WHERE nvl(ativo, 0) <> 0"),
        QStringLiteral(" ORDER BY id_layout_exp"),
    });
    if (so)
        q.paramByName(QStringLiteral("id")).setAsFloat(*so);
    q.open();
    QList<Layout> out;
    for (q.first(); !q.eof(); q.next()) {
        Layout l;
        l.id = q.field(0).asFloat();
        l.descricao = q.field(1).asString();
        l.modelo = q.field(2).asFloat() == 1;
        // Columns 3 to 5 are t1 to t3, so field 2 + r belongs to resolution code r: a 300 dpi
        // template sets t2, is found at r = 2 through field(4) and adds "2".
        for (int r = 1; r <= 3; ++r)
            if (q.field(2 + r).asFloat() == 1)
                l.resolucoes << QString::number(r);
        // A template without any resolution is checked at 203 dpi, where it fails.
        if (!l.modelo || l.resolucoes.isEmpty())
            l.resolucoes = {QStringLiteral("1")};
        // Field 6 holds the three templates joined, so one call looks at all the resolutions.
        if (l.modelo)
            l.variaveisZpl = labels::VariaveisZpl(q.field(6).asString());
        out << l;
    }
    return out;
}

// The first picture keeps the name as typed, later ones get a number before a fixed .png:
// "out/label.png" with n = 3 gives out/label.png, out/label-2.png and out/label-3.png. For n = 0
// one name still comes back, so the caller tests for no labels itself.
QStringList arquivosPng(const QString& png, int n) {
    if (n <= 1)
        return {png};
    const QFileInfo fi(png);
    QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    QStringList out{png};
    for (int i = 2; i <= n; ++i)
        out << QStringLiteral("%1-%2.png").arg(base).arg(i);
    return out;
}

}  // namespace

// Options are checked first and end in status 2 before a connection is opened. Then one connection
// is prepared, lent to the "Data_Base" object and used by render or check. ret carries the status
// out of the try block, so that detach and PQfinish run after a failure too.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kaldo-label"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Label layouts from the command line.\n\n") + QString::fromUtf8(kAjuda));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("render or check"));
    p.addOptions({
        {QStringLiteral("db"), QStringLiteral("libpq connection string or URI."), QStringLiteral("conninfo")},
        {QStringLiteral("layout"), QStringLiteral("Layout id (kaldo_ven.layout_exp)."), QStringLiteral("id")},
        {QStringLiteral("box"), QStringLiteral("Number of a recorded box."), QStringLiteral("number")},
        {QStringLiteral("sample"), QStringLiteral("Sample values instead of a box.")},
        {QStringLiteral("set"), QStringLiteral("A station parameter's value, NAME=VALUE (repeatable)."), QStringLiteral("NAME=VALUE")},
        {QStringLiteral("dpi"), QStringLiteral("Printer resolution: 203, 300 or 600."), QStringLiteral("dpi")},
        {QStringLiteral("out"), QStringLiteral("File for the printer's bytes."), QStringLiteral("file")},
        {QStringLiteral("png"), QStringLiteral("File for the label's picture."), QStringLiteral("file")},
        {QStringLiteral("company"), QStringLiteral("Company of the session (default: the box's line's, else 1)."), QStringLiteral("code")},
        {QStringLiteral("station"), QStringLiteral("Terminal whose device parameters MAQUINA names (default: the box's, else this computer)."), QStringLiteral("name")},
        {QStringLiteral("all"), QStringLiteral("check: every active layout.")},
    });
    // parse rather than process, which would end the program itself with status 1 on a bad option;
    // here that is 2. parse does not act on --help, so the next lines do, and showHelp does not
    // return.
    if (!p.parse(QCoreApplication::arguments()))
        return falha(p.errorText() + QStringLiteral(" (see --help)"), 2);
    if (p.isSet(QStringLiteral("help")))
        p.showHelp(0);
    const QStringList pos = p.positionalArguments();
    if (pos.size() != 1 || (pos[0] != QLatin1String("render") && pos[0] != QLatin1String("check")))
        return falha(QStringLiteral("give one command, render or check (see --help)"), 2);
    const bool render = pos[0] == QLatin1String("render");

    std::optional<double> idLayout;
    if (p.isSet(QStringLiteral("layout"))) {
        bool ok = false;
        idLayout = p.value(QStringLiteral("layout")).toDouble(&ok);
        if (!ok)
            return falha(QStringLiteral("--layout needs a number"), 2);
    }
    // Stays empty without --dpi, which lets a box fall back to the resolution of its terminal
    // further down.
    QString resolucaoPedida;
    if (p.isSet(QStringLiteral("dpi"))) {
        resolucaoPedida = resolucaoDoDpi(p.value(QStringLiteral("dpi")));
        if (resolucaoPedida.isEmpty())
            return falha(QStringLiteral("--dpi is 203, 300 or 600"), 2);
    }
    QMap<QString, QVariant> valores;
    for (const QString& s : p.values(QStringLiteral("set"))) {
        // Split at the first '=', so the value may itself contain one: NAME=A=B sets "A=B".
        // Without '=' indexOf gives -1, and with nothing before it 0; eq <= 0 refuses both. A name
        // given twice keeps its last value.
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        const QString nome = s.left(eq).trimmed().toUpper();
        const auto tipo = labels::ParametrosLayout::tipoDoParametro(nome);
        if (eq <= 0 || !tipo)
            return falha(QStringLiteral("--set %1: not a parameter the station binds").arg(s), 2);
        const auto v = valorDigitado(*tipo, s.mid(eq + 1).trimmed());
        if (!v)
            return falha(QStringLiteral("--set %1: not a value of that parameter's type").arg(s), 2);
        valores.insert(nome, *v);
    }
    if (render) {
        if (!idLayout)
            return falha(QStringLiteral("render needs --layout"), 2);
        // Equal means both or neither was given; exactly one is wanted.
        if (p.isSet(QStringLiteral("box")) == p.isSet(QStringLiteral("sample")))
            return falha(QStringLiteral("render needs --box NUMBER or --sample"), 2);
    } else if (!p.isSet(QStringLiteral("all")) && !idLayout) {
        return falha(QStringLiteral("check needs --all or --layout"), 2);
    }

    // The picture's renderer starts while the layout is read: its start is most of the wait.
    DesenhoEtiqueta desenho;
    // Only render draws, so check ignores --png and starts no renderer.
    if (render && p.isSet(QStringLiteral("png")))
        desenho.inicia();

    // ---------------------------------------------------------------- the connection
    const QByteArray info = p.value(QStringLiteral("db")).toUtf8();
    // With the last argument 1, libpq expands dbname when it holds a connection string or URI. A
    // null value is skipped like an absent key, so without --db the environment and libpq's
    // defaults decide. The fallback name applies only when no application_name is set elsewhere.
    const char* keys[] = {"dbname", "fallback_application_name", nullptr};
    const char* vals[] = {info.isEmpty() ? nullptr : info.constData(), "kaldo-label", nullptr};
    PGconn* conn = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The text belongs to conn, so it is copied before PQfinish frees it. A failed connection
        // needs PQfinish too.
        const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return falha(QStringLiteral("cannot connect to the database: %1").arg(why), 2);
    }
    // The setting takes effect with the next transaction. Each exec is a transaction of its own,
    // so the order matters: the select after it already runs read-only. That select also tells a
    // plant database from others, since it fails where the function does not exist.
    QString why;
    // Read-only at the server: whatever a layout's statement or the rendering would
    // write fails instead of changing the plant's data.
    if (!exec(conn, "SET default_transaction_read_only = on", {}, why) ||
        !exec(conn, "select kaldo.set_nls_parameters()", {}, why)) {
        PQfinish(conn);
        return falha(QStringLiteral("not a plant database: %1").arg(why), 2);
    }
    int ret = 0;
    {
        // The inner block ends base before PQfinish closes conn, so the object does not outlive
        // the connection it was lent.
        db::Database base(QStringLiteral("Data_Base"));
        base.adopt(conn);
        const auto empresa = [&](int codigo) {
            QString w;
            exec(conn, "select pkg_kaldo.set_empresa($1)", {QByteArray::number(codigo)}, w);
        };
        // The company is set before anything is read, 1 when none is given. A box may change it
        // below, once its production line is known.
        const int empresaPedida = p.isSet(QStringLiteral("company")) ? p.value(QStringLiteral("company")).toInt() : 1;
        empresa(empresaPedida);
        const QString estacao = p.isSet(QStringLiteral("station")) ? p.value(QStringLiteral("station")).toUpper() : QString();

        try {
            if (render) {
                RenderizacaoLayout::Pedido pedido;
                pedido.idLayout = *idLayout;
                pedido.valores = valores;
                pedido.resolucao = resolucaoPedida.isEmpty() ? QStringLiteral("1") : resolucaoPedida;
                pedido.terminal = estacao;
                if (p.isSet(QStringLiteral("box"))) {
                    const QString numero = p.value(QStringLiteral("box")).trimmed();
                    const auto e = PedidoAmostra::daCaixa(numero);
                    if (!e) {
                        erro(QStringLiteral("Etiqueta não impressa, faça a pesagem novamente."));
                        const auto cab = labels::LeCabecalhoLayout(QStringLiteral("Data_Base"), *idLayout);
                        erro(QStringLiteral("Layout (%1)%2: a caixa %3 não está registrada.")
                                 .arg(labels::textoId(*idLayout), cab ? QStringLiteral(" ") + cab->descricao : QString(), numero));
                        // Not a return: the throw reaches catch (int), so detach and PQfinish
                        // still run.
                        throw 1;
                    }
                    pedido.etiqueta = *e;
                    // An explicit --company wins, then the company of the box's line, then the 1
                    // set above. The session switches here so that the rendering runs under it.
                    const int emp = p.isSet(QStringLiteral("company"))
                                        ? empresaPedida
                                        : PedidoAmostra::empresaDaLinha(e->idLinhaProducao).value_or(empresaPedida);
                    empresa(emp);
                    if (estacao.isEmpty())
                        pedido.terminal = e->nomeTerminal;
                    // Asks about the terminal that recorded the box even when --station names
                    // another, which changes only pedido.terminal. With no answer the resolution
                    // stays "1", 203 dpi.
                    if (resolucaoPedida.isEmpty()) {
                        const QString r = PedidoAmostra::resolucaoDoTerminal(e->nomeTerminal, emp);
                        if (!r.isEmpty())
                            pedido.resolucao = r;
                    }
                } else {
                    pedido.etiqueta = PedidoAmostra::amostra(*idLayout);
                    // Set for a sample only: a recorded box whose statement finds no row must not
                    // be covered up by sample values.
                    pedido.linhaDeAmostra = true;
                }
                const RenderizacaoLayout::Resultado r = RenderizacaoLayout::renderiza(pedido);
                // Listed before r.ok is tested, so the values used are seen for a failed layout
                // too.
                for (const QString& v : r.parametros)
                    std::printf("parameter %s\n", qPrintable(v));
                if (!r.ok) {
                    for (const QString& m : r.mensagens)
                        erro(m);
                    throw 1;
                }
                if (r.deAmostra)
                    std::printf("note: the data statement found no row for these values; the label shows sample values of its columns\n");
                if (p.isSet(QStringLiteral("out"))) {
                    QSaveFile f(p.value(QStringLiteral("out")));
                    // QSaveFile writes to a temporary file and renames it in commit. When a step
                    // fails, a file already at that path keeps its content.
                    if (!f.open(QIODevice::WriteOnly) || f.write(r.bytes) != r.bytes.size() || !f.commit()) {
                        falha(QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString()), 1);
                        throw 1;
                    }
                    std::printf("wrote %lld bytes to %s\n", qint64(r.bytes.size()), qPrintable(f.fileName()));
                }
                if (p.isSet(QStringLiteral("png"))) {
                    const QStringList arquivos = arquivosPng(p.value(QStringLiteral("png")), int(r.etiquetas.size()));
                    // The empty test comes first because arquivosPng names one file even for no
                    // labels. The scale follows pedido.resolucao, the resolution really rendered,
                    // which may come from the box's terminal.
                    if (r.etiquetas.isEmpty() || !desenho.desenha(r.etiquetas, arquivos, dpmm(pedido.resolucao))) {
                        falha(QStringLiteral("no picture: %1").arg(r.etiquetas.isEmpty() ? QStringLiteral("no ^XA..^XZ label in the bytes") : desenho.erro()), 1);
                        throw 1;
                    }
                    for (int i = 0; i < r.etiquetas.size(); ++i)
                        std::printf("picture %s\n", qPrintable(arquivos[i]));
                }
                // fwrite with the length, since the bytes may hold zeros. They follow the
                // parameter lines on the same stream.
                if (!p.isSet(QStringLiteral("out")) && !p.isSet(QStringLiteral("png")))
                    std::fwrite(r.bytes.constData(), 1, size_t(r.bytes.size()), stdout);
            } else {
                // --all wins over --layout when both are given. --set, --station and --company
                // apply here too, while --dpi, --box and --sample have no effect, as each layout
                // brings its own resolutions.
                int falhas = 0, total = 0;
                for (const Layout& l : layouts(p.isSet(QStringLiteral("all")) ? std::nullopt : idLayout)) {
                    // Values these variables hold reach the printer as commands: worth a look.
                    if (!l.variaveisZpl.isEmpty())
                        std::printf("layout %s \"%s\": printer commands from values: %s\n", qPrintable(labels::textoId(l.id)),
                                    qPrintable(l.descricao), qPrintable(l.variaveisZpl.join(QStringLiteral(", "))));
                    for (const QString& res : l.resolucoes) {
                        ++total;
                        // linhaDeAmostra is left false, so a missing row is not replaced by sample
                        // values as in render --sample; semLinha marks such a failure "(no row)".
                        RenderizacaoLayout::Pedido pedido;
                        pedido.idLayout = l.id;
                        pedido.etiqueta = PedidoAmostra::amostra(l.id);
                        pedido.valores = valores;
                        pedido.resolucao = res;
                        pedido.terminal = estacao;
                        const RenderizacaoLayout::Resultado r = RenderizacaoLayout::renderiza(pedido);
                        const QString nome = QStringLiteral("layout %1 \"%2\"%3").arg(labels::textoId(l.id), l.descricao,
                            l.modelo ? QStringLiteral(" %1 dpi").arg(dpiDaResolucao(res)) : QStringLiteral(" (campos)"));
                        if (r.ok) {
                            std::printf("%s: ok, %lld label(s), %lld bytes\n", qPrintable(nome), qint64(r.etiquetas.size()),
                                        qint64(r.bytes.size()));
                        } else {
                            ++falhas;
                            QString m = r.mensagens.join(QLatin1Char('\n'));
                            m.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                            // Indents further lines under the layout's own: "a\rb" becomes "a",
                            // then four spaces and "b" on the next line.
                            m.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
                            std::printf("%s: FAILED%s\n    %s\n", qPrintable(nome), r.semLinha ? " (no row)" : "", qPrintable(m));
                        }
                    }
                }
                std::printf("%d checked, %d failed\n", total, falhas);
                if (total == 0 && idLayout)
                    erro(labels::mensagemLayoutInexistente(labels::textoId(*idLayout)));
                // Nothing checked is a failure too, else an unknown id would end in status 0.
                ret = (falhas > 0 || total == 0) ? 1 : 0;
            }
        } catch (int codigo) {
            ret = codigo;
        } catch (const db::DbError& e) {
            // A database error thrown out of the loop ends the whole check without its summary
            // line, while a failure returned in r is only counted and the loop goes on.
            erro(e.message());
            ret = 1;
        } catch (const std::exception& e) {
            erro(QString::fromUtf8(e.what()));
            ret = 1;
        }
        base.detach();
    }
    std::fflush(stdout);
    PQfinish(conn);
    return ret;
}
