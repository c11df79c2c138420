// The set editor's tab of group rules as a user meets it: entries typed into the table go into
// the set and mark it changed, a bad one is refused with a message, a name shares a source's
// table with another, and the source list shows each source's share.
#include "gui/set_editor.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class MappingTabTest : public testing::SessionFixture {
protected:
    QString saved_set() {
        ConsolidationSet set = testing::two_source_set();
        set.rules.set_share("12", 6000);
        const QString path = folder_.filePath("rules.kno");
        EXPECT_TRUE(write_saveset(set, path));
        return path;
    }
    template <typename T> T* child(SetEditor& editor, const char* name) {
        T* found = editor.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void type(QTableWidget* grid, int row, int column, const QString& text) {
        grid->item(row, column)->setText(text);
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(MappingTabTest, EntriesGoIntoTheSetAndABadOneIsRefused) {
    SetEditor editor(saved_set());
    QTableWidget* sources = child<QTableWidget>(editor, "ssdbg1");
    EXPECT_EQ(sources->item(0, source_field_count)->text(), "100,00");
    EXPECT_EQ(sources->item(1, source_field_count)->text(), "60,00");
    EXPECT_EQ(child<QTabWidget>(editor, "tbs1")->tabText(2), "L39/1");
    EXPECT_FALSE(editor.modified());

    QTableWidget* grid = child<QTableWidget>(editor, "ssdbgmap");
    child<QPushButton>(editor, "cmdmapadd")->click();
    type(grid, 0, 0, "6000");
    EXPECT_TRUE(editor.set().rules.tables.empty()); // a row is taken once both numbers stand
    type(grid, 0, 1, "4000");
    type(grid, 0, 2, "Material");
    const MappingTable* table = editor.set().rules.table_of("11");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->of(MappingKind::accounts),
              (std::vector<MappingEntry>{{"6000", "4000", "Material"}}));
    EXPECT_TRUE(editor.modified());

    // The same number twice is refused, and the table shows what the set holds.
    child<QPushButton>(editor, "cmdmapadd")->click();
    type(grid, 1, 0, "6000");
    type(grid, 1, 1, "4100");
    EXPECT_EQ(front_end_->messages.back().text, "L39/16: 6000");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(table->of(MappingKind::accounts).size(), 1u);

    // A group cost centre must be a whole number of 1 or more.
    child<QComboBox>(editor, "cbokind")->setCurrentIndex(1);
    EXPECT_EQ(grid->rowCount(), 0);
    child<QPushButton>(editor, "cmdmapadd")->click();
    type(grid, 0, 0, "A1");
    type(grid, 0, 1, "0");
    EXPECT_EQ(front_end_->messages.back().text, "L39/17: A1");
    EXPECT_TRUE(editor.set().rules.table_of("11")->of(MappingKind::cost_centres).empty());

    child<QCheckBox>(editor, "ckstrict")->click();
    EXPECT_TRUE(editor.set().rules.strict);
    editor.set().target_name1 = "K";
    ASSERT_TRUE(editor.save());
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(editor.file_path(), stored));
    EXPECT_EQ(stored.rules, editor.set().rules);
}

TEST_F(MappingTabTest, ANameSharesTheTableAndAnOwnTableWithEntriesIsKept) {
    SetEditor editor(saved_set());
    QComboBox* sources = child<QComboBox>(editor, "cbosrc");
    QLineEdit* shared = child<QLineEdit>(editor, "txtshared");
    QTableWidget* grid = child<QTableWidget>(editor, "ssdbgmap");
    child<QPushButton>(editor, "cmdmapadd")->click();
    type(grid, 0, 0, "6000");
    type(grid, 0, 1, "4000");
    shared->setText("Gruppe Ost");
    emit shared->editingFinished();
    ASSERT_EQ(editor.set().rules.tables.size(), 1u);
    EXPECT_EQ(editor.set().rules.tables[0].name, "Gruppe Ost");

    sources->setCurrentIndex(1);
    EXPECT_EQ(shared->text(), "");
    EXPECT_EQ(grid->rowCount(), 0);
    shared->setText("Gruppe Ost");
    emit shared->editingFinished();
    EXPECT_EQ(editor.set().rules.table_of("12"), editor.set().rules.table_of("11"));
    EXPECT_EQ(grid->rowCount(), 1);

    // Back to a table of its own, which is empty; the shared one stays for the other source.
    shared->setText("");
    emit shared->editingFinished();
    EXPECT_EQ(editor.set().rules.table_of("12"), nullptr);
    child<QPushButton>(editor, "cmdmapadd")->click();
    type(grid, 0, 0, "7000");
    type(grid, 0, 1, "4000");
    // An own table with entries does not silently give way to a shared one.
    shared->setText("Gruppe Ost");
    emit shared->editingFinished();
    EXPECT_EQ(front_end_->messages.back().text, "L39/14");
    EXPECT_FALSE(editor.set().rules.table_of("12")->shared());
    EXPECT_EQ(editor.set().rules.tables.size(), 2u);
    editor.set().target_name1 = "K";
    ASSERT_TRUE(editor.save());
}

// Currencies and rates typed on their tab: a bad one is refused and shown as the set holds it, a
// changed group currency takes the old one's rates with it, and the set saves and reads back
// what was typed.
TEST_F(MappingTabTest, CurrenciesAndRatesGoIntoTheSetAndABadOneIsRefused) {
    const QString path = saved_set();
    SetEditor editor(path);
    QLineEdit* group = child<QLineEdit>(editor, "txtgroupcur");
    QTableWidget* sources = child<QTableWidget>(editor, "ssdbgcur");
    EXPECT_EQ(child<QTabWidget>(editor, "tbs1")->tabText(3), "L41/6");
    ASSERT_EQ(sources->rowCount(), 2);
    EXPECT_EQ(sources->item(1, 0)->text(), "12 / Firma");
    QTableWidget* rates = child<QTableWidget>(editor, "ssdbgrates");
    group->setText("chf");
    emit group->editingFinished();
    EXPECT_EQ(editor.set().rules.group_currency, "CHF");
    EXPECT_EQ(group->text(), "CHF");
    type(sources, 0, 1, "Euro");
    ASSERT_FALSE(front_end_->messages.empty());
    EXPECT_EQ(front_end_->messages.back().text, "L41/13: Euro");
    EXPECT_EQ(sources->item(0, 1)->text(), "");
    type(sources, 0, 1, "eur");
    EXPECT_EQ(sources->item(0, 1)->text(), "EUR");
    EXPECT_EQ(editor.set().rules.currency_of("11"), "EUR");
    EXPECT_TRUE(editor.set().rules.translates("11"));

    child<QPushButton>(editor, "cmdrateadd")->click();
    type(rates, 0, 0, "EUR");
    type(rates, 0, 1, "m1");
    EXPECT_TRUE(editor.set().rules.rates.empty()); // a row is taken once it is whole
    type(rates, 0, 2, "0,95");
    EXPECT_EQ(editor.set().rules.rates, (CurrencyRates{{"EUR", {{"M01", 0.95}}}}));
    child<QPushButton>(editor, "cmdrateadd")->click();
    type(rates, 1, 0, "EUR");
    type(rates, 1, 1, "Q1");
    type(rates, 1, 2, "-1");
    ASSERT_GE(front_end_->messages.size(), 2u);
    EXPECT_EQ(front_end_->messages.back().text, "L41/15: -1");
    EXPECT_EQ(rates->rowCount(), 1);
    EXPECT_EQ(rates->item(0, 1)->text(), "M01");

    editor.set().target_name1 = "K";
    ASSERT_TRUE(editor.save());
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(path, stored));
    EXPECT_EQ(stored.rules.rates, editor.set().rules.rates);
    EXPECT_EQ(stored.rules.currency_of("11"), "EUR");

    // Another group currency takes the rates with it, but only once the user says so.
    front_end_->queue_answer(Answer::no);
    group->setText("USD");
    emit group->editingFinished();
    EXPECT_EQ(front_end_->messages.back().text, "L41/11\nL41/12");
    EXPECT_EQ(group->text(), "CHF");
    EXPECT_EQ(editor.set().rules.rates.size(), 1u);
    front_end_->queue_answer(Answer::yes);
    group->setText("USD");
    emit group->editingFinished();
    EXPECT_EQ(editor.set().rules.group_currency, "USD");
    EXPECT_TRUE(editor.set().rules.rates.empty());
    EXPECT_EQ(rates->rowCount(), 0);
}

} // namespace
} // namespace velukons
