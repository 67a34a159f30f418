#include "db/Services.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QLocale>
#include <QSysInfo>

#include <libpq-fe.h>

namespace db {

QString FormatNumber(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
QString FormatDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString NomeEmpresa(double codigoEmpresa) {
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from KALDO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    return q.fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QString UsuarioBanco() {
    Query q;
    q.setSql(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& colunaChave,
                    const QVariant& valorChave, const QString& condicao, const QString& databaseName) {
    Query q(databaseName);
    q.addLine(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") +
              colunaChave + QStringLiteral(" = :1"));
    if (!condicao.isEmpty())
        q.addLine(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    QString key;
    if (valorChave.typeId() == QMetaType::Double || valorChave.typeId() == QMetaType::Float)
        key = FormatNumber(valorChave.toDouble());
    else if (valorChave.typeId() == QMetaType::QDate)
        key = FormatDate(valorChave.toDate());
    else
        key = valorChave.toString();
    Param& p = q.paramByName(QStringLiteral("1"));
    if (valorChave.isNull() || !valorChave.isValid())
        p.setType(ParamType::Text).clear();
    else
        p.setAsString(key);
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

QVariant ValorConfiguracao(const QString& coluna) {
    Query q;
    q.setSql(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM KALDO.CONFIG_KALDO"));
    q.open();
    if (q.isEmpty())
        return {};
    return q.fieldByName(coluna).value();
}

int EmpresaAtual() {
    // A package variable of the session: read once until a statement sets it again
    // (the database forgets the value then) or the session changes.
    Database& d = Database::byName(QStringLiteral("Data_Base"));
    const QVariant lida = d.sessionValue(QStringLiteral("pkg_kaldo.empresa"));
    if (lida.isValid())
        return lida.toInt();
    Query q(d);
    q.setSql(QStringLiteral("select pkg_kaldo.get_empresa() EMPRESA from dual"));
    q.open();
    const int empresa = int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
    d.setSessionValue(QStringLiteral("pkg_kaldo.empresa"), empresa);
    return empresa;
}

double ProximoValorSequencia(const QString& sequencia, const QString& databaseName) {
    const QString name = sequencia.trimmed();
    try {
        Query q(databaseName);
        // The name is bound, never written into the statement.
        q.setSql(QStringLiteral("SELECT nextval(:sequencia) SEQUENCIAL FROM DUAL"));
        q.paramByName(QStringLiteral("sequencia")).setAsString(name);
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const ConnectionLost&) {
        throw;  // not a missing sequence: the operator must hear of the connection
    } catch (const std::exception&) {
        throw DbError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

QDateTime DataHoraServidor(const QString& databaseName) {
    Query q(databaseName);
    q.setSql(QStringLiteral("SELECT sysdate() \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

namespace {

// The session value that says the key's rows are exactly these values, written
// outside a transaction: a new session starts without it.
QString marcaClausulaIn(int chave) { return QStringLiteral("clausula_in:%1").arg(chave); }

// A value as the key list stores it: its column (0 number, 1 date, 2 text) and text.
std::pair<int, QString> valorClausulaIn(const QVariant& valor) {
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Float: case QMetaType::Double: case QMetaType::UChar:
        return {0, FormatNumber(valor.toDouble())};
    case QMetaType::QDate:
        return {1, FormatDate(valor.toDate())};
    case QMetaType::QDateTime: {
        QDateTime dt = valor.toDateTime();
        return {1, dt.time() == QTime(0, 0) ? FormatDate(dt.date()) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))};
    }
    case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar: case QMetaType::Char:
        return {2, valor.toString()};
    default:
        throw DbError(QStringLiteral("Tipo de dado inválido!"));
    }
}

// An array of texts as the server reads it, every element quoted; a missing one is NULL.
QString textoArray(const QStringList& elementos, const QVector<bool>& presentes) {
    QString t = QStringLiteral("{");
    for (int i = 0; i < elementos.size(); ++i) {
        if (i > 0)
            t += QLatin1Char(',');
        if (!presentes[i]) {
            t += QStringLiteral("NULL");
            continue;
        }
        QString e = elementos[i];
        e.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        t += QLatin1Char('"') + e + QLatin1Char('"');
    }
    return t + QLatin1Char('}');
}

// The key's rows replaced by the values, in one statement: the old rows go and the
// new come in with one snapshot, so the delete never sees the rows it makes room for.
void escreveClausulaIn(Database& d, int chave, const QVector<QVariant>& valores) {
    QStringList colunas[3];
    QVector<bool> presentes[3];
    for (const QVariant& v : valores) {
        const auto [coluna, texto] = valorClausulaIn(v);
        for (int c = 0; c < 3; ++c) {
            colunas[c] << (c == coluna ? texto : QString());
            presentes[c] << (c == coluna);
        }
    }
    Query q(d);
    q.setSql({QStringLiteral("WITH apagadas AS (DELETE FROM KALDO.CLAUSULA_IN WHERE CHAVE = :CHAVE)"),
              QStringLiteral("INSERT INTO KALDO.CLAUSULA_IN ( CHAVE , NUMERO , DATA , CARACTER )"),
              QStringLiteral("SELECT :CHAVE, CAST(v.numero AS numeric), CAST(v.data AS timestamp(0)), v.caracter"),
              QStringLiteral("  FROM unnest(CAST(:NUMEROS AS text[]), CAST(:DATAS AS text[]), CAST(:CARACTERES AS text[]))"),
              QStringLiteral("       AS v(numero, data, caracter)")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.paramByName(QStringLiteral("NUMEROS")).setAsString(textoArray(colunas[0], presentes[0]));
    q.paramByName(QStringLiteral("DATAS")).setAsString(textoArray(colunas[1], presentes[1]));
    q.paramByName(QStringLiteral("CARACTERES")).setAsString(textoArray(colunas[2], presentes[2]));
    q.execSql();
}

void insereClausulaIn(Database& d, int chave, const QVariant& valor) {
    const auto [coluna, text] = valorClausulaIn(valor);
    static const QString colunas[3] = {QStringLiteral("NUMERO ) "), QStringLiteral("DATA )"),
                                       QStringLiteral("CARACTER ) ")};
    Query q(d);
    q.addLine(QStringLiteral("INSERT INTO KALDO.CLAUSULA_IN ( CHAVE , "));
    q.addLine(colunas[coluna]);
    q.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setAsString(text);
    q.execSql();
}

}  // namespace

void LimpaClausulaIn(int chave) {
    Query q;
    q.setSql(QStringLiteral("DELETE FROM KALDO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    Database& d = q.database();
    auto lock = d.lock();
    d.takeSessionValue(marcaClausulaIn(chave));
    q.execSql();
    d.rememberKeyList(chave, std::nullopt);
}

void InsereClausulaIn(int chave, const QVariant& valor) {
    Database& d = Database::byName(QStringLiteral("Data_Base"));
    auto lock = d.lock();
    d.takeSessionValue(marcaClausulaIn(chave));
    insereClausulaIn(d, chave, valor);
    d.rememberKeyList(chave, valor);
}

void GravaClausulaIn(int chave, const QVector<QVariant>& valores) {
    Database& d = Database::byName(QStringLiteral("Data_Base"));
    auto lock = d.lock();
    const QString marca = marcaClausulaIn(chave);
    const QVariant lista = QVariant(QVariantList(valores.begin(), valores.end()));
    // Outside a transaction a write is kept once it returns; inside one it may still be
    // rolled back, so only a write made outside one lets the next equal list be skipped.
    const bool foraDeTransacao = d.handle() && PQtransactionStatus(d.handle()) == PQTRANS_IDLE;
    if (foraDeTransacao && d.sessionValue(marca) == lista)
        return;
    d.takeSessionValue(marca);
    escreveClausulaIn(d, chave, valores);
    d.rememberKeyList(chave, std::nullopt);
    for (const QVariant& v : valores)
        d.rememberKeyList(chave, v);
    if (foraDeTransacao)
        d.setSessionValue(marca, lista);
}

// A reset session gets the lists of the session it replaces (the rows went with it).
void rewriteKeyList(Database& d, int chave, const QVector<QVariant>& valores) {
    if (!valores.isEmpty())
        escreveClausulaIn(d, chave, valores);
}

QString ObtemNomeTerminal() {
    const QString raw = qEnvironmentVariable("ClientName");
    const QString trimmed = raw.trimmed();
    bool useComputer = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                       trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4 ||
                       raw.contains('?') || raw.contains(QChar(0xFF));
    if (useComputer) {
        // The platform's computer-name buffer holds 15 characters and the terminator.
        return QSysInfo::machineHostName().left(15).toUpper();
    }
    return trimmed.toUpper();
}

void RegistraUsoLayout(const QString& databaseName, double idLayout) {
    Query q(databaseName);
    Database& d = q.database();
    auto lock = d.lock();
    // The usage date is a hint for the layout designers: its own commit need not wait
    // for the disk (a crash may lose the last dates, never a box), so a label costs
    // the disk one wait, that of its box. Inside a transaction of the caller the
    // setting would reach that transaction's commit too: there it is left alone.
    const bool sozinho = d.handle() && PQtransactionStatus(d.handle()) == PQTRANS_IDLE;
    q.setSql(sozinho ? QStringLiteral("SELECT set_config('synchronous_commit', 'off', true), "
                                      "pkg_layout_exp.setar_data_utilizacao(:id_layout_exp)")
                     : QStringLiteral("SELECT pkg_layout_exp.setar_data_utilizacao(:id_layout_exp)"));
    q.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    q.execSql();
}

QString SubstituiTexto(const QString& texto, const QString& procura, const QString& substituto) {
    if (procura.isEmpty())
        return texto;
    QString out;
    int from = 0;
    for (;;) {
        int at = texto.indexOf(procura, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(texto).mid(from, at - from);
        out += substituto;
        from = at + int(procura.size());
    }
    out += QStringView(texto).mid(from);
    return out;
}

void SubstituiNoSQL(Query& q, const QString& procura, const QString& substituto) {
    QStringList lines = q.sql();
    for (QString& l : lines)
        l = SubstituiTexto(l, procura, substituto);
    q.setSql(lines);
}

QString AlternaTrechoSQL(const QString& sql, const QStringList& blocos, bool habilita) {
    QString text = sql;
    for (const QString& n : blocos) {
        const QString liveOpen = QStringLiteral("/*") + n + QStringLiteral("(I)*/");
        const QString liveClose = QStringLiteral("/*") + n + QStringLiteral("(F)*/");
        const QString deadOpen = QStringLiteral("/*") + n + QStringLiteral("(R)");
        const QString deadClose = n + QStringLiteral("(R)*/");
        const QString& oldOpen = habilita ? deadOpen : liveOpen;
        const QString& oldClose = habilita ? deadClose : liveClose;
        const QString& newOpen = habilita ? liveOpen : deadOpen;
        const QString& newClose = habilita ? liveClose : deadClose;
        // Each pass turns one block; a block without both marks ends the name.
        for (int guard = 0; guard < 10000; ++guard) {
            int open = text.indexOf(oldOpen);
            if (open < 0)
                break;
            int close = text.indexOf(oldClose, open + int(oldOpen.size()));
            if (close < 0)
                break;
            int end = close + int(oldClose.size());
            QString block = text.mid(open, end - open);
            block = SubstituiTexto(block, oldOpen, newOpen);
            block = SubstituiTexto(block, oldClose, newClose);
            block = habilita ? SubstituiTexto(block, QStringLiteral("::"), QStringLiteral(":"))
                             : SubstituiTexto(block, QStringLiteral(":"), QStringLiteral("::"));
            text = text.left(open) + block + text.mid(end);
        }
    }
    return text;
}

void AlternaTrechoSQL(Query& q, const QStringList& blocos, bool habilita) {
    q.setSql(AlternaTrechoSQL(q.sqlText(), blocos, habilita));
}

QString ValorAposIgual(const QString& texto) {
    int eq = texto.indexOf('=');
    if (eq < 0)
        return texto.left(22);
    return texto.mid(eq + 1, 22);
}

QString HexParaUnicode(const QString& hex) {
    QByteArray latin = hex.toLatin1();
    const int bytes = int(latin.size()) / 2;
    QByteArray raw;
    raw.reserve(bytes);
    for (int i = 0; i < bytes; ++i) {
        bool ok = false;
        int b = latin.mid(i * 2, 2).toInt(&ok, 16);
        raw.append(char(ok ? b : 0));
    }
    const int chars = bytes / 2;
    QString out;
    out.reserve(chars);
    for (int i = 0; i < chars; ++i) {
        char16_t unit = char16_t(uchar(raw[i * 2])) | char16_t(uchar(raw[i * 2 + 1]) << 8);
        out.append(QChar(unit));
    }
    return out;
}

}  // namespace db
