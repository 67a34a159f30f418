/*
 * Serves a check-box grid from copies of a query's rows. A reload walks the query once and fills
 * lists indexed by row, and painting reads only those lists. A tick goes the other way, first to
 * the query record and then to the copy. Model row n stands for query record n, so rows added,
 * removed or reordered in the query need a reload before the next tick.
 */
#include "ui/common/CheckQueryModel.h"

#include "db/Query.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"

CheckQueryModel::CheckQueryModel(db::Query& query, QString checkField, QStringList fields, QStringList titles,
                                 QObject* parent)
    : QAbstractTableModel(parent),
      m_query(query),
      m_checkField(std::move(checkField)),
      m_fields(std::move(fields)),
      m_titles(std::move(titles)) {}

void CheckQueryModel::reload() {
    beginResetModel();
    m_checks.clear();
    m_texts.clear();
    m_numeric.clear();
    // A closed or empty query leaves a grid with headers and no rows.
    if (m_query.active() && !m_query.isEmpty()) {
        // The walk moves the query's own cursor, so its place is kept here and restored before the
        // controls are enabled again.
        const int atual = m_query.recNo();
        m_query.disableControls();
        for (const QString& f : m_fields)
            m_numeric << (m_query.fieldKind(f) == db::FieldKind::Number);
        for (m_query.first(); !m_query.eof(); m_query.next()) {
            m_checks << (m_query.fieldByName(m_checkField).asInteger() == 1);
            QStringList linha;
            for (const QString& f : m_fields)
                linha << QueryTableModel::displayText(m_query.fieldByName(f).value()).trimmed();
            m_texts << linha;
        }
        m_query.moveTo(atual);
        m_query.enableControls();
    }
    endResetModel();
}

// A row outside the last reload counts as not ticked.
bool CheckQueryModel::checked(int row) const { return m_checks.value(row); }

int CheckQueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_texts.size()); }

int CheckQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size()) + 1;
}

QVariant CheckQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(m_checks[index.row()] ? Qt::Checked : Qt::Unchecked) : QVariant();
    // Column 0 is the check box, so grid column 1 shows the first of the fields.
    const int c = index.column() - 1;
    if (role == Qt::DisplayRole)
        return m_texts[index.row()].value(c);
    if (role == Qt::TextAlignmentRole && m_numeric.value(c))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool CheckQueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= m_checks.size())
        return false;
    // Qt::Checked is 2; a partial tick (1) writes 0 like an empty box.
    const bool marcar = value.toInt() == Qt::Checked;
    // Posted at once to the query's row: the screen's walks over the rows see it.
    const bool ok = ui::guarded(this, [&] {
        m_query.moveTo(index.row());
        m_query.edit();
        m_query.fieldByName(m_checkField).setValue(marcar ? 1 : 0);
        m_query.post();
    });
    // After an error the copy is left as it was, so the box goes on showing the old state.
    if (!ok)
        return false;
    m_checks[index.row()] = marcar;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CheckQueryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the view's delegate ignores clicks on the box and setData is not called.
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CheckQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QString() : m_titles.value(section - 1);
}
