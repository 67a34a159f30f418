/*
 * Shows a query's rows in a read-only grid from a copy taken at reload. The columns asked for are
 * stored apart from those in use, so a new choice takes effect only at the next reload. Fields,
 * titles, alignment flags and the cells of each row share one column index. Cells keep their raw
 * values, and the text is made only when it is painted or asked for.
 */
#include "ui/common/QueryTableModel.h"

#include "db/Query.h"

#include <QDateTime>

QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryTableModel::setColumns(const QStringList& fields, const QStringList& titles) {
    m_wanted = fields;
    m_wantedTitles = titles;
}

// Drops the rows but keeps the columns, so the headers stay.
void QueryTableModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void QueryTableModel::reload(db::Query& query) {
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    m_titles.clear();
    m_numeric.clear();
    if (query.active()) {
        QVector<int> cols;
        if (m_wanted.isEmpty()) {
            m_fields = query.fieldNames();
            m_titles = m_fields;
            for (int i = 0; i < m_fields.size(); ++i)
                cols << i;
        } else {
            for (int i = 0; i < m_wanted.size(); ++i) {
                m_fields << m_wanted[i];
                // Titles may be fewer than fields: LOTE and PESO with the single title Lote give
                // the headers Lote and PESO.
                m_titles << m_wantedTitles.value(i, m_wanted[i]);
                cols << query.fieldIndex(m_wanted[i]);
            }
        }
        // A column with a negative field index stays in place, blank, so that the ones after it
        // keep their positions.
        for (int c : cols)
            m_numeric << (c >= 0 && query.field(c).kind() == db::FieldKind::Number);
        const int keep = query.recNo();
        query.disableControls();
        m_rows.reserve(query.recordCount());
        for (int r = 0; r < query.recordCount(); ++r) {
            query.moveTo(r);
            QVector<QVariant> row;
            row.reserve(cols.size());
            for (int c : cols)
                row << (c >= 0 ? query.field(c).value() : QVariant());
            m_rows << row;
        }
        // A negative position means there was no current row to go back to.
        if (keep >= 0)
            query.moveTo(keep);
        query.enableControls();
    }
    endResetModel();
}

// Searches the columns of the last reload, ignoring case; -1 when none matches.
int QueryTableModel::columnOf(const QString& field) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryTableModel::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

QString QueryTableModel::displayText(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken as a date without a time: 05/03/2024 00:00:00 shows as 05/03/2024,
        // while 08:30:00 keeps its time.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. From 1e15 up the
    // text turns to exponent form.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString QueryTableModel::text(int row, int column) const { return displayText(value(row, column)); }

int QueryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int QueryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && m_numeric.value(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    return section + 1;
}
