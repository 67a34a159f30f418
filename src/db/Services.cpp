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

void LimpaClausulaIn(int chave) {
    Query q;
    q.setSql(QStringLiteral("DELETE FROM KALDO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    Database& d = q.database();
    auto lock = d.lock();
    q.execSql();
    d.rememberKeyList(chave, std::nullopt);
}

namespace {

void insereClausulaIn(Database& d, int chave, const QVariant& valor) {
    QString column;
    QString text;
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Float: case QMetaType::Double: case QMetaType::UChar:
        column = QStringLiteral("NUMERO ) ");
        text = FormatNumber(valor.toDouble());
        break;
    case QMetaType::QDate:
        column = QStringLiteral("DATA )");
        text = FormatDate(valor.toDate());
        break;
    case QMetaType::QDateTime: {
        column = QStringLiteral("DATA )");
        QDateTime dt = valor.toDateTime();
        text = dt.time() == QTime(0, 0) ? FormatDate(dt.date()) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    }
    case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar: case QMetaType::Char:
        column = QStringLiteral("CARACTER ) ");
        text = valor.toString();
        break;
    default:
        throw DbError(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(d);
    q.addLine(QStringLiteral("INSERT INTO KALDO.CLAUSULA_IN ( CHAVE , "));
    q.addLine(column);
    q.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setAsString(text);
    q.execSql();
}

}  // namespace

void InsereClausulaIn(int chave, const QVariant& valor) {
    Database& d = Database::byName(QStringLiteral("Data_Base"));
    auto lock = d.lock();
    insereClausulaIn(d, chave, valor);
    d.rememberKeyList(chave, valor);
}

// A reset session gets the lists of the session it replaces (the rows went with it).
void rewriteKeyList(Database& d, int chave, const QVector<QVariant>& valores) {
    for (const QVariant& v : valores)
        insereClausulaIn(d, chave, v);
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
