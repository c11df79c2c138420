/*
 * Edits the tables that map a source Mandant's numbers to group numbers, with one table per
 * Mandant or one that several share by name. The grid shows the chosen kind of the chosen source's
 * table; edits travel back through take_entries, which reads the whole grid, stores it if it holds
 * up and emits changed. A refused edit is undone by show_table, which refills the grid from the
 * set. filling_ keeps the tab's own filling from being taken for the user's input. show_set has to
 * come first: until then there is no set and the slots change nothing.
 */
#include "gui/mapping_tab.h"

#include "booking/booking_state.h"
#include "common/labels.h"
#include "gui/chosen_csv.h"
#include "gui/form_controls.h"
#include "gui/grid_rows.h"
#include "platform/front_end.h"
#include "set/mapping_csv.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSet>
#include <QTableWidget>
#include <algorithm>

namespace velukons {
namespace {

// In the order of the grid's header labels; a column added to one must be added to the other.
enum Column { source_column, group_column, description_column };

void say(const QString& text) {
    show_message(text, Buttons::ok_only, Icon::exclamation);
}

} // namespace

MappingTab::MappingTab() {
    setObjectName(QStringLiteral("pct3"));
    strict_ = check_box(this, "ckstrict", QStringLiteral("Strikte Zuordnung"));
    sources_ = named(this, "cbosrc", new QComboBox);
    shared_name_ = text_box(this, "txtshared", longest_mapped_number);
    kinds_ = named(this, "cbokind", new QComboBox);
    for (const MappingKind kind : mapping_kinds) {
        kinds_->addItem(get_label(mapping_kind_label(kind)));
    }
    entries_ = named(this, "ssdbgmap", new QTableWidget(0, 3));
    entries_->setHorizontalHeaderLabels(
        {QStringLiteral("Quelle"), QStringLiteral("Konzern"), QStringLiteral("Bezeichnung")});
    entries_->setSelectionBehavior(QAbstractItemView::SelectRows);
    entries_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // After the call for all columns, which would otherwise set this one back to ResizeToContents.
    entries_->horizontalHeader()->setSectionResizeMode(description_column, QHeaderView::Stretch);
    // Tab leaves the grid for the next control instead of walking through its cells.
    entries_->setTabKeyNavigation(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(strict_, 0, 0, 1, 4);
    layout->addWidget(caption_label(this, "lblsrc", QStringLiteral("Mandant")), 1, 0);
    layout->addWidget(sources_, 1, 1, 1, 3);
    layout->addWidget(caption_label(this, "lblshared", QStringLiteral("Gemeinsame Tabelle")), 2, 0);
    layout->addWidget(shared_name_, 2, 1);
    layout->addWidget(caption_label(this, "lblkind", QStringLiteral("Art")), 2, 2);
    layout->addWidget(kinds_, 2, 3);
    layout->addWidget(entries_, 3, 0, 1, 4);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    auto* commands = new QHBoxLayout;
    QPushButton* add = button(this, "cmdmapadd", QStringLiteral("&Hinzufügen"));
    QPushButton* remove = button(this, "cmdmapdel", QStringLiteral("&Löschen"));
    QPushButton* import = button(this, "cmdmapimp", QStringLiteral("&Importieren..."));
    QPushButton* export_ = button(this, "cmdmapexp", QStringLiteral("&Exportieren..."));
    for (QPushButton* pushed : {add, remove, import, export_}) {
        commands->addWidget(pushed);
    }
    commands->addStretch();
    layout->addLayout(commands, 4, 0, 1, 4);

    // clicked, not toggled: show_set's setChecked then does not report a change the user never
    // made.
    connect(strict_, &QCheckBox::clicked, this, [this](bool checked) {
        if (set_) {
            set_->rules.strict = checked;
            emit changed();
        }
    });
    // Connected once the kinds are filled in, so that filling them does not call show_table.
    connect(sources_, &QComboBox::currentIndexChanged, this, [this] { show_table(); });
    connect(kinds_, &QComboBox::currentIndexChanged, this, [this] { show_table(); });
    // Taken when the name is complete, not at each letter: every prefix would otherwise count as a
    // name and could make or join a table.
    connect(shared_name_, &QLineEdit::editingFinished, this, &MappingTab::shared_name_edited);
    connect(entries_, &QTableWidget::cellChanged, this, &MappingTab::entry_edited);
    connect(add, &QPushButton::clicked, this, &MappingTab::add_entry);
    connect(remove, &QPushButton::clicked, this, &MappingTab::delete_entries);
    connect(import, &QPushButton::clicked, this, &MappingTab::import_table);
    connect(export_, &QPushButton::clicked, this, &MappingTab::export_table);
}

// Keeps a pointer to set, so the set must outlive its use here. Can be called again, for another
// set or after the sources have changed.
void MappingTab::show_set(ConsolidationSet& set) {
    set_ = &set;
    filling_ = true;
    strict_->setChecked(set.rules.strict);
    // Read before clear(), which resets it. The position is kept, not the Mandant: with position 2
    // chosen and two sources left, 2 < 2 fails and the first is shown.
    const int kept = sources_->currentIndex();
    sources_->clear();
    for (const SourceMandant& source : set.source_mandants) {
        sources_->addItem(source.mandant_text);
    }
    sources_->setCurrentIndex(kept >= 0 && kept < sources_->count() ? kept : 0);
    // Reset before show_table, which returns at once while it is set.
    filling_ = false;
    show_table();
}

// Relies on the list having the order of source_mandants, as show_set fills it. Empty without a
// set, without a selection, or when the set now has fewer sources than the list.
QString MappingTab::current_key() const {
    const int row = sources_->currentIndex();
    if (!set_ || row < 0 || row >= static_cast<int>(set_->source_mandants.size())) {
        return {};
    }
    return set_->source_mandants[static_cast<std::size_t>(row)].mandant_key;
}

// The list was filled from mapping_kinds, so its index is the kind's; no selection (-1) counts as
// the first kind.
MappingKind MappingTab::current_kind() const {
    return mapping_kinds[static_cast<std::size_t>(std::max(0, kinds_->currentIndex()))];
}

// Null without a source, and without a table unless create is set; then the source gets an unnamed
// table of its own. The pointer leads into rules.tables: don't hold it while tables are added or
// removed.
MappingTable* MappingTab::current_table(bool create) {
    const QString key = current_key();
    if (key.isEmpty()) {
        return nullptr;
    }
    if (MappingTable* table = set_->rules.table_of(key)) {
        return table;
    }
    if (!create) {
        return nullptr;
    }
    return &set_->rules.tables.emplace_back(MappingTable{QString(), {key}, {}});
}

void MappingTab::show_table() {
    if (filling_ || !set_) {
        return;
    }
    filling_ = true;
    const MappingTable* table = current_table(false);
    const bool has_source = !current_key().isEmpty();
    for (QWidget* control : std::initializer_list<QWidget*>{shared_name_, kinds_, entries_}) {
        control->setEnabled(has_source);
    }
    shared_name_->setText(table ? table->name : QString());
    // A named vector, since entries may refer to it until the method ends.
    const std::vector<MappingEntry> none;
    const std::vector<MappingEntry>& entries = table ? table->of(current_kind()) : none;
    entries_->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < entries_->rowCount(); ++row) {
        const MappingEntry& e = entries[static_cast<std::size_t>(row)];
        for (const auto& [column, text] :
             {std::pair{source_column, &e.source_number}, std::pair{group_column, &e.group_number},
              std::pair{description_column, &e.description}}) {
            entries_->setItem(row, column, new QTableWidgetItem(*text));
        }
    }
    filling_ = false;
}

// Checks all rows before touching the table, so a refusal leaves the set as it was. The caller
// then calls show_table to bring the grid back in line.
bool MappingTab::take_entries() {
    std::vector<MappingEntry> entries;
    QSet<QString> seen;
    const MappingKind kind = current_kind();
    for (int row = 0; row < entries_->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = entries_->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        MappingEntry entry{text(source_column), text(group_column), text(description_column)};
        if (entry.source_number.isEmpty() && entry.group_number.isEmpty()) {
            continue; // a row being filled in
        }
        if (const auto fault = entry_fault(kind, entry)) {
            say(entry_fault_text(*fault) + QStringLiteral(": ") + entry.source_number);
            return false;
        }
        // Compared after trimming: "4000" and " 4000" are the same number and the second is
        // refused.
        if (seen.contains(entry.source_number)) {
            say(get_label(label::mapping_number_twice) + QStringLiteral(": ") +
                entry.source_number);
            return false;
        }
        seen.insert(entry.source_number);
        entries.push_back(std::move(entry));
    }
    MappingTable* table = current_table(true);
    // Unchanged entries emit nothing, so leaving a cell as it was does not mark the set as
    // changed. In a shared table the new entries hold for all its Mandants.
    if (table && table->of(kind) != entries) {
        table->of(kind) = std::move(entries);
        emit changed();
    }
    return true;
}

// With "4000" typed as source number the row waits; the group number "1000" then completes it and
// the grid is taken.
void MappingTab::entry_edited(int row, int column) {
    if (filling_) {
        return;
    }
    const auto text = [&](int c) {
        const QTableWidgetItem* item = entries_->item(row, c);
        return item ? item->text().trimmed() : QString();
    };
    // A new row is taken once it has both numbers.
    if (column != description_column &&
        (text(source_column).isEmpty() || text(group_column).isEmpty())) {
        return;
    }
    if (!take_entries()) {
        show_table();
    }
}

void MappingTab::add_entry() {
    if (current_key().isEmpty()) {
        return;
    }
    append_typed_row(entries_);
}

void MappingTab::delete_entries() {
    // The grid reports no cells for removed rows, so the remaining ones are taken here.
    if (remove_selected_rows(entries_) && !take_entries()) {
        show_table();
    }
}

void MappingTab::import_table() {
    if (current_key().isEmpty()) {
        return;
    }
    const std::optional<ChosenFile> file = read_chosen_csv(this);
    if (!file) {
        return;
    }
    // Read completely before the table is touched: a faulty file leaves the entries as they are. A
    // good one replaces those of the current kind and leaves the other kinds alone.
    auto read = read_mapping_csv(current_kind(), file->bytes);
    if (const auto* error = std::get_if<MappingCsvError>(&read)) {
        say_csv_error(file->path, *error);
        return;
    }
    auto& entries = std::get<std::vector<MappingEntry>>(read);
    // Counted before the entries are moved away.
    const std::size_t count = entries.size();
    current_table(true)->of(current_kind()) = std::move(entries);
    emit changed();
    show_table();
    show_message(get_label(label::table_imported) + u' ' + QString::number(count), Buttons::ok_only,
                 Icon::information);
}

// Writes the stored entries, not the grid's: a row still being filled in is left out. Without a
// table the export has no entries.
void MappingTab::export_table() {
    const MappingTable* table = current_table(false);
    const std::vector<MappingEntry> none;
    write_chosen_csv(this, write_mapping_csv(table ? table->of(current_kind()) : none));
}

// Three outcomes: the source's table is renamed in place, the source joins an existing table of
// that name, or it leaves its table and starts a new one. editingFinished also comes when the box
// merely loses the focus, hence the early return for an unchanged name.
void MappingTab::shared_name_edited() {
    const QString key = current_key();
    const QString name = shared_name_->text().trimmed();
    MappingTable* current = current_table(false);
    if (key.isEmpty() || (current ? current->name : QString()) == name) {
        return;
    }
    GroupRules& rules = set_->rules;
    const auto own_entries = [](const MappingTable& table) {
        return std::any_of(table.entries.begin(), table.entries.end(),
                           [](const auto& entries) { return !entries.empty(); });
    };
    MappingTable* named_table = name.isEmpty() ? nullptr : rules.shared_table(name);
    if (current && (current->mandant_keys.size() == 1 || !current->shared()) && !named_table) {
        // The source's table alone: its name makes it shared, or own again.
        current->name = name;
    } else if (named_table) {
        // Joining would drop the source's own entries, so it is refused until they are deleted;
        // show_table puts the old name back.
        if (current && !current->shared() && own_entries(*current)) {
            say(get_label(label::own_table_has_entries));
            show_table();
            return;
        }
        if (current) {
            current->mandant_keys.removeAll(key);
        }
        named_table->mandant_keys << key;
    } else {
        // The table has other Mandants, who keep it with its entries. If X and Y share "A" and X
        // is given the unknown name "B", X leaves "A" and gets an empty "B". With an empty name X
        // is left without a table until entries are taken or imported.
        if (current) {
            current->mandant_keys.removeAll(key);
        }
        if (!name.isEmpty()) {
            rules.tables.push_back(MappingTable{name, {key}, {}});
        }
    }
    // An own table that no source books by any more is gone.
    std::erase_if(rules.tables,
                  [](const MappingTable& t) { return !t.shared() && t.mandant_keys.isEmpty(); });
    emit changed();
    show_table();
}

} // namespace velukons
