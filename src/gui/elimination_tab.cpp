/*
 * Edits the elimination settings and rules of a consolidation set, in fields and a grid, and moves
 * the rules to and from CSV. The set holds the valid state: each edit is read from the controls,
 * checked, and then either stored with changed() emitted or refused, with the controls refilled
 * from the set. Settings go through take_settings one field at a time, while take_rules reads the
 * whole grid anew after an edit or a deletion. filling_ keeps the tab's own writes to the grid
 * from counting as edits, and show_set must come first, since it supplies the set.
 */
#include "gui/elimination_tab.h"

#include "common/labels.h"
#include "gui/chosen_csv.h"
#include "gui/form_controls.h"
#include "gui/grid_rows.h"
#include "gui/source_key_delegate.h"
#include "platform/front_end.h"
#include "set/elimination_csv.h"

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <algorithm>

namespace velukons {
namespace {

constexpr int side_columns = 4;
constexpr int rule_columns = 2 * side_columns;
// Each side of a rule starts with the key of its source Mandant, so the keys stand in columns 0
// and 4 of the eight.
constexpr int mandant_columns[] = {0, side_columns};
// Rows the set holds a rule of; a row without the mark is still being filled in.
constexpr int taken_role = Qt::UserRole;

void say(const QString& text) {
    show_message(text, Buttons::ok_only, Icon::exclamation);
}

// Swaps the point for the locale's decimal sign: where that is a comma, a text such as 0.50 shows
// as 0,50.
QString tolerance_display(qint64 cents) {
    return tolerance_text(cents).replace(u'.', QLocale().decimalPoint());
}

EliminationRule rule_in(const QTableWidget* grid, int row) {
    QStringList fields;
    for (int column = 0; column < rule_columns; ++column) {
        const QTableWidgetItem* item = grid->item(row, column);
        // A cell nobody has typed in may have no item; it counts as empty, so that rule_of_fields
        // gets eight fields from any row.
        fields << (item ? item->text().trimmed() : QString());
    }
    return rule_of_fields(fields);
}

bool blank(const EliminationRule& rule) {
    return rule == EliminationRule{};
}

} // namespace

EliminationTab::EliminationTab() {
    setObjectName(QStringLiteral("pct5"));
    cost_centre_ = text_box(this, "txtelimcc", longest_mapped_number);
    cost_centre_description_ = text_box(this, "txtelimccdesc", longest_mapped_description);
    booking_text_ = text_box(this, "txtelimtext", longest_mapped_description);
    tolerance_ = text_box(this, "txtelimtol", 16);
    treatment_ = named(this, "cboelimdiff", new QComboBox);
    treatment_->addItem(get_label(label::treatment_left));
    treatment_->addItem(get_label(label::treatment_booked));
    difference_account_ = text_box(this, "txtelimdiffacct", longest_mapped_number);
    rules_ = named(this, "ssdbgelim", new QTableWidget(0, rule_columns));
    rules_->setHorizontalHeaderLabels(elimination_csv_columns());
    rules_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Eight columns do not fit the editor at its smallest with their names whole: the grid
    // scrolls sideways rather than cut them.
    rules_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rules_->horizontalHeader()->setStretchLastSection(true);
    rules_->setTabKeyNavigation(false);
    mandants_ = new SourceKeyDelegate(rules_);
    for (const int column : mandant_columns) {
        rules_->setItemDelegateForColumn(column, mandants_);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(
        caption_label(this, "lblelimcc", QStringLiteral("Kostenstelle der Eliminierung")), 0, 0);
    layout->addWidget(cost_centre_, 0, 1);
    layout->addWidget(caption_label(this, "lblelimccdesc", QStringLiteral("Bezeichnung")), 0, 2);
    layout->addWidget(cost_centre_description_, 0, 3);
    layout->addWidget(caption_label(this, "lblelimtext", QStringLiteral("Buchungstext")), 1, 0);
    layout->addWidget(booking_text_, 1, 1);
    layout->addWidget(caption_label(this, "lblelimtol", QStringLiteral("Toleranz")), 1, 2);
    layout->addWidget(tolerance_, 1, 3);
    layout->addWidget(caption_label(this, "lblelimdiff", QStringLiteral("Differenz")), 2, 0);
    layout->addWidget(treatment_, 2, 1, 1, 3);
    layout->addWidget(caption_label(this, "lblelimdiffacct", QStringLiteral("Differenzkonto")), 3,
                      0);
    layout->addWidget(difference_account_, 3, 1);
    layout->addWidget(rules_, 4, 0, 1, 4);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    auto* commands = new QHBoxLayout;
    QPushButton* add = button(this, "cmdelimadd", QStringLiteral("&Hinzufügen"));
    QPushButton* remove = button(this, "cmdelimdel", QStringLiteral("&Löschen"));
    QPushButton* import = button(this, "cmdelimimp", QStringLiteral("&Importieren..."));
    QPushButton* export_ = button(this, "cmdelimexp", QStringLiteral("&Exportieren..."));
    for (QPushButton* pushed : {add, remove, import, export_}) {
        commands->addWidget(pushed);
    }
    commands->addStretch();
    layout->addLayout(commands, 5, 0, 1, 4);

    for (const auto& setting :
         {std::pair{cost_centre_, &Eliminations::cost_centre},
          std::pair{cost_centre_description_, &Eliminations::cost_centre_description},
          std::pair{booking_text_, &Eliminations::booking_text},
          std::pair{difference_account_, &Eliminations::difference_account}}) {
        QLineEdit* field = setting.first;
        QString Eliminations::*member = setting.second;
        // field and member are captured by value because the handler runs long after the loop's
        // pair is gone; text may go by reference, since take_settings calls the change before it
        // returns.
        connect(field, &QLineEdit::editingFinished, this, [this, field, member] {
            const QString text = field->text().trimmed();
            take_settings([&](Eliminations& e) { e.*member = text; });
        });
    }
    connect(tolerance_, &QLineEdit::editingFinished, this, &EliminationTab::tolerance_edited);
    // activated comes only from a choice by the user, so the setCurrentIndex in show_settings does
    // not lead back here.
    connect(treatment_, &QComboBox::activated, this, [this](int index) {
        const bool booked = index == 1;
        if (booked && set_ && set_->rules.eliminations.difference_account.trimmed().isEmpty()) {
            // The account is typed next: until it is, the run refuses the set and says why.
            set_->rules.eliminations.treatment = DifferenceTreatment::booked;
            emit changed();
            difference_account_->setFocus();
            return;
        }
        take_settings([booked](Eliminations& e) {
            e.treatment = booked ? DifferenceTreatment::booked : DifferenceTreatment::left;
        });
    });
    connect(rules_, &QTableWidget::cellChanged, this, &EliminationTab::rule_edited);
    // Columns 0 and 4 are edited through mandants_, the others through the grid's own delegate.
    // Both must report a closed editor, or a postponed refill would wait for an edit in another
    // column. The view connected itself to them earlier, so its own handling of the closing runs
    // before editor_closed.
    for (QAbstractItemDelegate* delegate :
         std::initializer_list<QAbstractItemDelegate*>{rules_->itemDelegate(), mandants_}) {
        connect(delegate, &QAbstractItemDelegate::closeEditor, this,
                &EliminationTab::editor_closed);
    }
    connect(add, &QPushButton::clicked, this, &EliminationTab::add_rule);
    connect(remove, &QPushButton::clicked, this, &EliminationTab::delete_rules);
    connect(import, &QPushButton::clicked, this, &EliminationTab::import_rules);
    connect(export_, &QPushButton::clicked, this, &EliminationTab::export_rules);
}

void EliminationTab::show_set(ConsolidationSet& set) {
    // Only the address is kept, so the set must live as long as the tab edits it. It is stored
    // first because show_settings reads it without a test.
    set_ = &set;
    mandants_->offer(set.source_mandants);
    show_settings();
    show_rules();
}

// Needs no filling_ guard: setText does not raise editingFinished, and setCurrentIndex does not
// raise activated.
void EliminationTab::show_settings() {
    const Eliminations& e = set_->rules.eliminations;
    cost_centre_->setText(e.cost_centre);
    cost_centre_description_->setText(e.cost_centre_description);
    booking_text_->setText(e.booking_text);
    tolerance_->setText(tolerance_display(e.tolerance_cents));
    treatment_->setCurrentIndex(e.treatment == DifferenceTreatment::booked ? 1 : 0);
    difference_account_->setText(e.difference_account);
}

// Tries the change on a copy and stores it only if settings_fault finds nothing, so a refused edit
// leaves the set as it was. editingFinished also comes when a field is left unedited; the
// comparison keeps that from reporting a change.
void EliminationTab::take_settings(const std::function<void(Eliminations&)>& change) {
    if (!set_) {
        return;
    }
    Eliminations edited = set_->rules.eliminations;
    change(edited);
    const std::optional<EliminationFault> fault = settings_fault(edited);
    if (!fault && edited != set_->rules.eliminations) {
        set_->rules.eliminations = std::move(edited);
        emit changed();
    }
    // The field shows the set's value before the message takes the focus, so that leaving it
    // does not offer the refused text a second time.
    show_settings();
    if (fault) {
        say(settings_fault_text(*fault, edited));
    }
}

void EliminationTab::tolerance_edited() {
    if (!set_) {
        return;
    }
    // Copied before show_settings overwrites the field, since the message quotes what was typed.
    const QString typed = tolerance_->text();
    const std::optional<qint64> cents = parse_tolerance(typed);
    if (!cents) {
        show_settings();
        say(get_label(label::tolerance_expected) + QStringLiteral(": ") + typed);
        return;
    }
    take_settings([cents](Eliminations& e) { e.tolerance_cents = *cents; });
}

// Rebuilds the grid from the set alone, so rows still being filled in disappear, and a refill that
// was waiting is settled by this one.
void EliminationTab::show_rules() {
    if (!set_) {
        return;
    }
    filling_ = true;
    refill_when_closed_ = false;
    const std::vector<EliminationRule>& rules = set_->rules.eliminations.rules;
    rules_->setRowCount(static_cast<int>(rules.size()));
    for (int row = 0; row < rules_->rowCount(); ++row) {
        const QStringList fields = rule_fields(rules[static_cast<std::size_t>(row)]);
        for (int column = 0; column < rule_columns; ++column) {
            rules_->setItem(row, column, new QTableWidgetItem(fields[column]));
        }
        // The new items replaced the old ones together with their marks, so the mark is set again,
        // after column 0 has its item.
        rules_->item(row, 0)->setData(taken_role, true);
    }
    filling_ = false;
    mark_mandants();
}

// Colouring an item raises cellChanged too, hence the guard. It ends with filling_ false, so
// callers finish their own guarded writes before calling it.
void EliminationTab::mark_mandants() {
    filling_ = true;
    for (int row = 0; row < rules_->rowCount(); ++row) {
        for (const int column : mandant_columns) {
            QTableWidgetItem* item = rules_->item(row, column);
            if (!item) {
                continue;
            }
            const QString key = item->text().trimmed();
            const SourceMandant* source = source_with_key(set_->source_mandants, key);
            // The run refuses a rule whose source is not in the set; the grid shows it at once.
            const bool foreign = !key.isEmpty() && !source;
            // An invalid QVariant clears the colour, so a corrected key returns to the grid's
            // normal one.
            item->setData(Qt::ForegroundRole, foreign ? QVariant(QColor(Qt::red)) : QVariant());
            if (foreign) {
                item->setToolTip(get_label(label::no_source_of_set));
            } else {
                item->setToolTip(source ? source->mandant_text : QString());
            }
        }
    }
    filling_ = false;
}

// The mark sits on the item in column 0 and not in a list of row numbers, so it stays with its
// rule when rows above are deleted.
bool EliminationTab::was_taken(int row) const {
    const QTableWidgetItem* item = rules_->item(row, 0);
    return item && item->data(taken_role).toBool();
}

// All or nothing: the rules are collected in grid order and replace the set's only once every row
// has passed. On false the set is unchanged and the caller must refill the grid.
bool EliminationTab::take_rules() {
    std::vector<EliminationRule> rules;
    std::vector<int> taken_rows;
    for (int row = 0; row < rules_->rowCount(); ++row) {
        const EliminationRule rule = rule_in(rules_, row);
        if (blank(rule)) {
            continue;
        }
        const std::optional<EliminationFault> fault = elimination_fault(rule);
        // Only a row never taken may lack a side. In a taken row the same gap is a refused edit,
        // or its rule would silently drop out of the set.
        if (fault == EliminationFault::side_missing && !was_taken(row)) {
            continue; // a row being filled in
        }
        if (fault) {
            say(elimination_fault_text(*fault));
            return false;
        }
        // If rows 0 and 3 hold equal rules, the check stops at row 3, and the set keeps its former
        // list.
        if (std::find(rules.begin(), rules.end(), rule) != rules.end()) {
            say(get_label(label::elimination_twice));
            return false;
        }
        rules.push_back(rule);
        // Skipped rows make grid rows and rule indexes differ: with row 1 blank, rows 0 and 2
        // become rules 0 and 1, but the marks belong on rows 0 and 2.
        taken_rows.push_back(row);
    }
    if (rules != set_->rules.eliminations.rules) {
        set_->rules.eliminations.rules = std::move(rules);
        emit changed();
    }
    filling_ = true;
    for (const int row : taken_rows) {
        rules_->item(row, 0)->setData(taken_role, true);
    }
    filling_ = false;
    mark_mandants();
    return true;
}

void EliminationTab::rule_edited(int row, int column) {
    if (filling_ || !set_) {
        return;
    }
    // A new row is taken once both sides name their source and account.
    if (!was_taken(row) &&
        elimination_fault(rule_in(rules_, row)) == EliminationFault::side_missing) {
        mark_mandants();
        return;
    }
    if (take_rules()) {
        return;
    }
    // The view still holds the cell's editor while it hands over the text; the rows it stands in
    // go only once it has closed.
    if (rules_->indexWidget(rules_->model()->index(row, column))) {
        // Until the editor closes, the cell may still show the refused text, while the set already
        // stands at its last valid rules.
        refill_when_closed_ = true;
    } else {
        show_rules();
    }
}

// Runs after every edit, refused or not; show_rules clears the flag, so one refusal causes one
// refill.
void EliminationTab::editor_closed() {
    if (refill_when_closed_) {
        show_rules();
    }
}

void EliminationTab::add_rule() {
    if (!set_) {
        return;
    }
    // The new row has no taken mark, so it can be filled cell by cell without a message and
    // reaches the set once both sides are named.
    append_typed_row(rules_);
}

void EliminationTab::delete_rules() {
    // The rows leave the grid first and the set follows from what remains. If a remaining row is
    // refused, the refill brings the deleted ones back.
    if (remove_selected_rows(rules_) && !take_rules()) {
        show_rules();
    }
}

void EliminationTab::import_rules() {
    if (!set_) {
        return;
    }
    const std::optional<ChosenFile> file = read_chosen_csv(this);
    if (!file) {
        return;
    }
    // The file is read completely before the set is touched, so an error in it leaves the present
    // rules alone.
    auto read = read_elimination_csv(file->bytes);
    if (const auto* error = std::get_if<CsvError>(&read)) {
        say_csv_error(file->path, *error);
        return;
    }
    auto& rules = std::get<std::vector<EliminationRule>>(read);
    // Keys and count are taken before the move below empties rules. A key without a source does
    // not stop the import: the message lists it and the grid shows it in red.
    const QStringList foreign = keys_without_source(rules, set_->source_mandants);
    const std::size_t count = rules.size();
    // The imported rules replace the present ones; they are not added to them.
    set_->rules.eliminations.rules = std::move(rules);
    emit changed();
    show_rules();
    QString text = get_label(label::rules_imported) + u' ' + QString::number(count);
    if (!foreign.isEmpty()) {
        text += u'\n' + get_label(label::no_source_of_set) + QStringLiteral(": ") +
                foreign.join(QStringLiteral(", "));
    }
    show_message(text, Buttons::ok_only, Icon::information);
}

void EliminationTab::export_rules() {
    if (!set_) {
        return;
    }
    // Writes the set's rules, not the grid's, so a row still being filled in is not exported.
    write_chosen_csv(this, write_elimination_csv(set_->rules.eliminations.rules));
}

} // namespace velukons
