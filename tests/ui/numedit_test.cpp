/*
 * Types into a numeric field with real key events and checks the text, the value, the beeps and
 * the focus that result. The field reformats and checks its range when the focus leaves, so the
 * tests put their keys between enter() and leave(), which move the focus between the field and a
 * plain line edit in the same window. Refused keys and range errors are counted through the
 * recording player.
 */
#include "UiFixture.h"

#include "ui/common/TNumEdit.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class NumEdit : public ::testing::Test {
protected:
    void SetUp() override {
        ui::setSoundPlayer(&player);
        auto* l = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        other = new QLineEdit(&window);
        l->addWidget(edit);
        l->addWidget(other);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        // The focus starts on the neighbour, so that the first enter() is a real change of focus.
        other->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { ui::setSoundPlayer(nullptr); }
    void enter() {
        // Arriving as if by Tab selects the whole text, so the keys typed next replace the old
        // value instead of adding to it.
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void leave() {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    RecordingPlayer player;
    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEdit, TypingAndShowing) {
    // beeps counts the refused keys. In "1.2.3" the second separator is refused with one beep and
    // the remaining keys give 1.23; in "-12-" the second minus takes back the first.
    struct Case { int decimals; QString keys; QString shown; double value; int beeps; };
    const QVector<Case> cases = {
        {3, QStringLiteral("1,5"), QStringLiteral("1.500"), 1.5, 0},
        {3, QStringLiteral("1.5"), QStringLiteral("1.500"), 1.5, 0},
        {2, QStringLiteral("12-"), QStringLiteral("-12.00"), -12, 0},       // "-" toggles the sign
        {2, QStringLiteral("-12-"), QStringLiteral("12.00"), 12, 0},
        {2, QStringLiteral("1a2x"), QStringLiteral("12.00"), 12, 2},        // refused keys beep
        {0, QStringLiteral("7,5"), QStringLiteral("75"), 75, 1},            // no separator without decimals
        {2, QStringLiteral("1.2.3"), QStringLiteral("1.23"), 1.23, 1},      // one separator only
        {3, QStringLiteral("1234,5"), QStringLiteral("1,234.500"), 1234.5, 0},
    };
    for (const Case& c : cases) {
        player.calls.clear();
        edit->setDecimals(c.decimals);
        edit->setValue(0);
        enter();
        EXPECT_TRUE(edit->hasSelectedText());
        QTest::keyClicks(edit, c.keys);
        leave();
        EXPECT_EQ(edit->text(), c.shown) << c.keys.toStdString();
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.keys.toStdString();
        EXPECT_EQ(player.calls.count(QStringLiteral("beeped")), c.beeps) << c.keys.toStdString();
    }
}

TEST_F(NumEdit, PlainTextWhileFocusedSeparatorsOtherwise) {
    edit->setDecimals(2);
    // Two decimals round this to 12345.68; the focus only decides whether the thousands separator
    // is shown.
    edit->setValue(12345.678);
    EXPECT_EQ(edit->text(), QStringLiteral("12,345.68"));
    enter();
    EXPECT_EQ(edit->text(), QStringLiteral("12345.68"));
    leave();
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->text(), QStringLiteral("12345.68"));
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(NumEdit, OutOfRangeKeepsTheFocus) {
    edit->setDecimals(0);
    edit->setMinValue(1);
    edit->setMaxValue(10);
    int fired = 0;
    // The handler takes the place of the beep: 20 is above 10, so it fires once, and the focus
    // returns with the text selected for retyping.
    edit->OnOutOfRange = [&](TNumEdit*) { ++fired; };
    enter();
    QTest::keyClicks(edit, QStringLiteral("20"));
    leave();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("20"));

    // Without a handler: a beep. In range: no complaint.
    edit->OnOutOfRange = nullptr;
    // Replaces the selected 20, so the field holds 0, which is below the minimum of 1.
    QTest::keyClicks(edit, QStringLiteral("0"));
    leave();
    // The list has not been cleared since the start, so a count of 1 also shows that the first
    // error, which had a handler, did not beep.
    EXPECT_EQ(player.calls.count(QStringLiteral("beeped")), 1);
    QTest::keyClicks(edit, QStringLiteral("5"));
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_DOUBLE_EQ(edit->Value(), 5);
}

}  // namespace
