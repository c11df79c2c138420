/*
 * Lets the user choose the BAB and the consolidation options of one source row and writes the
 * answers back into its field list. open_bab_det drives the sequence: get a session, activate the
 * row's Mandant, read its BAB versions into tab-separated rows, then fill, run and read the
 * dialog. Inside the dialog the widgets themselves hold the state, including disabled ones for the
 * BAB key, the design key and the changed mark. show_fields has to run before exec, because it
 * sets the texts that later edits are compared with and decides through check_bab whether OK is
 * enabled.
 */
#include "gui/source_details.h"

#include "booking/booking_state.h"
#include "common/error_box.h"
#include "common/labels.h"
#include "contract/master_data_operations.h"
#include "gui/apply_labels.h"
#include "gui/form_controls.h"
#include "gui/form_position_widgets.h"
#include "gui/help_window.h"
#include "gui/multi_column_combo.h"
#include "platform/front_end.h"
#include "run/period_check.h"
#include "server/mandant_access.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"
#include "set/group_rules.h"
#include "set/source_row.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace velukons {
namespace {

// check_bab sets either this style or fit_style at each outcome, so the warning look goes away
// again once a fitting BAB is picked.
const QString misfit_style = QStringLiteral("color: red; background-color: #FFC080");
const QString fit_style;

// Blanks around the digits are ignored and a text that is no number gives 0, as toInt does on
// failure: " 1 " gives 1, "x" gives 0. Callers test for non-zero, so -1 counts as set too.
int flag_of(const QString& field) {
    return field.trimmed().isEmpty() ? 0 : field.trimmed().toInt();
}

// A typed text of the row: never the row's field separator, never longer than the row allows.
void limit_to_row(QLineEdit* edit, int field) {
    edit->setMaxLength(source_field_limit(field));
    // The pattern has to match the whole text, so a single U+00FF anywhere refuses the input. A
    // validator acts on what the user enters; setText passes it by, though not the maximum length.
    static const QRegularExpression without_separator(QStringLiteral("[^\\x{ff}]*"));
    edit->setValidator(new QRegularExpressionValidator(without_separator, edit));
}

} // namespace

SourceDetailsDialog::SourceDetailsDialog(const QString& diagnostic_level, const PeriodFrame& frame)
    : frame_(frame) {
    setObjectName(QStringLiteral("Konsdetman"));
    setWindowTitle(QStringLiteral("Mandantendetails"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(named(this, "Label1", new QLabel(QStringLiteral("BAB auswählen"))), 0, 0);
    babs_ = named(this, "SSDBC1", new MultiColumnCombo(4));
    // Editable with a read-only line: the user can only pick from the list, while show_fields can
    // still display a stored BAB name that matches no entry.
    babs_->setEditable(true);
    babs_->lineEdit()->setReadOnly(true);
    layout->addWidget(babs_, 0, 1, 1, 2);
    layout->addWidget(named(this, "Label4", new QLabel(QStringLiteral("LBerechnungsbasis"))), 1, 0);
    basis_ = named(this, "perbase", new QLineEdit);
    basis_->setReadOnly(true);
    basis_->setStyleSheet(fit_style);
    layout->addWidget(basis_, 1, 1, 1, 2);
    centres_ = check_box(this, "ck2", QStringLiteral("Kostenstellen konsolidieren"));
    combine_ = check_box(this, "ck4", QStringLiteral("Kostenstellen zusamenfassen"));
    account_label_ = caption_label(
        this, "ktnrlab", QStringLiteral("Kontonummer der zusammengefassten Kostenstellen"));
    account_ = text_box(this, "ktnr");
    account_->setAlignment(Qt::AlignRight);
    limit_to_row(account_, 12);
    objects_ = check_box(this, "ck3", QStringLiteral("Kostenträger konsolidieren"));
    layout->addWidget(centres_, 2, 0, 1, 3);
    layout->addWidget(combine_, 3, 0, 1, 3);
    layout->addWidget(account_label_, 4, 0, 1, 2);
    layout->addWidget(account_, 4, 2);
    layout->addWidget(objects_, 5, 0, 1, 3);
    auto* booking = new QGroupBox(this);
    auto* b = new QGridLayout(booking);
    b->addWidget(named(booking, "Label2", new QLabel(QStringLiteral("Buchungstext"))), 0, 0);
    text_ = named(booking, "Text1",
                  new QLineEdit(QStringLiteral("Buchungstext der Konsolidierungsbuchung")));
    limit_to_row(text_, 10);
    b->addWidget(text_, 0, 1);
    mandant_in_text_ =
        check_box(booking, "ck1", QStringLiteral("Mandant in Buchugstext aufnehmen"));
    b->addWidget(mandant_in_text_, 1, 0, 1, 2);
    b->addWidget(named(booking, "Label3", new QLabel(QStringLiteral("Beispiel"))), 2, 0);
    example_ = named(booking, "Text2", new QLineEdit);
    example_->setReadOnly(true);
    example_->setStyleSheet(QStringLiteral("background-color: #E0E0E0"));
    b->addWidget(example_, 2, 1);
    layout->addWidget(booking, 6, 0, 1, 3);
    layout->addWidget(caption_label(this, "lblshare", QStringLiteral("Anteil %")), 7, 0);
    share_ = text_box(this, "txtshare", 6);
    share_->setAlignment(Qt::AlignRight);
    layout->addWidget(share_, 7, 2);
    ok_ = named(this, "Command1", new QPushButton(QStringLiteral("&OK")));
    ok_->setDefault(true);
    auto* cancel = named(this, "Command2", new QPushButton(QStringLiteral("&Abbrechen")));
    auto* help = named(this, "cmdHelp", new QPushButton(get_label(label::help_menu)));
    connect(help, &QPushButton::clicked, this, [] { show_help(300); });
    layout->addWidget(ok_, 0, 3);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(help, 2, 3);
    bab_key_ = named(this, "babkey", new QLineEdit);
    design_key_ = named(this, "deskey", new QLineEdit);
    mandant_ = text_box(this, "velumnd");
    saved_ = named(this, "savchk", new QCheckBox(QStringLiteral("Saving")));
    // Both levels reveal the internal fields and the key columns of the list; 99 also makes
    // open_bab_det show a message for each BAB record it reads.
    const bool diagnostic = diagnostic_level == u"98" || diagnostic_level == u"99";
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{bab_key_, design_key_, mandant_, saved_}) {
        hidden->setEnabled(false);
        hidden->setVisible(diagnostic);
        // columnCount is read anew in each pass and grows with each widget, so the four land side
        // by side in row 8: the buttons end at column 3, and these take columns 4 to 7.
        layout->addWidget(hidden, 8, layout->columnCount());
    }
    babs_->set_column_hidden(2, !diagnostic);
    babs_->set_column_hidden(3, !diagnostic);

    // activated, like clicked and textEdited below, comes only from the user. show_fields can
    // therefore set the widgets without marking the row as changed.
    connect(babs_, &QComboBox::activated, this, &SourceDetailsDialog::bab_picked);
    connect(mandant_in_text_, &QCheckBox::clicked, this, [this] {
        mark_changed();
        update_example();
    });
    connect(text_, &QLineEdit::textEdited, this, &SourceDetailsDialog::update_example);
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the box merely loses the focus, so only a text that
        // differs from the last accepted one counts as a change.
        if (text_->text() != text_on_entry_) {
            mark_changed();
            text_on_entry_ = text_->text();
        }
    });
    connect(account_, &QLineEdit::editingFinished, this, [this] {
        if (account_->text() != account_on_entry_) {
            mark_changed();
            account_on_entry_ = account_->text();
        }
    });
    connect(centres_, &QCheckBox::clicked, this, [this](bool checked) {
        mark_changed();
        combine_->setVisible(checked);
        // combine_ has to be cleared along with its hiding, or confirm would demand an account
        // number for an option the user no longer sees. setChecked sends no clicked signal, so the
        // account box and its label are hidden here as well.
        if (!checked) {
            combine_->setChecked(false);
            account_->hide();
            account_label_->hide();
        }
    });
    connect(objects_, &QCheckBox::clicked, this, &SourceDetailsDialog::mark_changed);
    connect(combine_, &QCheckBox::clicked, this, [this](bool checked) {
        mark_changed();
        account_->setVisible(checked);
        account_label_->setVisible(checked);
    });
    connect(ok_, &QPushButton::clicked, this, &SourceDetailsDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] {
        saved_->setChecked(false);
        reject();
    });
    load_frmpos(this, 0, 0, 7080, 5430);
    set_help_context(this, 300);
    apply_labels(this);
}

// The check box is the changed flag itself, not a display of it. Edits of the share don't come
// through here; open_bab_det compares the share separately.
void SourceDetailsDialog::mark_changed() {
    saved_->setChecked(true);
}

bool SourceDetailsDialog::changed() const {
    return saved_->isChecked();
}

// Missing fields read as empty because value() tolerates an index past the end. Call it once per
// dialog, since the window title is extended by each call.
void SourceDetailsDialog::show_fields(const QStringList& f, const QStringList& bab_rows) {
    mandant_text_ = f.value(0);
    if (!f.value(2).isEmpty()) {
        babs_->setEditText(f.value(2));
        bab_key_->setText(f.value(5));
        // The period check below reads the design's record when the row names one.
        design_key_->setText(f.value(11));
    }
    {
        // Inserting into an empty combo box can make its first row current, and clearing the
        // selection empties the line. The shown text is therefore saved first, the index reset to
        // -1 after filling, and the text put back last.
        const QSignalBlocker quiet(babs_);
        const QString shown = babs_->currentText();
        babs_->remove_all();
        for (const QString& row : bab_rows) {
            babs_->add_row(row);
        }
        babs_->setCurrentIndex(-1);
        babs_->setEditText(shown);
    }
    // A row without a BAB starts with the first one on offer. Split at the tabs, the entry has the
    // description at 0, the date at 1, the key at 2 and the design key at 3.
    if (f.value(2).isEmpty() && !bab_rows.isEmpty()) {
        const QStringList first = bab_rows.first().split(u'\t');
        babs_->setEditText(first.value(0));
        bab_key_->setText(first.value(2));
        design_key_->setText(first.value(3));
    }
    // Needs both key boxes filled, because check_bab reads design_key_ itself when the BAB was not
    // picked by the user.
    check_bab(bab_key_->text(), false);
    setWindowTitle(windowTitle() + u' ' + f.value(0) + u' ' + f.value(1));
    mandant_->setText(f.value(0));
    mandant_in_text_->setChecked(flag_of(f.value(6)) != 0);
    centres_->setChecked(flag_of(f.value(7)) != 0);
    objects_->setChecked(flag_of(f.value(8)) != 0);
    // A stored combine flag shows the option even if the cost centre flag is off: fields 7 = "0"
    // and 9 = "1" give a visible, checked box.
    const bool combined_shown = centres_->isChecked() || flag_of(f.value(9)) != 0;
    combine_->setVisible(combined_shown);
    combine_->setChecked(combined_shown && flag_of(f.value(9)) != 0);
    account_->setVisible(combined_shown);
    account_label_->setVisible(combined_shown);
    text_->setText(f.value(10).isEmpty() ? get_label(label::booking_text_tip) : f.value(10));
    update_example();
    account_->setText(f.value(12));
    // Taken from the boxes and not from the fields, so a default text or one cut to the maximum
    // length is not mistaken for an edit when the focus first leaves the box.
    text_on_entry_ = text_->text();
    account_on_entry_ = account_->text();
    saved_->setChecked(false);
}

// Compares the periods of the BAB with those of the set. A misfit blocks OK until a pick passes
// the check; picked chooses the wording of the warning and whether the design's record is
// consulted.
void SourceDetailsDialog::check_bab(const QString& key, bool picked) {
    QString mask, letter;
    qint32 number1 = 0, number2 = 0;
    bool failed = false;
    read_vts(key, mask, letter, number1, number2, failed);
    bool misfit = false;
    check_period_mask(mask, letter, frame_.fiscal_year_begin, frame_.fiscal_year_end,
                      frame_.periodicity_code, frame_.cutoff_date, misfit);
    if (misfit) {
        basis_->setStyleSheet(misfit_style);
        basis_->setText(picked ? get_label(label::chosen_bab_does_not_fit_set)
                               : get_label(label::bab_does_not_fit_set_periodicity));
        ok_->setEnabled(false);
        return;
    }
    basis_->setStyleSheet(fit_style);
    basis_->setText(periodicity_label(letter));
    // The period check has already used the key's own record; only the displayed periodicity is
    // taken from the design's. With key "7" and design key "3" the check uses 7 and the label 3;
    // without a design key 7 is read again.
    if (!picked) {
        read_vts(design_key_->text().isEmpty() ? key : design_key_->text(), mask, letter, number1,
                 number2, failed);
        basis_->setText(periodicity_label(letter));
    }
    ok_->setEnabled(true);
}

// The key boxes are updated before the check, as fields_after_ok reads them later. Picking the
// entry that is already shown marks a change too, since activated is sent for it as well.
void SourceDetailsDialog::bab_picked(int index) {
    bab_key_->setText(babs_->column_text(index, 2));
    design_key_->setText(babs_->column_text(index, 3));
    mark_changed();
    check_bab(bab_key_->text(), true);
}

void SourceDetailsDialog::update_example() {
    example_->setText(
        record_booking_text(text_->text(), mandant_text_, mandant_in_text_->isChecked()));
}

// Checks the account and the BAB; the share is checked afterwards in done, which accept() calls. A
// refusal simply returns and leaves the dialog open.
void SourceDetailsDialog::confirm() {
    if (combine_->isChecked() && account_->text().trimmed().isEmpty()) {
        show_message(get_label(label::enter_combined_account_1) + u'\n' +
                         get_label(label::enter_combined_account_2),
                     Buttons::ok_only, Icon::exclamation);
        account_->setFocus();
        return;
    }
    // For an editable combo box this is the text of the line, so a stored BAB that is not in the
    // list passes.
    if (babs_->currentText().isEmpty()) {
        show_message(u'\n' + get_label(label::choose_a_bab) + QStringLiteral("\n\n") +
                     get_label(label::without_bab_1) + u' ' + get_label(label::without_bab_2) +
                     u'\n');
        return;
    }
    accept();
}

QStringList SourceDetailsDialog::fields_after_ok(QStringList f) const {
    // Padding makes the indexes up to 13 valid: a list of 12 gets two empty fields. Fields 0, 1, 3
    // and 4 are handed back as they came.
    while (f.size() < 14) {
        f << QString();
    }
    const auto state = [](const QCheckBox* box) {
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    f[2] = babs_->currentText();
    f[5] = bab_key_->text();
    f[6] = state(mandant_in_text_);
    f[7] = state(centres_);
    f[8] = state(objects_);
    f[9] = state(combine_);
    f[10] = text_->text();
    f[11] = design_key_->text();
    f[12] = account_->text();
    f[13] = basis_->text();
    return f;
}

// Every way out (OK, Cancel, Escape, the frame's close button) passes here; closeEvent alone
// misses OK and Cancel.
void SourceDetailsDialog::show_share(int share) {
    // Kept as the fallback for share_after_ok. The unit is hundredths of a percent, so 2550 stands
    // for 25.5 %.
    share_on_entry_ = share;
    share_->setText(share_display(share));
}

// After OK the text can be parsed, because done refuses it otherwise; the fallback matters when
// the dialog ended in another way.
int SourceDetailsDialog::share_after_ok() const {
    return parse_share(share_->text()).value_or(share_on_entry_);
}

void SourceDetailsDialog::done(int result) {
    // Only OK demands a valid share, so Cancel works with a half-typed one. Returning without
    // QDialog::done keeps exec running.
    if (result == QDialog::Accepted && !parse_share(share_->text())) {
        show_message(get_label(label::share_invalid), Buttons::ok_only, Icon::exclamation);
        share_->setFocus();
        share_->selectAll();
        return;
    }
    save_frmpos(this);
    QDialog::done(result);
}

void open_bab_det(QStringList& fields, QString& login_user, QString& login_password,
                  const QString& diagnostic_level, int store_profile, QString& profile_name,
                  const PeriodFrame& frame, bool& keep, bool& changed, int& share) {
    // Set first so that a return on a failed step hands the row back untouched and kept. keep
    // turns false only on Cancel in the message about missing BABs or when the dialog ends without
    // OK.
    keep = true;
    changed = false;
    try {
        // The login runs only without a session; a true result from it ends the call.
        if (!server_session().logged_in &&
            server_login(login_user, login_password, static_cast<qint16>(store_profile),
                         &profile_name)) {
            return;
        }
        QString active;
        bool failed = false;
        read_act_ces(active, failed);
        if (failed) {
            return;
        }
        // With an existing session server_login was skipped and could not fill in the profile
        // name, so it is brought into line here.
        if (active != profile_name) {
            profile_name = active;
        }
        // True means stop here, whereas open_vts_dataset below stops on false. The Mandant has to
        // be active first, because the dataset call is not told which one to list.
        if (set_act_man_byr(fields.value(3), fields.value(4))) {
            return;
        }
        qint32 count = 0;
        if (!open_vts_dataset(count)) {
            return;
        }
        AutomationObject& master_data = velusvr(ServerSlot::master_data);
        if (count == 0) {
            // Cancel drops a row that would go without a BAB; OK keeps the row as it is.
            if (front_end().message_box({u'\n' + get_label(label::no_babs) + u'\n',
                                         Buttons::ok_cancel, Icon::none, DefaultButton::first,
                                         get_label(label::bab_choice)}) == Answer::cancel) {
                keep = false;
            }
            return;
        }
        QStringList rows;
        // Rows count from 1. One failing record ends the call without the dialog, even if earlier
        // ones were read.
        for (qint32 i = 1; i <= count; ++i) {
            contract::GetVtsInfo2 version;
            contract::blank_texts(version, 255);
            version.row = i;
            // Set after blank_texts so that this length is the one that stays.
            version.file_name = QString(250, u' ');
            const qint16 rc = contract::call(master_data, version);
            const QString& key = version.key;
            const QString& file = version.file_name;
            const QString& description = version.description;
            const QString& date = version.date;
            const QString& type = version.type;
            const qint32 design = version.design_key;
            const qint32 vts = version.vts_number;
            if (rc != 0) {
                velu_error(QStringLiteral("get_vts_info2"), rc);
                return;
            }
            if (diagnostic_level == u"99") {
                show_message(QStringLiteral("Return von Function: get_vts_info2\n\nAnzahl VTS :   "
                                            "%1 von %2\nvkey:    %3\nvfname:    %4\nvbez:    %5\n"
                                            "vdat:    %6\nvtyp:    %7\nvtv:    %8\nvvts:    %9\n")
                                 .arg(i)
                                 .arg(count)
                                 .arg(key.trimmed(), file.trimmed(), description.trimmed(),
                                      date.trimmed(), type.trimmed())
                                 .arg(design)
                                 .arg(vts) +
                             QStringLiteral("vtv:    %1\nvcount:     %2\nret:     %3\n")
                                 .arg(design)
                                 .arg(count)
                                 .arg(rc));
            }
            // The column order is shared with show_fields and bab_picked, which take the key from
            // 2 and the design key from 3. "Plan", "0124", "7" and 3 become "Plan\t0124\t7\t3".
            rows << description.trimmed() + u'\t' + date.trimmed() + u'\t' + key.trimmed() + u'\t' +
                        QString::number(design);
        }
        SourceDetailsDialog dialog(diagnostic_level, frame);
        dialog.show_fields(fields, rows);
        dialog.show_share(share);
        if (dialog.exec() != QDialog::Accepted) {
            keep = false;
            return;
        }
        fields = dialog.fields_after_ok(fields);
        // The share has to be compared before the next statement overwrites the old value.
        changed = dialog.changed() || dialog.share_after_ok() != share;
        share = dialog.share_after_ok();
        // The BAB's name comes from the server and may hold what a row cannot.
        if (fit_source_fields(fields)) {
            show_message(get_label(label::adapted_for_set) + u'\n' + fields.value(2),
                         Buttons::ok_only, Icon::information);
        }
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("open_bab_det"), error);
    }
}

} // namespace velukons
