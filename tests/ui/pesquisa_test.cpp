/*
 * Opens the lookup dialog on a small PostgreSQL table and checks searching, ordering and the value
 * it returns. The table is made once for the suite and only read, while each test gets a new
 * dialog. Open blocks until the dialog closes, so searches and checks run in a script registered
 * beforehand. A search that finds exactly one row chooses it and closes the lookup, which is why
 * several tests expect true from Open although their script ends with a reject.
 */
#include "UiFixture.h"

#include "core/Prompt.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QueryTableModel.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QFrame>

namespace {

const QString kSql = QStringLiteral(
    "SELECT id, descricao, CAST(ctid AS varchar) rowid FROM public.pesquisa_teste");

class Pesquisa : public UiDatabase {
protected:
    static void SetUpTestSuite() {
        // Must come first: it provides the tdb connection used below.
        UiDatabase::SetUpTestSuite();
        // Each row serves a search: a quote, a percent sign, an underscore and an accent occur in
        // one row each, and picanha occurs twice with different capitals.
        tdb->exec(QStringLiteral(
            "CREATE TABLE public.pesquisa_teste (id numeric, descricao varchar(60));"
            "INSERT INTO public.pesquisa_teste VALUES (1, 'Picanha'), (2, 'Costela 50% gordura'),"
            " (3, 'O''Brien Bovino'), (4, 'picanha fatiada'), (5, 'Acém'), (6, 'Cupim_especial');"));
    }
    void SetUp() override {
        UiDatabase::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal5>();
    }
    // Opens the lookup on field 2, "Contendo", and runs `inside` while it is open.
    bool open(const std::function<void(TF_PesquisaGlobal5&)>& inside, QVariant& result,
              pgStyle style = pgWordSearch, const QString& order = {}) {
        ui::ScriptedDialogs dialogs;
        // The script ends by rejecting, so Open returns true only if inside has already led to a
        // choice.
        dialogs.reject([&](QDialog*) { inside(*dlg); });
        // The numbers count from 1: the first is the column returned in result, the second the
        // field to start on and the third the operator, so 3 selects index 2 of ComboBox2.
        return dlg->Open(kSql, 1, 2, 3, style, order, result);
    }
    // Does what a user does: choose case and operator, type, press the search button. op is an
    // index counted from 0, and a null caseChoice leaves the radio buttons as they are.
    void search(const QString& text, QRadioButton* caseChoice = nullptr, int op = 2) {
        if (caseChoice)
            caseChoice->setChecked(true);
        dlg->ComboBox2->setCurrentIndex(op);
        dlg->Word_Search->setText(text);
        dlg->B_LocalizaClick();
    }
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
};

TEST_F(Pesquisa, OpensOnTheChosenFieldWithRowIdHidden) {
    QVariant result;
    QStringList fields;
    bool rowidHidden = false;
    const bool chosen = open([&](TF_PesquisaGlobal5& d) {
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            fields << d.ComboBox1->itemText(i);
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("descricao"));
        EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        // All six rows are there before any search.
        EXPECT_EQ(d.Model->rowCount(), 6);
        rowidHidden = d.DBGrid1->isColumnHidden(d.Model->columnOf(QStringLiteral("ROWID")));
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
    }, result);
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(result.isNull());
    // The row id is kept out of the field choice as well as out of the grid.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("id"), QStringLiteral("descricao")}));
    EXPECT_TRUE(rowidHidden);
}

// The typed value is bound, never written into the statement: quotes and LIKE
// wildcards search for themselves, and one row found is taken at once.
TEST_F(Pesquisa, ValueWithQuoteOrWildcardSearchesForItself) {
    // As a wildcard "%" would match all six rows and none would be taken; as plain text it matches
    // only row 2. In the same way "_" matches only row 6.
    struct Case { QString value; int op; double id; };
    const QVector<Case> cases = {
        {QStringLiteral("o'b"), 2, 3},            // quote, typed in lower case
        {QStringLiteral("50%"), 2, 2},            // percent sign
        {QStringLiteral("%"), 2, 2},
        {QStringLiteral("_"), 2, 6},              // underscore
        {QStringLiteral("acé"), 0, 5},            // Iniciado
        {QStringLiteral("GORDURA"), 1, 2},        // Finalizado
    };
    for (const Case& c : cases) {
        QVariant result;
        ui::ScriptedDialogs dialogs;
        dialogs.reject([&](QDialog*) { search(c.value, dlg->RadioMaiuscula, c.op); });
        EXPECT_TRUE(dlg->Open(kSql, 1, 2, 3, pgWordSearch, {}, result)) << c.value.toStdString();
        EXPECT_DOUBLE_EQ(result.toDouble(), c.id) << c.value.toStdString();
        // Only the quote is looked for in the statement, since a character such as "_" also stands
        // in the table name.
        if (c.value.contains('\'')) {
            EXPECT_FALSE(dlg->Query.sqlText().contains(c.value)) << c.value.toStdString();
        }
    }
}

TEST_F(Pesquisa, CaseChoices) {
    // With either of the first two radios case is ignored and both picanha rows match; with
    // RadioIdentico "Picanha" matches row 1 alone and "PICANHA" none.
    struct Case { QString value; QString radio; int rows; };
    const QVector<Case> cases = {
        {QStringLiteral("picanha"), QStringLiteral("RadioMaiuscula"), 2},
        {QStringLiteral("PICANHA"), QStringLiteral("RadioMinuscula"), 2},
        {QStringLiteral("Picanha"), QStringLiteral("RadioIdentico"), 1},
        {QStringLiteral("PICANHA"), QStringLiteral("RadioIdentico"), 0},
    };
    for (const Case& c : cases) {
        int rows = -1;
        QVariant result;
        const bool chosen = open([&](TF_PesquisaGlobal5& d) {
            search(c.value, d.findChild<QRadioButton*>(c.radio));
            rows = d.Model->rowCount();
        }, result);
        EXPECT_EQ(rows, c.rows) << c.value.toStdString() << ' ' << c.radio.toStdString();
        EXPECT_EQ(chosen, c.rows == 1);
    }
}

TEST_F(Pesquisa, RelationalOperatorOnANumberColumn) {
    QVariant result;
    int rows = -1;
    open([&](TF_PesquisaGlobal5& d) {
        d.ComboBox1->setCurrentIndex(0);  // id
        // Leaves the ids 4, 5 and 6.
        search(QStringLiteral("4"), nullptr, 7);  // ">="
        rows = d.Model->rowCount();
    }, result);
    EXPECT_EQ(rows, 3);
}

TEST_F(Pesquisa, TitleClicksKeepOneOrderBy) {
    QVariant result;
    QStringList firsts;
    int orderLines = -1;
    open([&](TF_PesquisaGlobal5& d) {
        const int col = d.Model->columnOf(QStringLiteral("descricao"));
        d.DBGrid1TitleClick(col);
        d.DBGrid1TitleClick(col);
        // The lookup was opened with an order by id and then ordered twice by title, so one
        // remaining line shows that each order replaces the one before. The pattern relies on
        // ORDER BY starting its own line.
        orderLines = int(d.Query.sql().filter(QRegularExpression(QStringLiteral("^ORDER BY"))).size());
        // Read before the search below, which drops rows without an "a", such as row 3.
        for (int r = 0; r < d.Model->rowCount(); ++r)
            firsts << d.Model->text(r, col);
        // A search after ordering keeps the order.
        search(QStringLiteral("a"));
        EXPECT_EQ(d.Query.sql().filter(QRegularExpression(QStringLiteral("^ORDER BY"))).size(), 1);
    }, result, pgWordSearch, QStringLiteral("id"));
    EXPECT_EQ(orderLines, 1);
    ASSERT_EQ(firsts.size(), 6);
    EXPECT_EQ(firsts.first(), QStringLiteral("Acém"));
}

TEST_F(Pesquisa, KeyboardSearchThenEnterChoosesTheRow) {
    QVariant result;
    ui::ScriptedDialogs dialogs;
    // run leaves closing to the script: the last Enter, in the grid, has to choose the row and
    // close the lookup.
    dialogs.run([&](QDialog*) {
        QTest::keyClicks(dlg->Word_Search, QStringLiteral("pican"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);  // search: two rows, focus to the grid
        EXPECT_EQ(dlg->Model->rowCount(), 2);
        EXPECT_EQ(dlg->focusWidget(), dlg->DBGrid1);
        // The rows found are ids 1 and 4, in that order because of the ORDER BY in the statement,
        // so one step down reaches 4.
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg->Open(kSql + QStringLiteral(" ORDER BY id"), 1, 2, 3, pgWordSearch, {}, result));
    EXPECT_DOUBLE_EQ(result.toDouble(), 4);
}

TEST_F(Pesquisa, SingleStyleHidesTheSearch) {
    QVariant result;
    ui::ScriptedDialogs dialogs;
    dialogs.accept([&](QDialog*) {
        EXPECT_FALSE(dlg->pnlPesquisa->isVisible());
        EXPECT_FALSE(dlg->B_Localiza->isVisible());
        EXPECT_EQ(dlg->focusWidget(), dlg->DBGrid1);
    });
    // Column 2 is returned here, so accepting on the first row by id gives "Picanha" instead of 1.
    EXPECT_TRUE(dlg->Open(kSql, 2, 1, 1, pgSingle, QStringLiteral("id"), result));
    EXPECT_EQ(result.toString(), QStringLiteral("Picanha"));
}

}  // namespace
