/*
 * Runs parameterised SQL on PostgreSQL through libpq and keeps the result in memory as an editable
 * cursor. Text with :name markers is turned into $n form, each parameter is sent as text plus a
 * type oid, and open() copies the returned rows into cells that hold text. Field converts that
 * text on every read, taking it from the current row or from the edit buffer. post() and
 * deleteRecord() change memory only and keep the original cells, which applyUpdates() needs to
 * write the edits in one transaction and cancelUpdates() needs to take them back.
 */
#include "db/Query.h"

#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <cmath>

namespace db {

namespace {

// libpq type oids the layer cares about
constexpr unsigned kOidBool = 16, kOidInt8 = 20, kOidInt2 = 21, kOidInt4 = 23, kOidOid = 26,
                   kOidFloat4 = 700, kOidFloat8 = 701, kOidNumeric = 1700, kOidDate = 1082,
                   kOidTime = 1083, kOidTimestamp = 1114, kOidTimestampTz = 1184;

// Decides how cell text is read, compared and edited later on. Booleans fall into Text here, so
// code that must tell them apart checks the oid itself, as Field::asString does.
FieldKind kindOf(unsigned oid) {
    switch (oid) {
    case kOidInt8: case kOidInt2: case kOidInt4: case kOidOid:
    case kOidFloat4: case kOidFloat8: case kOidNumeric:
        return FieldKind::Number;
    case kOidDate: case kOidTime: case kOidTimestamp: case kOidTimestampTz:
        return FieldKind::Date;
    default:
        return FieldKind::Text;
    }
}

StatementObserver g_observer;

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Gives the shortest digits that read back as the same double, so 0.1 is sent and stored as "0.1"
// and not with rounding noise.
QString numberText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// Canonical number text: no trailing zeros after the decimal point.
QString trimNumber(QString s) {
    // Only text with a decimal point is trimmed: "12.500" becomes "12.5" and "10.000" becomes
    // "10", while "100" keeps its zeros. Exponent forms are left alone because their last zeros
    // may belong to the exponent.
    if (s.contains('.') && !s.contains('e') && !s.contains('E')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    return s;
}

// Tries year-first, then day-first, then time-only text, and returns nothing when no pattern gives
// a valid moment. Blank text also gives nothing, so callers decide whether that is an error.
std::optional<QDateTime> parseDateTime(const QString& raw) {
    QString s = raw.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // There is no end anchor, so whatever follows the seconds is dropped: "2024-03-05
    // 14:07:09.123-03" reads as 14:07:09 with no zone conversion. Time groups that did not match
    // are empty and convert to 0, which makes a bare date midnight.
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?"));
    auto m = iso.match(s);
    if (m.hasMatch()) {
        QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    // Day comes before month: "5/3/2024" is 5 March. The end anchor makes text with anything left
    // over fail instead of being cut short.
    static const QRegularExpression br(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    m = br.match(s);
    if (m.hasMatch()) {
        QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{2}):(\\d{2})(?::(\\d{2}))?"));
    m = timeOnly.match(s);
    // A time without a date is placed on 30/12/1899, day zero of the serial used in
    // Field::asFloat, so "06:00" converts to 0.25 there.
    if (m.hasMatch())
        return QDateTime(QDate(1899, 12, 30), QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    return std::nullopt;
}

// The flag pointer is dereferenced, so it must not be null. A single comma is accepted as the
// decimal mark when there is no point: "12,5" gives 12.5 and "1,234" gives 1.234, while "1.234,5"
// is refused because the grouping would be ambiguous.
double parseNumber(const QString& raw, bool* ok) {
    QString s = raw.trimmed();
    double v = s.toDouble(ok);
    if (!*ok && s.count(',') == 1 && !s.contains('.'))
        v = QString(s).replace(',', '.').toDouble(ok);
    return v;
}

QString dateText(const QDateTime& dt) {
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

void setStatementObserver(StatementObserver observer) { g_observer = std::move(observer); }

// ---------------------------------------------------------------- parsing

ParsedSql parseSql(const QString& sql) {
    // Markers are numbered from 1 in order of first appearance, and names that differ only in case
    // share a number. "a = :id or b = :ID or c = :x" becomes "a = $1 or b = $1 or c = $2" with the
    // names id and x. The position in names plus one is therefore the server's parameter number,
    // and run() relies on that order.
    ParsedSql out;
    QString text;
    text.reserve(sql.size() + 8);
    QHash<QString, int> numberOf;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        QChar c = sql[i];
        QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == '\'' || c == '"') {
            // literal or quoted identifier, doubled quote escapes
            int j = i + 1;
            // Stops at the closing quote, or at the end of the text if there is none. Everything
            // between is copied untouched, so a colon in 'at 10:30' is not taken for a marker.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            text += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == '-' && next == '-') {
            int j = sql.indexOf('\n', i);
            if (j < 0)
                j = n;
            // The newline itself is left for the next pass, so the comment still ends where it did
            // and cannot swallow the following line.
            text += sql.mid(i, j - i);
            i = j;
        } else if (c == '/' && next == '*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            text += sql.mid(i, j - i);
            i = j;
        } else if (c == '$' && (i == 0 || !isNameChar(sql[i - 1]))) {
            // dollar-quoted body: $$...$$ or $tag$...$tag$
            static const QRegularExpression tagRe(QStringLiteral("^\\$[A-Za-z_]*\\$"));
            // A dollar sign right after a name character never gets here, since it belongs to the
            // identifier. The body is copied whole up to the same tag, or to the end of the text
            // when the tag does not come back, so colons inside function bodies stay as they are.
            auto m = tagRe.match(QStringView(sql).mid(i));
            if (m.hasMatch()) {
                QString tag = m.captured(0);
                int j = sql.indexOf(tag, i + tag.size());
                j = j < 0 ? n : j + tag.size();
                text += sql.mid(i, j - i);
                i = j;
            } else {
                text += c;
                ++i;
            }
        } else if (c == ':') {
            if (next == ':') {
                text += ':';
                i += 2;
            } else if (!next.isNull() && isNameChar(next)) {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                QString name = sql.mid(i + 1, j - i - 1);
                QString key = name.toUpper();
                // Zero means the name is new, which works because real numbers start at 1. The
                // first spelling met is the one kept in names.
                int num = numberOf.value(key, 0);
                if (num == 0) {
                    out.names << name;
                    num = int(out.names.size());
                    numberOf.insert(key, num);
                }
                text += '$' + QString::number(num);
                i = j;
            } else {
                text += c;
                ++i;
            }
        } else {
            text += c;
            ++i;
        }
    }
    out.text = text.toUtf8();
    return out;
}

// ---------------------------------------------------------------- Param

Param& Param::setAsString(const QString& v) {
    m_type = ParamType::Text;
    m_value = v;
    return *this;
}
Param& Param::setAsFloat(double v) {
    m_type = ParamType::Real;
    m_value = v;
    return *this;
}
Param& Param::setAsInteger(qint64 v) {
    m_type = ParamType::Integer;
    m_value = v;
    return *this;
}
Param& Param::setAsDate(const QDate& v) {
    m_type = ParamType::Date;
    // An invalid date becomes an empty value and goes out as NULL, still typed as a date.
    m_value = v.isValid() ? QVariant(v) : QVariant();
    return *this;
}
Param& Param::setAsDateTime(const QDateTime& v) {
    m_type = ParamType::DateTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
    return *this;
}
// A type chosen earlier by one of the typed setters is kept, so the new value is converted to that
// type when sent. Only a parameter with no type yet becomes Variant and follows whatever the value
// holds.
Param& Param::setValue(const QVariant& v) {
    if (m_type == ParamType::Unknown)
        m_type = ParamType::Variant;
    m_value = v;
    return *this;
}
// Drops the value but not the type, so the NULL sent next still carries its type oid.
Param& Param::clear() {
    m_value = QVariant();
    return *this;
}

// No result means NULL. Conversion happens here and not in the setters, so a value that does not
// fit its type is reported when the statement runs. The choice of type must stay in step with
// wireType(), because the server reads this text as the type named there.
std::optional<QByteArray> Param::wireText() const {
    if (m_value.isNull() || !m_value.isValid())
        return std::nullopt;
    ParamType t = m_type;
    if (t == ParamType::Variant || t == ParamType::Unknown) {
        switch (m_value.typeId()) {
        case QMetaType::Double: case QMetaType::Float: t = ParamType::Real; break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar: t = ParamType::Integer; break;
        // Goes out with type 0, so the server takes "1" or "0" as whatever the statement needs
        // there.
        case QMetaType::Bool: return m_value.toBool() ? QByteArray("1") : QByteArray("0");
        case QMetaType::QDate: t = ParamType::Date; break;
        case QMetaType::QDateTime: t = ParamType::DateTime; break;
        default: t = ParamType::Text; break;
        }
    }
    switch (t) {
    case ParamType::Real: {
        bool ok = true;
        double d = m_value.typeId() == QMetaType::QString ? parseNumber(m_value.toString(), &ok) : m_value.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("Valor \"%1\" inválido para o parâmetro %2.").arg(m_value.toString(), m_name));
        return numberText(d).toUtf8();
    }
    case ParamType::Integer: {
        bool ok = true;
        qint64 v = m_value.toLongLong(&ok);
        if (!ok) {
            // Reached when the value is not a plain integer, such as the string "3,7", which
            // parses to 3.7 and is rounded to 4. Halves move away from zero, so "2,5" gives 3.
            double d = m_value.typeId() == QMetaType::QString ? parseNumber(m_value.toString(), &ok) : m_value.toDouble(&ok);
            v = qint64(std::llround(d));
        }
        if (!ok)
            throw DbError(QStringLiteral("Valor \"%1\" inválido para o parâmetro %2.").arg(m_value.toString(), m_name));
        return QByteArray::number(v);
    }
    case ParamType::Date:
    case ParamType::DateTime: {
        QDateTime dt;
        if (m_value.typeId() == QMetaType::QDate)
            dt = QDateTime(m_value.toDate(), QTime(0, 0));
        else if (m_value.typeId() == QMetaType::QDateTime)
            dt = m_value.toDateTime();
        else if (auto p = parseDateTime(m_value.toString()))
            dt = *p;
        if (!dt.isValid())
            throw DbError(QStringLiteral("Data \"%1\" inválida para o parâmetro %2.").arg(m_value.toString(), m_name));
        // A Date parameter loses its time of day even when the value had one: 2024-03-05 14:07 is
        // sent as "2024-03-05 00:00:00".
        if (t == ParamType::Date)
            dt.setTime(QTime(0, 0));
        return dateText(dt).toUtf8();
    }
    default:
        // A Text parameter can still hold a number or a date, because setValue() keeps the earlier
        // type. These get the same fixed formats as elsewhere and not the default QVariant text.
        if (m_value.typeId() == QMetaType::Double)
            return numberText(m_value.toDouble()).toUtf8();
        if (m_value.typeId() == QMetaType::QDate)
            return m_value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        if (m_value.typeId() == QMetaType::QDateTime)
            return dateText(m_value.toDateTime()).toUtf8();
        return m_value.toString().toUtf8();
    }
}

// Names the type for the text built by wireText(). Both date types use timestamp because that text
// carries a time in either case, and 0 leaves the choice to the server. The type is given for NULL
// too when the parameter has one.
unsigned Param::wireType() const {
    ParamType t = m_type;
    if (t == ParamType::Variant || t == ParamType::Unknown) {
        switch (m_value.typeId()) {
        case QMetaType::Double: case QMetaType::Float: return kOidNumeric;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar: return kOidInt8;
        case QMetaType::QDate: case QMetaType::QDateTime: return kOidTimestamp;
        default: return 0;
        }
    }
    switch (t) {
    case ParamType::Real: return kOidNumeric;
    case ParamType::Integer: return kOidInt8;
    case ParamType::Date: case ParamType::DateTime: return kOidTimestamp;
    default: return 0;  // text: the server infers the type, as the plant's statements expect
    }
}

// ---------------------------------------------------------------- Field

QString Field::name() const { return m_q->m_columns.at(m_col).name; }
FieldKind Field::kind() const { return m_q->m_columns.at(m_col).kind; }
unsigned Field::typeOid() const { return m_q->m_columns.at(m_col).oid; }

// Declared ahead of its body because the Field readers below need it. They test the null flag
// before touching the pointer, which may itself be null.
static const QString* cellText(const Query* q, int col, bool* null);

bool Field::isNull() const {
    bool null = true;
    cellText(m_q, m_col, &null);
    return null;
}

// Text for display, not for sending back: "12.500" shows as "12.5" and 2024-03-05 as "05/03/2024".
// NULL gives an empty string, so isNull() is needed to tell the two apart.
QString Field::asString() const {
    bool null = true;
    const QString* t = cellText(m_q, m_col, &null);
    if (null)
        return {};
    switch (kind()) {
    case FieldKind::Number:
        return trimNumber(*t);
    case FieldKind::Date: {
        auto dt = parseDateTime(*t);
        // A date the parser does not know, such as "infinity", is shown as the server sent it.
        if (!dt)
            return *t;
        // Midnight is taken to mean that there is no time of day, so a timestamp of exactly
        // 00:00:00 shows the date alone.
        if (dt->time() == QTime(0, 0))
            return dt->toString(QStringLiteral("dd/MM/yyyy"));
        return dt->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        if (m_q->m_columns.at(m_col).oid == kOidBool)
            return *t == QLatin1String("t") ? QStringLiteral("True") : QStringLiteral("False");
        return *t;
    }
}

// NULL and unreadable dates give 0, but text that is not a number throws. A date becomes days plus
// a fraction of a day: 1900-01-01 12:00 gives 2.5.
double Field::asFloat() const {
    bool null = true;
    const QString* t = cellText(m_q, m_col, &null);
    if (null)
        return 0.0;
    if (kind() == FieldKind::Date) {
        auto dt = parseDateTime(*t);
        if (!dt)
            return 0.0;
        // days since 30/12/1899, the usual date serial
        return QDate(1899, 12, 30).daysTo(dt->date()) + dt->time().msecsSinceStartOfDay() / 86400000.0;
    }
    bool ok = false;
    double v = parseNumber(*t, &ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' não é um valor numérico válido (campo %2).").arg(*t, name()));
    return v;
}

qint64 Field::asInteger() const {
    bool null = true;
    const QString* t = cellText(m_q, m_col, &null);
    if (null)
        return 0;
    bool ok = false;
    // Whole numbers are read directly, because going through a double would lose digits above
    // 2^53. Anything else takes the asFloat() path and is rounded, so "7.5" gives 8 and a date
    // gives its rounded serial.
    qint64 v = t->trimmed().toLongLong(&ok);
    if (ok)
        return v;
    return qint64(std::llround(asFloat()));
}

QDateTime Field::asDateTime() const {
    bool null = true;
    const QString* t = cellText(m_q, m_col, &null);
    if (null)
        return {};
    if (auto dt = parseDateTime(*t))
        return *dt;
    throw DbError(QStringLiteral("'%1' não é uma data válida (campo %2).").arg(*t, name()));
}

// Integer columns give a qint64, other numbers a double and dates a QDateTime. Booleans stay as
// the server's "t" or "f", unlike the True and False of asString().
QVariant Field::value() const {
    bool null = true;
    const QString* t = cellText(m_q, m_col, &null);
    if (null)
        return {};
    switch (kind()) {
    case FieldKind::Number: {
        unsigned oid = m_q->m_columns.at(m_col).oid;
        if (oid == kOidInt8 || oid == kOidInt4 || oid == kOidInt2)
            return QVariant(t->toLongLong());
        return QVariant(asFloat());
    }
    case FieldKind::Date:
        return QVariant(asDateTime());
    default:
        return QVariant(*t);
    }
}

// Starts an edit of the current row by itself when none is open, so it throws if there is no row.
// The value goes to the edit buffer only; the row changes at post(), and cancel() drops it.
void Field::setValue(const QVariant& v) {
    auto* q = const_cast<Query*>(m_q);
    if (q->m_edit == Query::EditState::Browse)
        q->edit();
    q->m_editBuffer.cells[m_col] = Query::cellFromVariant(v, kind());
}

// ---------------------------------------------------------------- Query

Query::Query(const QString& databaseName) : m_dbName(databaseName) {}
// The database is referred to and not owned, so it must outlive the query.
Query::Query(Database& db) : m_dbName(db.aliasName()), m_db(&db) {}
Query::~Query() = default;

// A database given directly wins over the name. A name is looked up on each call, so the query
// keeps no pointer to what it finds.
Database& Query::database() const {
    if (m_db)
        return *m_db;
    return Database::byName(m_dbName);
}

// Forgets a database given to the constructor, since it would otherwise hide the new name.
void Query::setDatabaseName(const QString& name) {
    m_dbName = name;
    m_db = nullptr;
}

// Changing the text only marks it as changed. Parsing waits until parameters are asked for or the
// statement runs, so building a statement line by line costs one parse.
void Query::setSql(const QStringList& lines) {
    m_lines = lines;
    m_dirty = true;
}

void Query::setSql(const QString& text) { setSql(text.split('\n')); }

void Query::addLine(const QString& line) {
    m_lines << line;
    m_dirty = true;
}

void Query::clearSql() { setSql(QStringList()); }

void Query::insertLine(int index, const QString& line) {
    m_lines.insert(index, line);
    m_dirty = true;
}

void Query::removeLine(int index) {
    m_lines.removeAt(index);
    m_dirty = true;
}

void Query::setLine(int index, const QString& line) {
    m_lines[index] = line;
    m_dirty = true;
}

namespace {

// Texts already split on their markers, shared by every query of the process: the
// label worker builds the same statements for every box.
class ParseCache {
public:
    std::shared_ptr<const ParsedSql> get(const QString& text) {
        {
            QMutexLocker l(&m_mutex);
            auto it = m_map.constFind(text);
            if (it != m_map.constEnd())
                return *it;
        }
        // Parsing runs outside the lock so that one long text does not hold up other threads. Two
        // threads may parse the same text at once; both results are equal and the later one stays
        // in the map.
        auto parsed = std::make_shared<const ParsedSql>(parseSql(text));
        QMutexLocker l(&m_mutex);
        if (m_map.size() >= 4000)
            m_map.clear();  // texts built from changing values: start over
        m_map.insert(text, parsed);
        return parsed;
    }

private:
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<const ParsedSql>> m_map;
};

ParseCache& parseCache() {
    static ParseCache c;
    return c;
}

}  // namespace

// Re-reads the parameter names, once for all the text changes made since the last
// time; values of names that stay are kept.
void Query::reparse() {
    // The shared pointer has to live as long as the reference below, because another thread may
    // empty the cache meanwhile.
    const std::shared_ptr<const ParsedSql> parsed = parseCache().get(sqlText());
    const ParsedSql& p = *parsed;
    QVector<Param> params;
    params.reserve(p.names.size());
    for (const QString& name : std::as_const(p.names)) {
        Param prm;
        prm.m_name = name;
        // Names match without regard to case and take the spelling of the new text. A name that
        // has left the text loses its value, and a new one starts with neither type nor value.
        for (const Param& old : std::as_const(m_params)) {
            if (old.m_name.compare(name, Qt::CaseInsensitive) == 0) {
                prm = old;
                prm.m_name = name;
                break;
            }
        }
        params << prm;
    }
    m_params = std::move(params);
    m_order = p.names;
    m_compiled = p.text;
    m_dirty = false;
}

void Query::ensureParsed() const {
    if (m_dirty)
        const_cast<Query*>(this)->reparse();
}

QStringList Query::paramNames() const {
    ensureParsed();
    return m_order;
}

// The pointer leads into m_params, so it stops being valid when changed SQL text is parsed again.
// Fetch parameters after the last change to the text.
Param* Query::findParam(const QString& name) {
    ensureParsed();
    for (Param& p : m_params)
        if (p.m_name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name))
        return *p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

// Converts every parameter before anything is sent, so a bad value throws without reaching the
// server. With keepRows false the loaded rows and the cursor stay as they were and only the
// affected count changes.
void Query::run(bool keepRows) {
    ensureParsed();
    Database& db = database();
    if (m_compiled.trimmed().isEmpty())
        throw DbError(QStringLiteral("Comando SQL vazio."));

    const int n = int(m_params.size());
    // The pointers in values lead into these buffers, so texts must keep its size and stay alive
    // until execute() returns. A null pointer is how libpq is told NULL.
    std::vector<std::optional<QByteArray>> texts(n);
    std::vector<const char*> values(n, nullptr);
    std::vector<unsigned> types(n, 0);
    for (int i = 0; i < n; ++i) {
        texts[i] = m_params[i].wireText();
        values[i] = texts[i] ? texts[i]->constData() : nullptr;
        types[i] = m_params[i].wireType();
    }

    PGresult* r = nullptr;
    if (g_observer) {
        const auto start = std::chrono::steady_clock::now();
        r = db.execute(m_compiled, n, types.data(), values.data());
        g_observer(m_compiled, std::chrono::steady_clock::now() - start);
    } else {
        r = db.execute(m_compiled, n, types.data(), values.data());
    }
    auto st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        // Message and state are copied before PQclear(), which frees the memory they point to.
        QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        QString sqlState = state ? QString::fromLatin1(state) : QString();
        PQclear(r);
        throw DbError(msg, sqlState);
    }
    // libpq returns an empty string for commands that count no rows, and that converts to 0.
    m_rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
    if (keepRows) {
        m_columns.clear();
        m_index.clear();
        m_rows.clear();
        const int cols = PQnfields(r);
        const int rows = PQntuples(r);
        m_columns.reserve(cols);
        for (int c = 0; c < cols; ++c) {
            Column col{QString::fromUtf8(PQfname(r, c)), kindOf(PQftype(r, c)), PQftype(r, c)};
            m_index.insert(col.name.toUpper(), c);  // first of equal names wins below
            m_columns << col;
        }
        // Going backwards lets the leftmost column overwrite later ones: for columns id, name, id
        // the key ID ends up at 0. The others can still be reached by index.
        for (int c = cols - 1; c >= 0; --c)
            m_index.insert(m_columns[c].name.toUpper(), c);
        m_rows.resize(rows);
        for (int row = 0; row < rows; ++row) {
            Row& rw = m_rows[row];
            rw.cells.resize(cols);
            for (int c = 0; c < cols; ++c) {
                // NULL cells are left as constructed, which keeps them distinct from empty
                // strings.
                if (!PQgetisnull(r, row, c)) {
                    rw.cells[c].null = false;
                    rw.cells[c].text = QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c));
                }
            }
        }
        m_active = true;
        m_edit = EditState::Browse;
        // An empty result has no current row, shown by -1, and counts as both beginning and end.
        m_row = rows > 0 ? 0 : -1;
        m_eof = rows == 0;
        m_bof = true;
    }
    PQclear(r);
}

// Closing first drops the old rows and any unapplied edits, so a statement that fails leaves the
// query closed and not showing stale data. afterOpen runs even while controls are disabled; the
// two calls after it do not.
void Query::open() {
    close();
    run(true);
    if (afterOpen)
        afterOpen(*this);
    notify();
    scrolled();
}

void Query::execSql() { run(false); }

void Query::close() {
    bool was = m_active;
    m_active = false;
    m_columns.clear();
    m_index.clear();
    m_rows.clear();
    m_deleted.clear();
    m_row = -1;
    m_eof = m_bof = true;
    m_edit = EditState::Browse;
    // Handlers are called only if the query was open, and only after everything is emptied, so
    // they see a closed query.
    if (was) {
        notify();
        if (afterClose)
            afterClose(*this);
    }
}

void Query::notify() {
    if (m_disabled == 0 && onChange)
        onChange();
}

void Query::scrolled() {
    if (m_disabled == 0 && afterScroll)
        afterScroll(*this);
}

// Calls nest, and only the one that brings the count to zero sends a single change notice for all
// that happened meanwhile. Surplus calls are ignored.
void Query::enableControls() {
    if (m_disabled > 0 && --m_disabled == 0)
        notify();
}

void Query::first() {
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    m_bof = true;
    notify();
    scrolled();
}

// A move that stays on the row notifies nobody: a handler walking the rows would
// restore the position and clear eof, and "until eof" walks would never end.
void Query::next() {
    // The end is marked only by a step past the last row, and the row stays current. With three
    // rows the first two calls move to rows 1 and 2 and the third sets eof, so a loop that tests
    // eof() first visits each row once.
    if (m_row + 1 < m_rows.size()) {
        ++m_row;
        m_bof = false;
    } else {
        m_eof = true;
        return;
    }
    notify();
    scrolled();
}

void Query::prior() {
    if (m_row > 0) {
        --m_row;
        m_eof = false;
    } else {
        m_bof = true;
        return;
    }
    notify();
    scrolled();
}

void Query::last() {
    m_row = int(m_rows.size()) - 1;
    // Standing on the last row is not yet eof; that takes one more next().
    m_eof = m_rows.isEmpty();
    m_bof = m_rows.isEmpty();
    notify();
    scrolled();
}

bool Query::eof() const { return m_eof || m_rows.isEmpty(); }
bool Query::isEmpty() const { return m_rows.isEmpty(); }
int Query::recordCount() const { return int(m_rows.size()); }

void Query::moveTo(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_row = row;
    m_eof = m_bof = false;
    notify();
    scrolled();
}

// Searches the loaded rows from the top and moves to the first match. When none matches, the
// position is kept and false is returned. A key field that does not exist throws, and a key
// without a matching value is treated as a search for NULL.
bool Query::locate(const QStringList& keyFields, const QVariantList& values, bool caseInsensitive) {
    QVector<int> cols;
    for (const QString& f : keyFields)
        cols << fieldIndex(f);
    if (cols.contains(-1))
        throw DbError(QStringLiteral("Campo não encontrado: %1").arg(keyFields.join(QStringLiteral(";"))));
    for (int row = 0; row < m_rows.size(); ++row) {
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k) {
            const Cell& cell = m_rows[row].cells[cols[k]];
            const QVariant& want = k < values.size() ? values[k] : QVariant();
            if (want.isNull() || !want.isValid()) {
                all = cell.null;
                continue;
            }
            if (cell.null) {
                all = false;
                continue;
            }
            // The wanted value is put into cell form first, then compared by meaning where the
            // column allows it: 10 finds "10.00", and "05/03/2024" finds a stored 2024-03-05
            // 00:00:00. Only text columns heed caseInsensitive.
            Cell wantCell = cellFromVariant(want, m_columns[cols[k]].kind);
            if (m_columns[cols[k]].kind == FieldKind::Number) {
                bool ok1 = false, ok2 = false;
                double a = parseNumber(cell.text, &ok1), b = parseNumber(wantCell.text, &ok2);
                all = ok1 && ok2 && a == b;
            } else if (m_columns[cols[k]].kind == FieldKind::Date) {
                auto a = parseDateTime(cell.text), b = parseDateTime(wantCell.text);
                all = a && b && *a == *b;
            } else {
                all = cell.text.compare(wantCell.text, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
            }
        }
        if (all) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

QStringList Query::fieldNames() const {
    QStringList out;
    for (const Column& c : m_columns)
        out << c.name;
    return out;
}

int Query::fieldIndex(const QString& name) const { return m_index.value(name.toUpper(), -1); }

Field Query::fieldByName(const QString& name) const {
    int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return Field(this, i);
}

// ---------------------------------------------------------------- local edits

Query::Cell Query::cellFromVariant(const QVariant& v, FieldKind kind) {
    Cell c;
    if (v.isNull() || !v.isValid())
        return c;
    c.null = false;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        c.text = numberText(v.toDouble());
        break;
    case QMetaType::QDate:
        c.text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QDateTime:
        c.text = dateText(v.toDateTime());
        break;
    case QMetaType::Bool:
        // Other columns get "t" or "f", the form that asString() tests for in boolean columns.
        c.text = kind == FieldKind::Number ? (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                           : (v.toBool() ? QStringLiteral("t") : QStringLiteral("f"));
        break;
    default:
        c.text = v.toString();
        if (kind == FieldKind::Date) {
            // Typed dates are brought to one form, so "05/03/2024" is stored as "2024-03-05
            // 00:00:00". Text that cannot be read as a date is kept as typed.
            if (auto dt = parseDateTime(c.text))
                c.text = dateText(*dt);
        }
        break;
    }
    return c;
}

void Query::append() {
    if (!m_active)
        throw DbError(QStringLiteral("A consulta não está aberta."));
    // A row still being edited is posted first, so a refusal from beforePost also stops the
    // append. The new row lives in the edit buffer and joins m_rows only when it is posted.
    post();
    m_edit = EditState::Insert;
    m_editBuffer = Row();
    m_editBuffer.cells.resize(m_columns.size());
    m_editBuffer.state = RowState::Inserted;
    notify();
    if (afterInsert)
        afterInsert(*this);
    scrolled();
}

void Query::insert() {
    append();
    // Set after append(), because posting an earlier edit inside it resets the position to -1.
    // With row 2 current the new row will take index 2 and push that one to 3; in an empty result
    // it goes to 0.
    m_insertAt = qMax(m_row, 0);
}

void Query::edit() {
    if (!m_active || m_row < 0)
        throw DbError(QStringLiteral("Não há registro para alterar."));
    if (m_edit != EditState::Browse)
        return;
    m_edit = EditState::Edit;
    // Works on a copy, so the stored row is untouched until post().
    m_editBuffer = m_rows[m_row];
}

void Query::post() {
    if (m_edit == EditState::Browse)
        return;
    // A refusal throws from here and leaves the row being edited as it is.
    if (beforePost)
        beforePost(*this);
    if (m_edit == EditState::Insert) {
        if (m_insertAt >= 0 && m_insertAt <= m_rows.size()) {
            m_rows.insert(m_insertAt, m_editBuffer);
            m_row = m_insertAt;
        } else {
            m_rows.append(m_editBuffer);
            m_row = int(m_rows.size()) - 1;
        }
        m_insertAt = -1;
        m_eof = m_bof = false;
    } else if (m_edit == EditState::Edit) {
        Row& row = m_rows[m_row];
        // The original is saved only at the first change. Going from A to B to C keeps A, the
        // value the database still has and OLD_ parameters must match. Inserted rows stay Inserted
        // however often they are edited.
        if (row.state == RowState::Unchanged) {
            row.original = row.cells;
            row.state = RowState::Modified;
        }
        row.cells = m_editBuffer.cells;
    } else {
        return;
    }
    // The edit state ends before the handlers run, so they read the stored row and not the buffer.
    m_edit = EditState::Browse;
    m_editBuffer = Row();
    notify();
    if (afterPost)
        afterPost(*this);
}

void Query::cancel() {
    m_insertAt = -1;
    m_edit = EditState::Browse;
    m_editBuffer = Row();
    notify();
}

void Query::deleteRecord() {
    // A row not yet posted is only given up; an edit is dropped with the row.
    if (m_edit == EditState::Insert) {
        cancel();
        return;
    }
    if (m_edit != EditState::Browse)
        cancel();
    if (m_row < 0 || m_row >= m_rows.size())
        throw DbError(QStringLiteral("Não há registro para excluir."));
    Row row = m_rows.takeAt(m_row);
    // A row the database never had simply disappears. Others move to m_deleted with their original
    // cells, which are copied here if no earlier post() saved them.
    if (row.state != RowState::Inserted) {
        if (row.state == RowState::Unchanged)
            row.original = row.cells;
        row.state = RowState::Deleted;
        m_deleted.append(row);
    }
    // The following row takes the place of the deleted one. When the last of three rows goes, the
    // index steps back from 2 to 1, and deleting the only row leaves -1.
    if (m_row >= m_rows.size())
        m_row = int(m_rows.size()) - 1;
    m_eof = m_rows.isEmpty();
    notify();
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

// An edit not yet posted counts as pending too, since applyUpdates() would post it.
bool Query::updatesPending() const {
    if (!m_deleted.isEmpty())
        return true;
    for (const Row& r : m_rows)
        if (r.state != RowState::Unchanged)
            return true;
    return m_edit != EditState::Browse;
}

// Fills parameters from the columns of the same name. In "set id = :id where id = :OLD_id", a row
// changed from 7 to 8 sends 8 and 7. A parameter that matches no column goes out as an untyped
// NULL, and an empty statement skips the row.
void Query::runUpdate(const QStringList& lines, const Row& row) {
    if (lines.join(QString()).trimmed().isEmpty())
        return;
    Query q(database());
    q.setSql(lines);
    q.ensureParsed();
    for (Param& p : q.m_params) {
        QString name = p.m_name;
        bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        QString field = old ? name.mid(4) : name;
        int col = fieldIndex(field);
        if (col < 0)
            continue;
        // An inserted row has no original cells, so its OLD_ parameters take the current ones.
        const QVector<Cell>& cells = (old && !row.original.isEmpty()) ? row.original : row.cells;
        const Cell& cell = cells[col];
        switch (m_columns[col].kind) {
        case FieldKind::Number: p.m_type = ParamType::Real; break;
        case FieldKind::Date: p.m_type = ParamType::DateTime; break;
        default: p.m_type = ParamType::Text; break;
        }
        // The cell's text is stored under the type set above, and wireText() does the conversion
        // when the statement runs.
        p.m_value = cell.null ? QVariant() : QVariant(cell.text);
    }
    q.execSql();
}

void Query::applyUpdates() {
    // Comes first so that a row still being edited is included. If beforePost refuses, the
    // exception leaves before a transaction is begun.
    post();
    Database& db = database();
    auto lock = db.lock();
    // One transaction: either every pending edit reaches the database or none does.
    auto simple = [&db](const QByteArray& sql) {
        PGresult* r = db.execute(sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok)
            throw DbError(msg);
    };
    simple("BEGIN");
    try {
        // Deletions go first, so a new row may reuse the key of a deleted one without a clash.
        for (const Row& r : std::as_const(m_deleted))
            runUpdate(deleteSql, r);
        for (const Row& r : std::as_const(m_rows)) {
            if (r.state == RowState::Modified)
                runUpdate(modifySql, r);
            else if (r.state == RowState::Inserted)
                runUpdate(insertSql, r);
        }
        simple("COMMIT");
    } catch (...) {
        // The edits stay pending: nothing of them is taken as written.
        try {
            // A failure of the rollback is swallowed so that the caller gets the error that caused
            // it, rethrown below.
            PQclear(db.execute("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    commitUpdates();
}

// Only memory is touched: the current cells become the new baseline and the list of deletions is
// forgotten. Rows are not read again, so values filled in by the server appear only after another
// open().
void Query::commitUpdates() {
    m_deleted.clear();
    for (Row& r : m_rows) {
        r.state = RowState::Unchanged;
        r.original.clear();
    }
}

// Goes back to the rows as last loaded or applied, and drops an edit in progress. Inserted rows
// vanish and modified ones get their original cells.
void Query::cancelUpdates() {
    m_edit = EditState::Browse;
    QVector<Row> kept;
    for (Row& r : m_rows) {
        if (r.state == RowState::Inserted)
            continue;
        if (r.state == RowState::Modified) {
            r.cells = r.original;
            r.original.clear();
            r.state = RowState::Unchanged;
        }
        kept << r;
    }
    // Deleted rows return at the end and not in their old places: deleting A from A, B, C and
    // cancelling gives B, C, A.
    for (Row& r : m_deleted) {
        r.cells = r.original;
        r.original.clear();
        r.state = RowState::Unchanged;
        kept << r;
    }
    m_deleted.clear();
    m_rows = kept;
    // The index is kept where possible and held within the rows, so the current record may be a
    // different one afterwards.
    m_row = m_rows.isEmpty() ? -1 : qMin(qMax(m_row, 0), int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    notify();
}

// The current row as seen by readers: the edit buffer while editing.
static const QString* cellText(const Query* q, int col, bool* null) {
    return q->cellAt(col, null);
}

// Sets the null flag on every path. The pointer leads into the row or the edit buffer, so it must
// be used before the next move of rows, post or close. A missing row or column reads as NULL and
// does not throw.
const QString* Query::cellAt(int col, bool* null) const {
    const Row* row = nullptr;
    if (m_edit != EditState::Browse)
        row = &m_editBuffer;
    else if (m_row >= 0 && m_row < m_rows.size())
        row = &m_rows[m_row];
    if (!row || col < 0 || col >= row->cells.size()) {
        *null = true;
        return nullptr;
    }
    const Cell& c = row->cells[col];
    *null = c.null;
    return &c.text;
}

}  // namespace db
