// The set editor's tab of eliminations as a user meets it: settings and rules typed in go into the
// set and mark it changed, a value that cannot be kept is refused with a message and shown as the
// set holds it, rules come from and go to CSV files, and a saved set shows its rules again.
#include "gui/set_editor.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "set/elimination_csv.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// Where a Qt warning goes while a test watches for them.
QStringList* warnings_seen = nullptr;

void note_warning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (warnings_seen && type != QtDebugMsg && type != QtInfoMsg) {
        *warnings_seen << text;
    }
}

class EliminationTabTest : public testing::SessionFixture {
protected:
    QString saved_set(const std::vector<EliminationRule>& rules = {}) {
        ConsolidationSet set = testing::two_source_set();
        set.rules.eliminations.rules = rules;
        const QString path = folder_.filePath("eliminations.kno");
        EXPECT_TRUE(write_saveset(set, path));
        return path;
    }
    template <typename T> static T* child(SetEditor& editor, const char* name) {
        T* found = editor.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types cell after cell, as long as the row stands: a refused one goes at once.
    static void type_row(QTableWidget* grid, int row, const QStringList& cells) {
        for (int column = 0; column < cells.size() && row < grid->rowCount(); ++column) {
            grid->item(row, column)->setText(cells[column]);
        }
    }
    static void add_row(SetEditor& editor, const QStringList& cells) {
        child<QPushButton>(editor, "cmdelimadd")->click();
        auto* grid = child<QTableWidget>(editor, "ssdbgelim");
        type_row(grid, grid->rowCount() - 1, cells);
    }
    static void type_field(SetEditor& editor, const char* name, const QString& text) {
        auto* field = child<QLineEdit>(editor, name);
        field->setText(text);
        emit field->editingFinished();
    }
    // The file dialog the next command opens is answered with path.
    static void choose_file(const QString& path) {
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    QString last_message() const {
        return front_end_->messages.empty() ? QString() : front_end_->messages.back().text;
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

const EliminationRule sales{{"11", "6000", "", ""}, {"12", "4000", "", ""}};

TEST_F(EliminationTabTest, RulesTypedGoIntoTheSetAndABadOneIsRefused) {
    const QString path = saved_set();
    SetEditor editor(path);
    EXPECT_EQ(child<QTabWidget>(editor, "tbs1")->tabText(4), "L42/1");
    QTableWidget* grid = child<QTableWidget>(editor, "ssdbgelim");
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal).toString(), "L43/14");

    add_row(editor, {"11", "6000"});
    EXPECT_TRUE(editor.set().rules.eliminations.rules.empty()); // taken once both sides stand
    EXPECT_FALSE(editor.modified());
    type_row(grid, 0, {"11", "6000", "", "", "12", "4000"});
    EXPECT_EQ(editor.set().rules.eliminations.rules, std::vector{sales});
    EXPECT_TRUE(editor.modified());
    EXPECT_EQ(grid->item(0, 4)->toolTip(), "12 / Firma");
    EXPECT_TRUE(front_end_->messages.empty());

    struct Refused {
        const char* what;
        QStringList cells;
        const char* message;
    };
    const Refused refused[] = {
        {"both sides in one source", {"11", "6100", "", "", "11", "4100"}, "L42/3"},
        {"a rule twice", {"11", "6000", "", "", "12", "4000"}, "L42/5"},
        {"the field separator", {"11", QStringLiteral("6\u00ff1"), "", "", "12", "4000"}, "L36/17"},
    };
    for (const Refused& r : refused) {
        add_row(editor, r.cells);
        EXPECT_EQ(last_message(), r.message) << r.what;
        EXPECT_EQ(grid->rowCount(), 1) << r.what;
        EXPECT_EQ(editor.set().rules.eliminations.rules, std::vector{sales}) << r.what;
    }
    // A rule the set holds cannot lose a side's account: the grid shows it again.
    grid->item(0, 1)->setText("");
    EXPECT_EQ(last_message(), "L42/2");
    EXPECT_EQ(grid->item(0, 1)->text(), "6000");

    // A source the set does not have is kept, and shown as one the run refuses.
    add_row(editor, {"11", "6100", "200", "", "99", "4100", "", "7"});
    ASSERT_EQ(editor.set().rules.eliminations.rules.size(), 2u);
    EXPECT_EQ(editor.set().rules.eliminations.rules[1],
              (EliminationRule{{"11", "6100", "200", ""}, {"99", "4100", "", "7"}}));
    EXPECT_EQ(grid->item(1, 4)->toolTip(), "L43/17");
    EXPECT_EQ(grid->item(1, 4)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid->item(1, 0)->toolTip(), "11 / Firma");

    ASSERT_TRUE(editor.save());
    SetEditor reopened(path);
    QTableWidget* shown = child<QTableWidget>(reopened, "ssdbgelim");
    ASSERT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->item(1, 7)->text(), "7");
    EXPECT_EQ(shown->item(1, 4)->toolTip(), "L43/17");
    EXPECT_EQ(reopened.set().rules.eliminations, editor.set().rules.eliminations);

    // Deleting the selected row takes its rule out.
    grid->selectRow(0);
    child<QPushButton>(editor, "cmdelimdel")->click();
    ASSERT_EQ(editor.set().rules.eliminations.rules.size(), 1u);
    EXPECT_EQ(editor.set().rules.eliminations.rules[0].counterpart.mandant_key, "99");
}

// The view hands a cell's text over while its editor is still open; a refused row goes once the
// editor has closed, so that the view never loses an editor it holds. The Mandant is chosen from
// the set's sources by their text and stands as the source's key.
TEST_F(EliminationTabTest, ARefusedRowGoesOnceItsEditorHasClosed) {
    SetEditor editor(saved_set({sales}));
    editor.show();
    child<QTabWidget>(editor, "tbs1")->setCurrentIndex(4);
    QTableWidget* grid = child<QTableWidget>(editor, "ssdbgelim");
    child<QPushButton>(editor, "cmdelimadd")->click();
    auto* source = grid->viewport()->findChild<QComboBox*>();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->count(), 2);
    source->setCurrentIndex(0);
    EXPECT_EQ(source->currentText(), "11 / Firma");
    QTest::keyClick(source, Qt::Key_Return);
    QApplication::processEvents(); // the view takes the text once the key is handled
    EXPECT_EQ(grid->item(1, 0)->text(), "11");
    type_row(grid, 1, {"11", "6100", "", "", "11"});

    grid->setCurrentCell(1, 5);
    grid->editItem(grid->item(1, 5));
    auto* cell = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(cell, nullptr);
    cell->setText("4100");
    QStringList warnings;
    warnings_seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(note_warning);
    QTest::keyClick(cell, Qt::Key_Return);
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    warnings_seen = nullptr;
    EXPECT_EQ(warnings, QStringList());
    EXPECT_EQ(last_message(), "L42/3");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(editor.set().rules.eliminations.rules, std::vector{sales});
}

TEST_F(EliminationTabTest, SettingsGoIntoTheSetAndABadValueIsRefused) {
    SetEditor editor(saved_set());
    const Eliminations& e = editor.set().rules.eliminations;
    QLineEdit* tolerance = child<QLineEdit>(editor, "txtelimtol");
    EXPECT_EQ(tolerance->text(), "0,00");

    type_field(editor, "txtelimcc", " 9000 ");
    type_field(editor, "txtelimccdesc", "Konzernintern");
    type_field(editor, "txtelimtext", "IC-Eliminierung");
    type_field(editor, "txtelimtol", "0,5");
    EXPECT_EQ(e.cost_centre, "9000");
    EXPECT_EQ(e.cost_centre_description, "Konzernintern");
    EXPECT_EQ(e.booking_text, "IC-Eliminierung");
    EXPECT_EQ(e.tolerance_cents, 50);
    EXPECT_EQ(tolerance->text(), "0,50");
    EXPECT_TRUE(editor.modified());
    EXPECT_TRUE(front_end_->messages.empty());

    struct Refused {
        const char* field;
        const char* typed;
        const char* message;
        const char* shown;
    };
    for (const Refused& r :
         {Refused{"txtelimcc", "A1", "L42/6", "9000"}, Refused{"txtelimcc", "0", "L42/6", "9000"},
          Refused{"txtelimcc", "", "L42/6", "9000"},
          Refused{"txtelimtol", "-1", "L43/16: -1", "0,50"},
          Refused{"txtelimtol", "0,505", "L43/16: 0,505", "0,50"}}) {
        type_field(editor, r.field, r.typed);
        EXPECT_EQ(last_message(), r.message) << r.field << " " << r.typed;
        EXPECT_EQ(child<QLineEdit>(editor, r.field)->text(), r.shown) << r.typed;
    }
    EXPECT_EQ(e.cost_centre, "9000");
    EXPECT_EQ(e.tolerance_cents, 50);

    // A difference booked asks for its account next (the run refuses the set until it is given),
    // and keeps it once it is.
    QComboBox* treatment = child<QComboBox>(editor, "cboelimdiff");
    ASSERT_EQ(treatment->count(), 2);
    EXPECT_EQ(treatment->itemText(1), "L43/6");
    const std::size_t messages = front_end_->messages.size();
    treatment->setCurrentIndex(1);
    emit treatment->activated(1);
    EXPECT_EQ(front_end_->messages.size(), messages);
    EXPECT_EQ(treatment->currentIndex(), 1);
    EXPECT_EQ(e.treatment, DifferenceTreatment::booked);
    type_field(editor, "txtelimdiffacct", "4999");
    type_field(editor, "txtelimdiffacct", "");
    EXPECT_EQ(last_message(), "L42/7");
    EXPECT_EQ(child<QLineEdit>(editor, "txtelimdiffacct")->text(), "4999");
    EXPECT_EQ(e.difference_account, "4999");

    editor.set().target_name1 = "K";
    ASSERT_TRUE(editor.save());
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(editor.file_path(), stored));
    EXPECT_EQ(stored.rules.eliminations, e);
}

TEST_F(EliminationTabTest, AnImportReplacesTheRulesAndAnExportWritesThemBack) {
    LabelTable labels = testing::reference_labels();
    labels[40][8] = "Zeile %1, Spalte %2:";
    testing::install_label_file(folder_.filePath("lbl_d.txt"), labels);
    SetEditor editor(saved_set());
    add_row(editor, {"11", "6000", "", "", "12", "4000"});
    QTableWidget* grid = child<QTableWidget>(editor, "ssdbgelim");

    // A file with a faulty row changes nothing, and says where the fault is.
    const QString faulty = folder_.filePath("faulty.csv");
    testing::write_file(faulty, "Mandant;Konto\n11;6000;;;12;4000;;\n11;6100;;;11;4100;;\n");
    choose_file(faulty);
    child<QPushButton>(editor, "cmdelimimp")->click();
    EXPECT_EQ(last_message(), faulty + "\nZeile 3, Spalte 5: L42/3");
    EXPECT_EQ(editor.set().rules.eliminations.rules, std::vector{sales});

    const std::vector<EliminationRule> rules{
        {{"12", "6500", "310", ""}, {"11", "4500", "", ""}},
        {{"11", "6000", "", "A"}, {"99", "4000", "", ""}},
    };
    const QString good = folder_.filePath("rules.csv");
    testing::write_file(good, write_elimination_csv(rules));
    choose_file(good);
    child<QPushButton>(editor, "cmdelimimp")->click();
    EXPECT_EQ(last_message(), "L43/15 2\nL43/17: 99");
    EXPECT_EQ(editor.set().rules.eliminations.rules, rules);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 2)->text(), "310");

    const QString exported = folder_.filePath("exported.csv");
    choose_file(exported);
    child<QPushButton>(editor, "cmdelimexp")->click();
    const auto read = read_elimination_csv(testing::read_file(exported));
    ASSERT_TRUE(std::holds_alternative<std::vector<EliminationRule>>(read));
    EXPECT_EQ(std::get<std::vector<EliminationRule>>(read), rules);
}

} // namespace
} // namespace velukons
