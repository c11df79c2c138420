/*
 * Lets the user pick a Mandant and one of its fiscal years in a modal dialog and makes both active
 * on the server. choose_mand logs in if needed, has load fill the lists and then runs the dialog.
 * The server keeps the active Mandant itself, so SetActMan has to go out before load_gman asks for
 * fiscal years. Each list text starts with the server's row number, and through it the key is
 * found again. The choice ends up in the server session, while the Tag tells confirmed from
 * cancelled.
 */
#include "gui/mandant_chooser.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "contract/mandant_operations.h"
#include "gui/apply_labels.h"
#include "gui/multi_column_combo.h"
#include "gui/window_placement.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velukons {
namespace {

// The row number at the start of a list text "n / ...".
int row_of(const QString& text) {
    // Only the part before the first " / " counts, so "3 / Nord / West" gives 3. An empty text
    // gives 0, which key_at answers with an empty key.
    return text.section(QStringLiteral(" / "), 0, 0).trimmed().toInt();
}

// Rows count from 1 and the vector from 0, so row 3 reads keys[2]. Row 0 and rows past the end
// give an empty key instead of a read outside the vector.
QString key_at(const std::vector<QString>& keys, int row) {
    return row >= 1 && row <= static_cast<int>(keys.size())
               ? keys[static_cast<std::size_t>(row - 1)]
               : QString();
}

// A text that does not parse as a date is shown trimmed as it came, so the fiscal year still gets
// its line.
QString shown_date(const QString& text) {
    const auto date = parse_date_time(text);
    return date ? format_date(date->date(), QStringLiteral("dd.mm.yyyy")) : text.trimmed();
}

AutomationObject& main_object() {
    return velusvr(ServerSlot::session);
}

} // namespace

MandantChooser::MandantChooser(const QString& excluded_key)
    : excluded_key_(excluded_key), mandants_(new MultiColumnCombo(2, this)),
      fiscal_years_(new MultiColumnCombo(2, this)), mandant_key_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("VELUMand"));
    setWindowTitle(QStringLiteral("VELUDA Mandanten Selektion"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* mandant_label = new QLabel(QStringLiteral("Mandant"), this);
    mandant_label->setObjectName(QStringLiteral("Label1"));
    auto* year_label = new QLabel(QStringLiteral("Geschäftsjahr"), this);
    year_label->setObjectName(QStringLiteral("Label2"));
    mandants_->setObjectName(QStringLiteral("Combo1"));
    mandants_->setToolTip(QStringLiteral("Auswählen des Mandante"));
    mandants_->setMinimumWidth(320);
    // Column 1 carries the key in the model without showing it in the drop-down list.
    mandants_->set_column_hidden(1, true);
    fiscal_years_->setObjectName(QStringLiteral("Combo2"));
    fiscal_years_->setToolTip(
        QStringLiteral("Auswählen eines Geschäftsjahres im selektierten Mandanten"));
    fiscal_years_->set_column_hidden(1, true);
    // Hidden field that hands mandant_text_changed the key to send; it has to be set before that
    // method is called directly.
    mandant_key_->setObjectName(QStringLiteral("mank"));
    mandant_key_->hide();
    auto* choose = new QPushButton(QStringLiteral("Auswählen"), this);
    choose->setObjectName(QStringLiteral("Command1"));
    choose->setDefault(true);
    choose->setToolTip(QStringLiteral("Selektierter Mandant aktivieren "));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setToolTip(QStringLiteral("Abbrechen der Auswahl von Mandanten"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(mandant_label, 0, 0);
    layout->addWidget(mandants_, 0, 1, 1, 2);
    layout->addWidget(year_label, 1, 0);
    layout->addWidget(fiscal_years_, 1, 1, 1, 2);
    layout->addWidget(choose, 2, 1);
    layout->addWidget(cancel, 2, 2);
    // Ties the window size to the layout, so it follows the texts and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated comes only from a choice by the user, currentTextChanged also from changes made by
    // code. That is why load_man blocks the signals of mandants_ while it fills the list.
    connect(mandants_, &QComboBox::activated, this, &MandantChooser::mandant_picked);
    connect(mandants_, &QComboBox::currentTextChanged, this, &MandantChooser::mandant_text_changed);
    connect(fiscal_years_, &QComboBox::activated, this, &MandantChooser::fiscal_year_picked);
    connect(choose, &QPushButton::clicked, this, &MandantChooser::confirm);
    connect(cancel, &QPushButton::clicked, this, &MandantChooser::reject);
}

QString MandantChooser::mandant_text() const {
    return mandants_->currentText();
}

QString MandantChooser::fiscal_year_text() const {
    return fiscal_years_->currentText();
}

// Mandants come before fiscal years, because load_man activates the Mandant whose years load_gman
// then reads. A failure goes through reject, which sets the Tag to "True" and so keeps choose_mand
// from showing the dialog. Centring comes last, once texts and labels have settled the size.
void MandantChooser::load() {
    tag_ = QStringLiteral("False");
    const bool mandants_failed = load_man();
    apply_labels(this);
    if (mandants_failed) {
        reject();
        return;
    }
    if (load_gman()) {
        reject();
        return;
    }
    center_on_screen(this);
}

bool MandantChooser::load_man() {
    {
        // Without the blocker, emptying the list would run mandant_text_changed and send a Mandant
        // to the server.
        const QSignalBlocker quiet(mandants_);
        mandants_->remove_all();
    }
    mandant_keys_.clear();
    AutomationObject& server = main_object();
    contract::GetManCount counted;
    qint16 rc = contract::call(server, counted);
    if (rc != 0) {
        velu_error(QStringLiteral("man_count"), rc);
        return true;
    }
    const qint32 count = counted.count;
    // The keys get one slot per server row, and a negative count is taken as 0 because it would
    // turn into a huge size.
    mandant_keys_.assign(static_cast<std::size_t>(std::max(count, 0)), QString());
    rc = contract::call(server, contract::CreateManDs{});
    if (rc != 0) {
        velu_error(QStringLiteral("create_man_ds"), rc);
        return true;
    }
    for (qint32 d = 1; d <= count; ++d) {
        contract::GetManInfo mandant;
        contract::blank_texts(mandant, 250);
        mandant.row = d;
        rc = contract::call(server, mandant);
        if (rc != 0) {
            velu_error(QStringLiteral("man_info"), rc);
            return true;
        }
        const QString key = mandant.key.trimmed();
        // The key is stored even for the excluded Mandant, so the vector stays in step with the
        // row numbers. With row 2 of 3 excluded the list shows "1 / ..." and "3 / ...", and
        // picking the second line still reads slot 2, the key of row 3.
        mandant_keys_[static_cast<std::size_t>(d - 1)] = key;
        if (!excluded_key_.isEmpty() && key == excluded_key_) {
            continue;
        }
        const QString first_column =
            QStringLiteral("%1 / %2").arg(d).arg(mandant.description.trimmed());
        {
            // QComboBox selects the first row added to an empty list by itself; blocked signals
            // keep that from reaching the server before mandant_key_ is set.
            const QSignalBlocker quiet(mandants_);
            mandants_->add_row(first_column + u'\t' + key);
        }
        // Testing the list's count rather than d == 1 also works when row 1 is the excluded one.
        // It holds once, since later rows raise the count.
        if (mandants_->count() == 1) {
            // Setting the list's text makes the first Mandant active, so that the fiscal years
            // shown at opening are always the shown Mandant's.
            mandant_key_->setText(key);
            {
                const QSignalBlocker quiet(mandants_);
                mandants_->setCurrentIndex(0);
            }
            mandant_text_changed();
        }
    }
    return false;
}

// The calls name no Mandant, so the answer belongs to the one last made active. Old rows and keys
// are dropped first, which means a failure partway leaves only the new Mandant's years read so
// far.
bool MandantChooser::load_gman() {
    const QSignalBlocker quiet(fiscal_years_);
    fiscal_years_->remove_all();
    fiscal_year_keys_.clear();
    AutomationObject& server = main_object();
    contract::GetByrCount counted;
    qint16 rc = contract::call(server, counted);
    if (rc != 0) {
        velu_error(QStringLiteral("byr_count"), rc);
        return true;
    }
    const qint32 count = counted.count;
    fiscal_year_keys_.assign(static_cast<std::size_t>(std::max(count, 0)), QString());
    rc = contract::call(server, contract::CreateByrDs{});
    if (rc != 0) {
        velu_error(QStringLiteral("create_byr_ds"), rc);
        return true;
    }
    for (qint32 i = 1; i <= count; ++i) {
        contract::GetByrInfo year;
        contract::blank_texts(year, 200);
        year.row = i;
        rc = contract::call(server, year);
        if (rc != 0) {
            velu_error(QStringLiteral("byr_info"), rc);
            return true;
        }
        fiscal_year_keys_[static_cast<std::size_t>(i - 1)] = year.key.trimmed();
        fiscal_years_->add_row(QStringLiteral("%1 / %2 - %3")
                                   .arg(i)
                                   .arg(shown_date(year.begin), shown_date(year.end)) +
                               u'\t' + year.key.trimmed());
    }
    // Without fiscal years nothing is selected, the text stays empty and confirm refuses to go on.
    fiscal_years_->setCurrentIndex(count > 0 ? 0 : -1);
    return false;
}

// Fetches the key by row number, activates that Mandant and reloads the years to match. If the
// years cannot be read, the dialog closes as cancelled.
void MandantChooser::mandant_picked() {
    try {
        const QString key = key_at(mandant_keys_, row_of(mandants_->currentText()));
        mandant_key_->setText(key);
        const qint16 rc = contract::call(main_object(), contract::SetActMan{key});
        if (rc != 0) {
            velu_error(QStringLiteral("act_man"), rc);
            return;
        }
        server_session().chosen_man_key = key;
        if (load_gman()) {
            reject();
        }
    } catch (const RunTimeError& error) {
        // Errors are shown here because an exception must not travel through Qt's event loop.
        show_error(QStringLiteral("Combo1_Click"), error);
    }
}

void MandantChooser::mandant_text_changed() {
    try {
        const qint16 rc = contract::call(main_object(), contract::SetActMan{mandant_key_->text()});
        if (rc != 0) {
            velu_error(QStringLiteral("act_man"), rc);
            return;
        }
        // The session's key follows the list at once, not only on confirming, so cancelling does
        // not bring back the earlier one.
        server_session().chosen_man_key = key_at(mandant_keys_, row_of(mandants_->currentText()));
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("Combo1_Change"), error);
    }
}

void MandantChooser::fiscal_year_picked() {
    if (fiscal_years_->currentText().isEmpty()) {
        show_message(u'\n' + get_label(label::mandant_without_fiscal_year_1) + u' ' +
                     get_label(label::mandant_without_fiscal_year_2) + QStringLiteral("\n\n") +
                     get_label(label::choose_other_mandant_1) + u' ' +
                     get_label(label::choose_other_mandant_2) + u'\n');
    }
    front_end().run_pending_events();
}

void MandantChooser::confirm() {
    try {
        // An empty text means that nothing is selected; both lists need a choice before the server
        // is told.
        if (mandants_->currentText().isEmpty() || fiscal_years_->currentText().isEmpty()) {
            const QString line = get_label(label::choose_mandant_and_year_1) + u' ' +
                                 get_label(label::choose_mandant_and_year_2);
            show_message(u'\n' + line + QStringLiteral("\n\n") + line + u'\n');
            return;
        }
        const QString key = key_at(fiscal_year_keys_, row_of(fiscal_years_->currentText()));
        const qint16 rc = contract::call(main_object(), contract::SetActByr{key});
        // A refused fiscal year leaves the dialog open, so the user can pick another or cancel.
        if (rc != 0) {
            velu_error(QStringLiteral("act_byr"), rc);
            return;
        }
        server_session().chosen_byr_key = key;
        tag_ = QStringLiteral("False");
        accept();
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("Command1_Click"), error);
    }
}

// The Cancel button, the Esc key, the window's close button and failed loading all end here, so
// the Tag reads "True" on each of these ways out.
void MandantChooser::reject() {
    tag_ = QStringLiteral("True");
    QDialog::reject();
}

bool choose_mand(const QString& excluded_key) {
    ServerSession& session = server_session();
    if (!session.logged_in) {
        if (server_login(session.login_user, session.login_password)) {
            return false;
        }
    }
    MandantChooser chooser(excluded_key);
    try {
        chooser.load();
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("choose_mand"), error);
        return true;
    }
    // load may already have cancelled. The Tag is tested again afterwards because exec can change
    // it.
    if (chooser.tag() == u"False") {
        chooser.exec();
    }
    if (chooser.tag() == u"True") {
        return true;
    }
    // The texts are stored only after confirming, and have to be read while the chooser still
    // exists.
    session.chosen_man_text = chooser.mandant_text();
    session.chosen_byr_text = chooser.fiscal_year_text();
    return false;
}

} // namespace velukons
