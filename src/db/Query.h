#pragma once

#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace db {

enum class ParamType { Unknown, Text, Real, Integer, Date, DateTime, Variant };
enum class FieldKind { Number, Date, Text };

// One named parameter of a statement: a declared type and a value (null by default).
class Param {
public:
    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    Param& setType(ParamType t) { m_type = t; return *this; }
    Param& setAsString(const QString& v);
    Param& setAsFloat(double v);
    Param& setAsInteger(qint64 v);
    Param& setAsDate(const QDate& v);
    Param& setAsDateTime(const QDateTime& v);
    // Keeps the declared type when there is one; a variant parameter takes the
    // value's own type.
    Param& setValue(const QVariant& v);
    Param& clear();

    // Text sent to the server, empty optional for null.
    std::optional<QByteArray> wireText() const;
    unsigned wireType() const;  // libpq type oid, 0 lets the server infer

private:
    friend class Query;
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

class Query;

// Read access to one column of the current row.
class Field {
public:
    Field(const Query* q, int column) : m_q(q), m_col(column) {}
    QString name() const;
    FieldKind kind() const;
    unsigned typeOid() const;  // the server's type of the column (libpq oid)
    bool isNull() const;
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    QDate asDate() const { return asDateTime().date(); }
    QVariant value() const;  // null QVariant for null; double, QDateTime or QString
    void setValue(const QVariant& v);  // cached edits only, in edit/insert state
    void setAsString(const QString& v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }

private:
    const Query* m_q;
    int m_col;
};

// A statement with named parameters and, once opened, a result held in memory.
//
// The text is kept as lines. ":name" marks a parameter, "::" a literal colon;
// markers inside string literals, quoted identifiers and comments are not parameters.
// Parameters keep their values across text changes while their names stay.
class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    explicit Query(Database& db);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Database& database() const;
    void setDatabaseName(const QString& name);
    QString databaseName() const { return m_dbName; }

    // --- statement text
    QStringList sql() const { return m_lines; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);  // split on line breaks
    void addLine(const QString& line);
    void clearSql();
    void insertLine(int index, const QString& line);
    void removeLine(int index);
    void setLine(int index, const QString& line);
    QString sqlText() const { return m_lines.join('\n'); }

    // Names of the parameters the text holds, in order of first appearance.
    QStringList paramNames() const;
    Param& paramByName(const QString& name);  // throws DbError when the text has no such name
    Param* findParam(const QString& name);
    int paramCount() const { ensureParsed(); return int(m_params.size()); }

    // --- running
    void open();      // runs the statement and keeps its rows
    void execSql();   // runs the statement, keeps no rows
    void close();
    bool active() const { return m_active; }
    int rowsAffected() const { return m_rowsAffected; }

    // --- navigation
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const { return m_row; }  // 0-based, -1 when empty
    void moveTo(int row);
    // Moves to the first row whose key columns equal the values (text comparison of
    // numbers and dates in their canonical form, optionally case-insensitive).
    bool locate(const QStringList& keyFields, const QVariantList& values, bool caseInsensitive = false);
    bool locate(const QString& keyField, const QVariant& value, bool caseInsensitive = false) {
        return locate(QStringList{keyField}, QVariantList{value}, caseInsensitive);
    }
    // --- fields
    int fieldCount() const { return int(m_columns.size()); }
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const;  // -1 when absent, case-insensitive
    Field fieldByName(const QString& name) const;  // throws DbError when absent
    Field field(int column) const { return Field(this, column); }
    FieldKind fieldKind(const QString& name) const { return fieldByName(name).kind(); }

    // --- local edits (never sent to the database until applyUpdates)
    enum class EditState { Browse, Edit, Insert };
    EditState state() const { return m_edit; }
    void setCachedUpdates(bool on) { m_cached = on; }
    bool cachedUpdates() const { return m_cached; }
    void append();
    void insert();  // as append, but the new row goes before the current one
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool updatesPending() const;
    // Statements that apply the cached edits; ":NAME" is the new value of a column,
    // ":OLD_NAME" its value when the result was read.
    QStringList insertSql, modifySql, deleteSql;
    // Runs the statements for every pending row (deletions first, then rows in
    // order) in one transaction, then forgets the pending marks.
    void applyUpdates();
    void commitUpdates();   // forgets the pending marks
    void cancelUpdates();   // undoes every local edit

    // Suspends notification of attached views while rows are walked.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }
    // Called after open, close, scroll and edits while controls are enabled.
    std::function<void()> onChange;
    std::function<void(Query&)> afterOpen;
    // Dataset events of the screens. beforePost may stop the post by throwing (the
    // silent stop): the row then stays in edit or insert state and the exception
    // reaches the caller of post(). afterScroll follows every change of the current
    // row (open, moves, append, delete) made while controls are enabled, so walking
    // the rows between disableControls and enableControls does not fire it.
    std::function<void(Query&)> beforePost;
    std::function<void(Query&)> afterPost;
    std::function<void(Query&)> afterDelete;
    std::function<void(Query&)> afterInsert;
    std::function<void(Query&)> afterScroll;
    std::function<void(Query&)> afterClose;

    // Raw text of a column of the current row (the edit buffer while editing);
    // null pointer and *null = true when there is no value.
    const QString* cellAt(int column, bool* null) const;

private:
    friend class Field;
    enum class RowState { Unchanged, Inserted, Modified, Deleted };
    struct Cell {
        QString text;
        bool null = true;
    };
    struct Row {
        QVector<Cell> cells;
        QVector<Cell> original;
        RowState state = RowState::Unchanged;
    };
    struct Column {
        QString name;
        FieldKind kind;
        unsigned oid;
    };

    void reparse();
    void ensureParsed() const;
    void notify();
    void scrolled();
    void run(bool keepRows);
    void runUpdate(const QStringList& lines, const Row& row);
    static Cell cellFromVariant(const QVariant& v, FieldKind kind);

    QString m_dbName;
    Database* m_db = nullptr;
    QStringList m_lines;
    bool m_dirty = true;
    // parsed form: text with $n placeholders and the parameter name of each $n
    QByteArray m_compiled;
    QStringList m_order;  // distinct names, in order
    QVector<Param> m_params;

    bool m_active = false;
    QVector<Column> m_columns;
    QHash<QString, int> m_index;  // upper-case name -> column
    QVector<Row> m_rows;
    QVector<Row> m_deleted;  // rows deleted locally, kept for applyUpdates
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;

    bool m_cached = false;
    EditState m_edit = EditState::Browse;
    Row m_editBuffer;
    int m_insertAt = -1;  // row an insert() posts before; -1: at the end
    int m_disabled = 0;
};

// Called after every statement a Query runs, with its text as sent and the time the
// server took to answer (for benchmarks that break a cycle down by statement). Set it
// before statements run; none by default.
using StatementObserver = std::function<void(const QByteArray& sql, std::chrono::nanoseconds elapsed)>;
void setStatementObserver(StatementObserver observer);

// Splits a statement on parameter markers. Exposed for tests and for the lookup
// dialog, which needs to know the names a text holds.
struct ParsedSql {
    QByteArray text;        // with $1, $2 ... in place of the markers
    QStringList names;      // name of each $n, 1-based position = index + 1
};
ParsedSql parseSql(const QString& sql);

}  // namespace db
