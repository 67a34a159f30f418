/*
 * Runs a lookup over a statement given by the caller, wrapped as a sub-select whose text carries
 * two marker lines, one for the filter and one for the order. Open builds that text, runs it and
 * shows the dialog modally. A search rewrites the lines between the markers and a title click
 * rewrites those from the second marker on, so each leaves the other's choice in place; both then
 * go through reopen, which runs the query and refills the grid. A search needs both markers, in
 * that order, and a sort needs the second.
 */
#include "ui/common/TF_PesquisaGlobal5.h"

#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/KeyPreview.h"
#include "ui/common/QueryTableModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

// Positions matter: condicao treats indexes 0 to 2 as LIKE searches and puts the text of the
// others into the SQL as it stands, so index 5 gives <=.
const QStringList TF_PesquisaGlobal5::Operadores = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

namespace {

// Quotes a column name as an SQL identifier, doubling inner quotes: a"b becomes "a""b". PostgreSQL
// matches a quoted name by exact case, so the name must be spelled as the statement returns it.
QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool isRowId(const QString& name) { return name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0; }

// The value of a LIKE pattern stands for itself: its wildcards are escaped.
QString likeLiteral(const QString& v) {
    // The backslash is escaped too, since condicao names it as the ESCAPE character: 50%_a becomes
    // 50\%\_a and matches just that text.
    QString out;
    for (QChar c : v) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Tied to a scope, so the cursor is restored even when opening the query throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    // The first live instance takes the shared pointer; a later one leaves it alone, and the
    // destructor clears it only for its owner.
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = this;

    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma o registro"),
                         QStyle::SP_DialogOkButton);
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStringLiteral("Cancela a pesquisa"),
                              QStyle::SP_DialogCancelButton);
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"), QStyle::SP_FileDialogContentsView);

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    pnlPesquisa = new QFrame(ClientArea);
    pnlPesquisa->setObjectName(QStringLiteral("pnlPesquisa"));
    auto* grid = new QGridLayout(pnlPesquisa);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    ComboBox1 = new QComboBox(pnlPesquisa);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(180);
    ComboBox2 = new QComboBox(pnlPesquisa);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(Operadores);
    Word_Search = new QLineEdit(pnlPesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(260);
    Word_Search->setClearButtonEnabled(true);
    auto* lCampo = new QLabel(QStringLiteral("&Campo"), pnlPesquisa);
    lCampo->setBuddy(ComboBox1);
    auto* lOper = new QLabel(QStringLiteral("O&perador"), pnlPesquisa);
    lOper->setBuddy(ComboBox2);
    auto* lValor = new QLabel(QStringLiteral("&Valor"), pnlPesquisa);
    lValor->setBuddy(Word_Search);
    grid->addWidget(lCampo, 0, 0);
    grid->addWidget(lOper, 0, 1);
    grid->addWidget(lValor, 0, 2);
    grid->addWidget(ComboBox1, 1, 0);
    grid->addWidget(ComboBox2, 1, 1);
    grid->addWidget(Word_Search, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* caseBox = new QGroupBox(pnlPesquisa);
    caseBox->setObjectName(QStringLiteral("RadioGroupCaixa"));
    auto* caseLayout = new QHBoxLayout(caseBox);
    caseLayout->setContentsMargins(8, 2, 8, 2);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), caseBox);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), caseBox);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), caseBox);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setChecked(true);
    caseLayout->addWidget(RadioMaiuscula);
    caseLayout->addWidget(RadioMinuscula);
    caseLayout->addWidget(RadioIdentico);
    grid->addWidget(caseBox, 1, 3);
    layout->addWidget(pnlPesquisa);

    DBGrid1 = new QTableView(ClientArea);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->setToolTip(QStringLiteral("Clique no título para ordenar"));
    Model = new QueryTableModel(this);
    DBGrid1->setModel(Model);
    layout->addWidget(DBGrid1, 1);

    Localizar1 = new QAction(QStringLiteral("&Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    // No shortcut here: Enter reaches B_OKClick through keyPreview, which must first tell the
    // search box from the rest.
    OK1 = new QAction(QStringLiteral("OK"), this);
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    addActions({Localizar1, OK1, Cancela1});

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this] {
        if (m_estilo == pgWordSearch)
            B_LocalizaClick();
    });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    ui::connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { B_OKClick(); });
    ui::connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                       [this](int column) { DBGrid1TitleClick(column); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
    B_Localiza->setEnabled(false);

    new ui::KeyPreview(this, [this](QKeyEvent* k) { return keyPreview(k); });
    resize(820, 520);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

// Finds the first line equal to the given one once trimmed, or -1. Positions shift as searches add
// lines, so they are looked up afresh and not stored.
int TF_PesquisaGlobal5::indexOfLine(const QString& line) const {
    const QStringList lines = Query.sql();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == line)
            return i;
    return -1;
}

// Falls back to the first row when the grid has no current one, so OK still yields a result; -1
// means there are no rows.
int TF_PesquisaGlobal5::currentRow() const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : (Model->rowCount() > 0 ? 0 : -1);
}

bool TF_PesquisaGlobal5::Open(const QString& sql, int colunaResultado, int campoInicial, int operadorInicial,
                              pgStyle estilo, const QString& campoOrdem, QVariant& resultado,
                              const QVariantMap& parametros) {
    // Cleared first, so a cancelled or empty lookup leaves null whatever the caller passed in.
    resultado = QVariant();
    m_estilo = estilo;
    m_colunaResultado = colunaResultado;

    Query.close();
    // With a one-line statement the text has the opening at 0, the statement at 1, the alias at 2,
    // the WHERE marker at 3 and the ORDER BY marker at 4. Wrapping lets a filter be added without
    // parsing the caller's SQL, and the filter can use the column names the statement returns.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql,
                      // PostgreSQL wants a name for a sub-select.
                      QStringLiteral(") PESQUISA"), QLatin1String(kWhereMarker), QLatin1String(kOrderMarker)};
    if (!campoOrdem.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoted(campoOrdem.trimmed());
    Query.setSql(lines);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        Query.paramByName(it.key()).setValue(it.value());
    reopen();

    const bool word = estilo == pgWordSearch;
    pnlPesquisa->setVisible(word);
    setToolButtonVisible(B_Localiza, word);
    Localizar1->setEnabled(word);
    if (word) {
        ComboBox1->clear();
        for (const QString& f : Query.fieldNames())
            if (!isRowId(f))
                ComboBox1->addItem(f);
        // From 1-based to 0-based, kept within the list: with 4 columns, 2 selects index 1, 0
        // selects index 0 and 9 selects index 3. This count skips ROWID, whereas the result column
        // is counted over the whole model.
        ComboBox1->setCurrentIndex(qBound(0, campoInicial - 1, ComboBox1->count() - 1));
        ComboBox2->setCurrentIndex(qBound(0, operadorInicial - 1, ComboBox2->count() - 1));
        // The text of the previous lookup is still in the box, and unchanged text emits no signal.
        B_Localiza->setEnabled(!Word_Search->text().isEmpty());
    }

    const int r = ui::execModal(this);
    bool chosen = false;
    if (r == QDialog::Accepted) {
        const int row = currentRow();
        // Accepting an empty grid, or a result column out of range, returns false just as a cancel
        // does.
        if (row >= 0 && colunaResultado >= 1 && colunaResultado <= Model->columnCount()) {
            resultado = Model->value(row, colunaResultado - 1);
            chosen = true;
        }
    }
    // Done after the value has been taken, because the rows it comes from are dropped here.
    Query.close();
    Model->clear();
    return chosen;
}

void TF_PesquisaGlobal5::reopen() {
    {
        WaitCursor wait;
        Query.close();
        Query.open();
    }
    Model->reload(Query);
    for (int c = 0; c < Model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, isRowId(Model->fieldName(c)));
    DBGrid1->resizeColumnsToContents();
    if (Model->rowCount() > 0)
        DBGrid1->setCurrentIndex(Model->index(0, 0));
}

// Builds the WHERE line from the choices on screen and hands back its value through valor, which
// may be null. The operator's text travels as a parameter; only the quoted column name and the
// operator are joined to the SQL. For Contendo with capitals, abc in the box gives the value
// %ABC%.
QString TF_PesquisaGlobal5::condicao(QString* valor) const {
    const QString name = ComboBox1->currentText();
    const int op = ComboBox2->currentIndex();
    QString v = Word_Search->text().trimmed();
    db::FieldKind kind = db::FieldKind::Text;
    if (Query.active() && Query.fieldIndex(name) >= 0)
        kind = Query.fieldKind(name);
    const QString col = quoted(name);
    const bool upper = RadioMaiuscula->isChecked();
    const bool lower = RadioMinuscula->isChecked();
    auto withCase = [&](const QString& expr) {
        if (upper)
            return QStringLiteral("Upper(") + expr + QLatin1Char(')');
        if (lower)
            return QStringLiteral("Lower(") + expr + QLatin1Char(')');
        return expr;
    };
    // The value takes the same case as the column expression; otherwise Upper(...) would be
    // compared with small letters and find nothing.
    if (upper)
        v = v.toUpper();
    else if (lower)
        v = v.toLower();
    const QString param = QLatin1Char(':') + QLatin1String(kValueParam);

    QString line;
    if (op >= 0 && op <= 2) {
        // Iniciado, Finalizado, Contendo: a text comparison whatever the column holds.
        QString expr = col;
        if (kind == db::FieldKind::Number)
            expr = QStringLiteral("CAST(%1 AS varchar)").arg(col);
        else if (kind == db::FieldKind::Date)
            expr = QStringLiteral("to_char(%1, 'dd/mm/yyyy hh24:mi:ss')").arg(col);
        // Escaped before the outer wildcards are added, so that these keep their meaning: under
        // Iniciado, 5% becomes 5\%%, a literal percent sign followed by anything.
        const QString lit = likeLiteral(v);
        v = op == 0 ? lit + QLatin1Char('%') : op == 1 ? QLatin1Char('%') + lit : QLatin1Char('%') + lit + QLatin1Char('%');
        line = QStringLiteral("WHERE ") + withCase(expr) + QStringLiteral(" LIKE ") + param + QStringLiteral(" ESCAPE '\\'");
    } else {
        // With no operator selected the index is -1, which lands here and is taken as =.
        const QString rel = Operadores.value(op, QStringLiteral("="));
        // The column stays bare and the value is cast, so 9 and 10 compare as numbers; as text, 10
        // would come before 9.
        if (kind == db::FieldKind::Number)
            line = QStringLiteral("WHERE %1 %2 CAST(%3 AS numeric)").arg(col, rel, param);
        else if (kind == db::FieldKind::Date)
            line = QStringLiteral("WHERE %1 %2 to_date(%3, 'dd/mm/yyyy')").arg(col, rel, param);
        else
            line = QStringLiteral("WHERE ") + withCase(col) + QLatin1Char(' ') + rel + QLatin1Char(' ') + param;
    }
    if (valor)
        *valor = v;
    return line;
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    if (Word_Search->text().isEmpty() || (!Query.active() && Query.sql().isEmpty()))
        return;
    QString valor;
    const QString line = condicao(&valor);
    int w = indexOfLine(QLatin1String(kWhereMarker));
    int o = indexOfLine(QLatin1String(kOrderMarker));
    if (w < 0 || o < w)
        return;
    for (int i = o - 1; i >= w; --i)
        Query.removeLine(i);
    Query.insertLine(w, QLatin1String(kWhereMarker));
    Query.insertLine(w + 1, line);
    Query.paramByName(QLatin1String(kValueParam)).setAsString(valor);
    reopen();
    if (Model->rowCount() == 1) {
        B_OKClick();  // one row: taken at once
        return;
    }
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    const QString field = Model->fieldName(column);
    if (field.isEmpty())
        return;
    const int o = indexOfLine(QLatin1String(kOrderMarker));
    if (o < 0)
        return;
    // Drops the marker and whatever order followed it, the caller's campoOrdem included, then
    // writes both again at the end. The filter stands above the marker, so a search survives the
    // new order.
    while (Query.sql().size() > o)
        Query.removeLine(Query.sql().size() - 1);
    Query.addLine(QLatin1String(kOrderMarker));
    Query.addLine(QStringLiteral("ORDER BY ") + quoted(field));
    reopen();
}

void TF_PesquisaGlobal5::B_OKClick() { done(QDialog::Accepted); }
void TF_PesquisaGlobal5::B_CancelaClick() { done(QDialog::Rejected); }

bool TF_PesquisaGlobal5::keyPreview(QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (focusWidget() == Word_Search) {
        // The search box's own Enter: search, then go to the grid.
        B_LocalizaClick();
        // A search that found a single row has already closed the dialog through B_OKClick, so the
        // focus moves only if it is still open.
        if (isVisible())
            DBGrid1->setFocus();
        return true;
    }
    B_OKClick();
    return true;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    // Selecting the old text lets the operator type straight over the previous search.
    if (m_estilo == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}
