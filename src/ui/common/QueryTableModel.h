#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db { class Query; }

// Read-only grid model over an open query. It reads the rows once (reload) so that
// the view can paint any row without moving the query's cursor.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(QObject* parent = nullptr);

    // Columns shown, by field name, with their titles; empty list shows every field
    // under its own name.
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    // Reads the query's rows again (after every open); a closed query gives no rows.
    void reload(db::Query& query);
    void clear();

    QString fieldName(int column) const { return m_fields.value(column); }
    int columnOf(const QString& field) const;  // case-insensitive, -1 when absent
    QVariant value(int row, int column) const;  // raw value (null QVariant for null)
    QVariant value(int row, const QString& field) const { return value(row, columnOf(field)); }
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Display text of a database value: dates as dd/mm/yyyy (with the time when it
    // has one), numbers with "." as decimal separator.
    static QString displayText(const QVariant& v);

private:
    QStringList m_wanted, m_wantedTitles;
    QStringList m_fields, m_titles;
    QVector<bool> m_numeric;
    QVector<QVector<QVariant>> m_rows;
};
