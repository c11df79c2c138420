/*
 * Lets the user edit the currencies and rates of a ConsolidationSet that the tab holds by pointer.
 * The grids are copies: show_sources and show_rates fill them from the set's rules, and take_rates
 * reads the rate grid back as a whole. An accepted change goes straight into the rules and is
 * followed by the changed signal; a refused one is undone by filling the widget from the rules
 * again. Filling a grid raises cellChanged just as typing does, so filling_ is set meanwhile and
 * the edit handlers return at once.
 */
#include "gui/currency_tab.h"

#include "common/labels.h"
#include "gui/chosen_csv.h"
#include "gui/form_controls.h"
#include "gui/grid_rows.h"
#include "platform/front_end.h"
#include "set/rate_files.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace velukons {
namespace {

// The values are the grid positions, so they must follow the order of the header labels.
// rate_edited also runs from currency_column to rate_column and relies on nothing else lying
// between them.
enum Column { currency_column, period_column, rate_column };
enum SourceColumn { mandant_column, source_currency_column };

void say(const QString& text) {
    show_message(text, Buttons::ok_only, Icon::exclamation);
}

// An empty text is no currency; anything else must be a code.
std::optional<QString> currency_in(const QString& typed) {
    // A typed " eur " is checked and returned as "EUR". A refused text gives nullopt after the
    // message, which callers must keep apart from the empty string, a valid answer meaning no
    // currency.
    const QString text = typed.trimmed().toUpper();
    if (!text.isEmpty() && !is_currency_code(text)) {
        say(get_label(label::currency_code_expected) + QStringLiteral(": ") + typed);
        return std::nullopt;
    }
    return text;
}

} // namespace

CurrencyTab::CurrencyTab() {
    setObjectName(QStringLiteral("pct4"));
    group_currency_ = text_box(this, "txtgroupcur", 3);
    currencies_ = named(this, "ssdbgcur", new QTableWidget(0, 2));
    currencies_->setHorizontalHeaderLabels({QStringLiteral("Mandant"), QStringLiteral("Währung")});
    currencies_->horizontalHeader()->setSectionResizeMode(mandant_column, QHeaderView::Stretch);
    currencies_->horizontalHeader()->setSectionResizeMode(source_currency_column,
                                                          QHeaderView::ResizeToContents);
    // Tab moves on to the next control instead of stepping through the cells.
    currencies_->setTabKeyNavigation(false);
    rates_ = named(this, "ssdbgrates", new QTableWidget(0, 3));
    rates_->setHorizontalHeaderLabels(
        {QStringLiteral("Währung"), QStringLiteral("Periode"), QStringLiteral("Kurs")});
    rates_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rates_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    rates_->setTabKeyNavigation(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(caption_label(this, "lblgroupcur", QStringLiteral("Konzernwährung")), 0, 0);
    layout->addWidget(group_currency_, 0, 1);
    layout->addWidget(caption_label(this, "lblrates", QStringLiteral("Kurse")), 0, 2);
    layout->addWidget(currencies_, 1, 0, 1, 2);
    layout->addWidget(rates_, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    auto* commands = new QHBoxLayout;
    QPushButton* add = button(this, "cmdrateadd", QStringLiteral("&Hinzufügen"));
    QPushButton* remove = button(this, "cmdratedel", QStringLiteral("&Löschen"));
    QPushButton* import = button(this, "cmdrateimp", QStringLiteral("&Importieren..."));
    for (QPushButton* pushed : {add, remove, import}) {
        commands->addWidget(pushed);
    }
    commands->addStretch();
    layout->addLayout(commands, 2, 2);

    // editingFinished comes on Enter or when the box loses the focus, so a code is not checked
    // while half typed.
    connect(group_currency_, &QLineEdit::editingFinished, this,
            &CurrencyTab::group_currency_edited);
    connect(currencies_, &QTableWidget::cellChanged, this, &CurrencyTab::source_currency_edited);
    connect(rates_, &QTableWidget::cellChanged, this, &CurrencyTab::rate_edited);
    connect(add, &QPushButton::clicked, this, &CurrencyTab::add_rate);
    connect(remove, &QPushButton::clicked, this, &CurrencyTab::delete_rates);
    connect(import, &QPushButton::clicked, this, &CurrencyTab::import_rates);
}

void CurrencyTab::show_set(ConsolidationSet& set) {
    set_ = &set;
    // setText does not raise editingFinished, so this needs no guard like the one the grids have.
    group_currency_->setText(set.rules.group_currency);
    show_sources();
    show_rates();
}

void CurrencyTab::show_sources() {
    filling_ = true;
    currencies_->setRowCount(static_cast<int>(set_->source_mandants.size()));
    for (int row = 0; row < currencies_->rowCount(); ++row) {
        // The grid row is the index into source_mandants, and source_currency_edited finds the
        // source by it again; sorting or moving rows would give a currency to the wrong source.
        const SourceMandant& source = set_->source_mandants[static_cast<std::size_t>(row)];
        auto* mandant = new QTableWidgetItem(source.mandant_text);
        mandant->setFlags(mandant->flags() & ~Qt::ItemIsEditable);
        currencies_->setItem(row, mandant_column, mandant);
        currencies_->setItem(row, source_currency_column,
                             new QTableWidgetItem(set_->rules.currency_of(source.mandant_key)));
    }
    filling_ = false;
}

void CurrencyTab::show_rates() {
    if (!set_) {
        return;
    }
    filling_ = true;
    const CurrencyRates& all = set_->rules.rates;
    int rows = 0;
    // The rates are nested, periods under each currency, so the rows are counted first: two
    // currencies with 12 and 3 periods need 15 rows. Setting that count also drops surplus rows
    // left from the filling before.
    for (const auto& [currency, periods] : all) {
        rows += static_cast<int>(periods.size());
    }
    rates_->setRowCount(rows);
    int row = 0;
    for (const auto& [currency, periods] : all) {
        for (const auto& [period, rate] : in_period_order(periods)) {
            rates_->setItem(row, currency_column, new QTableWidgetItem(currency));
            rates_->setItem(row, period_column, new QTableWidgetItem(period));
            rates_->setItem(row, rate_column, new QTableWidgetItem(rate_display(rate)));
            ++row;
        }
    }
    filling_ = false;
}

void CurrencyTab::group_currency_edited() {
    const std::optional<QString> currency = currency_in(group_currency_->text());
    if (!set_ || !currency) {
        group_currency_->setText(set_ ? set_->rules.group_currency : QString());
        return;
    }
    // Typing "eur" where the set has "EUR" only tidies the box: no question about the rates and no
    // changed signal.
    if (*currency == set_->rules.group_currency) {
        group_currency_->setText(*currency);
        return;
    }
    // The rates are in the old currency; they go only where the user wants them to.
    if (!set_->rules.rates.empty() &&
        show_message(get_label(label::rates_go_with_currency) + u'\n' +
                         get_label(label::change_group_currency_anyway),
                     Buttons::yes_no, Icon::exclamation) != Answer::yes) {
        group_currency_->setText(set_->rules.group_currency);
        return;
    }
    group_currency_->setText(*currency);
    // The grid is filled again only after this call, so that it shows the rates the rules hold
    // under the new currency.
    set_->rules.set_group_currency(*currency);
    emit changed();
    show_rates();
}

void CurrencyTab::source_currency_edited(int row, int column) {
    if (filling_ || !set_ || column != source_currency_column ||
        row >= static_cast<int>(set_->source_mandants.size())) {
        return;
    }
    const QString key = set_->source_mandants[static_cast<std::size_t>(row)].mandant_key;
    const QTableWidgetItem* item = currencies_->item(row, column);
    const std::optional<QString> currency = currency_in(item ? item->text() : QString());
    // The currency is stored under the source's key, so a source with an empty key cannot be given
    // one. An unchanged currency raises no signal.
    if (currency && !key.isEmpty() && *currency != set_->rules.currency_of(key)) {
        set_->rules.set_currency(key, *currency);
        emit changed();
    }
    // Runs after a refused edit as well as an accepted one: the cell goes back to the stored
    // currency, or shows the new one as stored rather than as typed.
    show_sources();
}

bool CurrencyTab::take_rates() {
    // Collected apart from the rules, so that a bad row further down leaves the stored rates as
    // they were.
    CurrencyRates rates;
    for (int row = 0; row < rates_->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = rates_->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        if (text(currency_column).isEmpty() && text(period_column).isEmpty() &&
            text(rate_column).isEmpty()) {
            continue; // a row being filled in
        }
        // A row with only some of its cells filled is not skipped but checked like a whole one.
        const QString currency = text(currency_column).toUpper();
        const std::optional<RatePeriod> period = parse_rate_period(text(period_column));
        const std::optional<double> rate = parse_rate(text(rate_column));
        if (!is_currency_code(currency)) {
            say(get_label(label::currency_code_expected) + QStringLiteral(": ") +
                text(currency_column));
            return false;
        }
        if (!period) {
            say(get_label(label::rate_period_expected) + QStringLiteral(": ") +
                text(period_column));
            return false;
        }
        if (!rate) {
            say(get_label(label::rate_expected) + QStringLiteral(": ") + text(rate_column));
            return false;
        }
        // Rates are keyed by currency and period code, so of two rows for the same currency and
        // period the lower one wins: 1.1 followed by 1.2 keeps 1.2.
        rates[currency][rate_period_code(period->periodicity, period->period)] = *rate;
    }
    // Retyping a rate to the same value ends here without a signal. The result is still true,
    // since it says that the grid could be read, not that something changed.
    if (rates != set_->rules.rates) {
        set_->rules.rates = std::move(rates);
        emit changed();
    }
    return true;
}

void CurrencyTab::rate_edited(int row, int) {
    if (filling_ || !set_) {
        return;
    }
    // A new row is taken once it is whole.
    for (int column = currency_column; column <= rate_column; ++column) {
        const QTableWidgetItem* item = rates_->item(row, column);
        if (!item || item->text().trimmed().isEmpty()) {
            return;
        }
    }
    // The whole grid is read, not just this row. After a refusal the stored rates are put back,
    // which also takes away rows not yet accepted; an accepted grid keeps its row order and its
    // texts as typed.
    if (!take_rates()) {
        show_rates();
    }
}

void CurrencyTab::add_rate() {
    if (!set_) {
        return;
    }
    // Only the grid gets the new row; the rules take it through rate_edited once its three cells
    // are filled.
    append_typed_row(rates_);
}

void CurrencyTab::delete_rates() {
    // Nothing is deleted from the rules directly: the rows that remain are read back and replace
    // the stored rates. With no row removed, take_rates is not called.
    if (remove_selected_rows(rates_) && !take_rates()) {
        show_rates();
    }
}

void CurrencyTab::import_rates() {
    if (!set_) {
        return;
    }
    // The import needs the set's fiscal year, so it is checked before the user is sent to pick a
    // file.
    const std::optional<RateYear> year = rate_year_of(*set_);
    if (!year) {
        say(get_label(label::fiscal_year_begin_invalid));
        return;
    }
    const std::optional<ChosenFile> file = read_chosen_csv(this);
    if (!file) {
        return;
    }
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    auto imported = velukons::import_rates(set_->rules, file->bytes, *year);
    if (const auto* error = std::get_if<CsvError>(&imported)) {
        say_csv_error(file->path, *error);
        return;
    }
    const RateImport& import = std::get<RateImport>(imported);
    emit changed();
    show_rates();
    QString text = get_label(label::rates_imported) + u' ' + QString::number(import.taken);
    // Entries the import found no rate for do not make it fail; they are listed on a second line
    // under the number taken.
    if (!import.without_rate.isEmpty()) {
        text += u'\n' + get_label(label::no_rate) + u' ' +
                import.without_rate.join(QStringLiteral(", "));
    }
    show_message(text, Buttons::ok_only, Icon::information);
}

} // namespace velukons
