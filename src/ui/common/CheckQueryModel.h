#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db { class Query; }

// Grid model over an open query with local edits whose first column is a check box
// bound to a number field (1 ticked, 0 not). A tick is posted to the query row at once;
// the other columns are read-only. The rows are read once (reload) so the view can
// paint any row without moving the query's cursor.
class CheckQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // checkField: the number field of the check box; fields/titles: the other columns.
    CheckQueryModel(db::Query& query, QString checkField, QStringList fields, QStringList titles,
                    QObject* parent = nullptr);

    // Reads the query's rows again (after an open or edits made on the query).
    void reload();
    bool checked(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    db::Query& m_query;
    QString m_checkField;
    QStringList m_fields, m_titles;
    QVector<bool> m_checks;
    QVector<QStringList> m_texts;
    QVector<bool> m_numeric;
};
