/*
 * Lets the user edit one consolidation set: set_ holds the values, and the controls are a view of
 * it. build creates the controls and notes for most fields and check boxes which member of set_
 * each one shows. show_values writes set_ into the controls, while the handlers from typed_field
 * and connect_fields carry the user's input back and mark the set as modified. While show_values
 * writes, loading_ is up, so that filling the controls does not count as editing.
 * show_option_rules runs after each fill and each click on an option; it hides or shows dependent
 * controls and also corrects set_ itself.
 */
#include "gui/set_editor.h"

#include "common/error_box.h"
#include "common/form_position.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/recent_files.h"
#include "common/settings_store.h"
#include "gui/apply_labels.h"
#include "gui/currency_tab.h"
#include "gui/elimination_tab.h"
#include "gui/figures_window.h"
#include "gui/form_controls.h"
#include "gui/mapping_tab.h"
#include "gui/multi_column_combo.h"
#include "gui/text_selection.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "set/cutoff_periods.h"
#include "set/last_run.h"
#include "set/set_file.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velukons {
namespace {

// The fourteen fields of a row, and the source's share.
const QStringList column_names = {"Mandant", "Geschäftsjahr", "BAB",    "mank",    "mangk",
                                  "babkey",  "ck1det",        "ck2det", "ck3det",  "ck4det",
                                  "buchdet", "deskey",        "ktnr",   "pertime", "Anteil %"};
// The share stands behind the source's own fields: with fourteen fields in columns 0 to 13 it gets
// column 14, the last of column_names. A field added to the source needs a heading before "Anteil
// %", or headings and contents drift apart.
constexpr int share_column = source_field_count;

// The cut-off list is built when it opens: by the mouse, or by Alt+Down or F4.
bool opens_list(QEvent* event) {
    // The event is only looked at here. eventFilter passes it on afterwards, so the combo box
    // opens its list itself, by then freshly filled.
    if (event->type() == QEvent::MouseButtonPress) {
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Up counts as well as Alt+Down. Without Alt the arrow keys are left alone and the list is
    // not rebuilt.
    return key->key() == Qt::Key_F4 || ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                                        key->modifiers().testFlag(Qt::AltModifier));
}

void set_visible(const std::vector<QWidget*>& controls, bool shown) {
    for (QWidget* control : controls) {
        control->setVisible(shown);
    }
}

} // namespace

// The order matters. The window title becomes base_caption_ only after apply_labels has run, and
// open_by_tag needs it for the caption with the path. The values are shown before connect_fields
// attaches most handlers. When open_by_tag gives up, construction still runs to its end with
// abandoned_ set.
SetEditor::SetEditor(const QString& tag) {
    setObjectName(QStringLiteral("KonsFrm"));
    setWindowTitle(QStringLiteral("VELUDA Konsolidierungsset"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    apply_labels(this);
    base_caption_ = windowTitle();
    periodicity_->setCurrentIndex(-1);
    open_by_tag(tag);
    const QString level = debug_setting();
    const bool diagnostic = level == u"98" || level == u"99";
    // Columns 3 to 12 run from "mank" to "ktnr" and show only at level 98 or 99. The name, year,
    // BAB, periodicity and share columns stay visible at any level.
    for (int column = 3; column <= 12; ++column) {
        grid_->setColumnHidden(column, !diagnostic);
    }
    set_visible(diagnostic_controls_, diagnostic);
    show_values();
    connect_fields();
    modified_ = false;
    saving_->setChecked(false);
    // The divisions come out even: 757 by 494.
    setMinimumSize(11355 / 15, 7410 / 15);
}

// Creates a check box and enters it in flag_boxes_, from which show_values sets it, connect_fields
// connects it and box_of finds it. A box made after connect_fields has run would show its value
// but never write it back. With marks_modified false a click still changes the set, but does not
// mark it as modified.
QCheckBox* SetEditor::flag_box(QWidget* parent, const char* name, const QString& text,
                               int ConsolidationSet::*member, bool marks_modified) {
    QCheckBox* box = check_box(parent, name, text);
    flag_boxes_.push_back({box, member, marks_modified});
    return box;
}

// Compares pointers to members, so a box is found by the value it shows and not by its object
// name. Callers use the result without testing for null, so a member asked for here must have been
// given to flag_box in build.
QCheckBox* SetEditor::box_of(int ConsolidationSet::*member) const {
    for (const FlagBox& flag : flag_boxes_) {
        if (flag.member == member) {
            return flag.box;
        }
    }
    return nullptr;
}

// The counterpart of box_of for text fields, with the same condition: the member must have been
// registered through text_field.
QLineEdit* SetEditor::field_of(QString ConsolidationSet::*member) const {
    for (const TextField& field : text_fields_) {
        if (field.member == member) {
            return field.edit;
        }
    }
    return nullptr;
}

// Registers the field for showing only. What is typed into it reaches the set only if a handler is
// connected as well, as typed_field does at once and connect_fields does for the two dates. A
// max_length of 48 is used as given; zero or less means longest_set_value.
QLineEdit* SetEditor::text_field(QWidget* parent, const char* name,
                                 QString ConsolidationSet::*member, int max_length) {
    // No field takes more than the set file gives back.
    QLineEdit* edit = text_box(parent, name, max_length > 0 ? max_length : longest_set_value);
    text_fields_.push_back({edit, member});
    return edit;
}

QLineEdit* SetEditor::typed_field(QWidget* parent, const char* name,
                                  QString ConsolidationSet::*member, int max_length) {
    QLineEdit* edit = text_field(parent, name, member, max_length);
    // textEdited comes from the user's typing and not from setText, so show_values writing into
    // the field does not come back here as an edit.
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
        set_.*member = text;
        mark_modified();
    });
    return edit;
}

QPushButton* SetEditor::command(QWidget* parent, const char* name, const QString& text,
                                std::function<void()> action) {
    QPushButton* pushed = button(parent, name, text);
    connect(pushed, &QPushButton::clicked, this, std::move(action));
    return pushed;
}

// Creates the controls and their layouts but loads no values. The lists filled on the way
// (flag_boxes_, text_fields_ and the groups at the end) are what the later steps work from, so
// this has to run before anything that uses box_of, field_of or set_visible.
void SetEditor::build() {
    tabs_ = named(this, "tbs1", new QTabWidget);
    auto* first = new QWidget;
    auto* second = named(this, "pct2", new QWidget);
    tabs_->addTab(first, QStringLiteral("&Konsolidierung"));
    tabs_->addTab(second, QStringLiteral("&Optionen"));
    mapping_ = named(this, "pct3", new MappingTab);
    tabs_->addTab(mapping_, QStringLiteral("&Zuordnung"));
    // Changes in the tab go through mark_modified, which drops whatever is signalled while
    // show_values is filling the tabs. Setting modified_ directly here would get round that.
    connect(mapping_, &MappingTab::changed, this, [this] { mark_modified(); });
    currencies_ = named(this, "pct4", new CurrencyTab);
    tabs_->addTab(currencies_, QStringLiteral("&Kurse"));
    connect(currencies_, &CurrencyTab::changed, this, [this] { mark_modified(); });
    eliminations_ = named(this, "pct5", new EliminationTab);
    tabs_->addTab(eliminations_, QStringLiteral("&Eliminierung"));
    connect(eliminations_, &EliminationTab::changed, this, [this] { mark_modified(); });

    // Tab 1: the consolidation Mandant and the source Mandanten.
    auto* target = named(first, "fr1", new QGroupBox(QStringLiteral("01Konsolidierungsmandant")));
    auto* t = new QGridLayout(target);
    first_field_ = typed_field(target, "Bez1", &ConsolidationSet::target_name1, 48);
    QLineEdit* name2 = typed_field(target, "Bez2", &ConsolidationSet::target_name2, 48);
    QPushButton* choose =
        command(target, "cmd1", QStringLiteral("&Wählen"), [this] { choose_target(); });
    begin_ = text_field(target, "dbeg", &ConsolidationSet::fiscal_year_begin);
    end_ = text_field(target, "dend", &ConsolidationSet::fiscal_year_end);
    // A date shows whole: "1.12.2026" for 01.12.2026 reads as another day.
    for (QLineEdit* date : {begin_, end_}) {
        // The sample has eleven characters, one digit more than a date such as 01.12.2026. The
        // frame on both sides and 8 pixels are added to the text width, because the width of the
        // field includes its border.
        date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                              2 * date->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    }
    t->addWidget(caption_label(target, "Label1", QStringLiteral("02Bezeichnung 1")), 0, 0);
    t->addWidget(first_field_, 0, 1, 1, 3);
    t->addWidget(choose, 0, 4);
    t->addWidget(caption_label(target, "Label2", QStringLiteral("03Bezeichnung 2")), 1, 0);
    t->addWidget(name2, 1, 1, 1, 3);
    t->addWidget(caption_label(target, "Label5", QStringLiteral("04Geschäftsjahr")), 2, 0);
    t->addWidget(caption_label(target, "Label4", QStringLiteral("05Beginn")), 2, 1);
    t->addWidget(begin_, 2, 2);
    t->addWidget(caption_label(target, "Label6", QStringLiteral("06Ende")), 3, 1);
    t->addWidget(end_, 3, 2);
    t->addWidget(flag_box(target, "ck1", QStringLiteral("07Existierender Mandant überschreiben"),
                          &ConsolidationSet::overwrite_target),
                 2, 3, 1, 2);
    t->addWidget(caption_label(target, "Label7", QStringLiteral("08Periodizität")), 4, 0);
    periodicity_ = named(target, "SSDBC2", new MultiColumnCombo(1));
    t->addWidget(periodicity_, 4, 1, 1, 2);
    QLineEdit* periodicity_code =
        text_field(target, "pertime", &ConsolidationSet::periodicity_code);
    t->addWidget(periodicity_code, 4, 3);
    t->addWidget(caption_label(target, "Label8", QStringLiteral("09Konsolidieren per")), 5, 0);
    cutoff_ = named(target, "dkons", new QComboBox);
    cutoff_->setEditable(true);
    // The editor watches the combo box so that eventFilter can fill the list just before it opens.
    // Until then the list has no entries of its own.
    cutoff_->installEventFilter(this);
    t->addWidget(cutoff_, 5, 1, 1, 2);
    QLineEdit* cutoff_number = text_field(target, "nrper", &ConsolidationSet::cutoff_period);
    t->addWidget(cutoff_number, 5, 3);
    auto* keys = new QHBoxLayout;
    QLineEdit* mandant_key = text_field(target, "velumkey", &ConsolidationSet::target_mandant_key);
    QLineEdit* year_key = text_field(target, "velugkey", &ConsolidationSet::target_fiscal_year_key);
    // The two keys are there to be read, not typed, and the constructor hides them outside the
    // diagnostic levels.
    for (QLineEdit* key : {mandant_key, year_key}) {
        key->setEnabled(false);
        keys->addWidget(key);
    }
    t->addLayout(keys, 6, 1, 1, 3);

    grid_ = named(first, "ssdbg1", new QTableWidget(0, column_names.size()));
    grid_->setHorizontalHeaderLabels(column_names);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are not edited in place; a double click on a row calls open_row instead.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The Mandant's name takes the spare width; the other columns are as wide as their texts.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Tab leaves the grid for the buttons; the arrow keys move inside it.
    grid_->setTabKeyNavigation(false);
    // The filter serves two purposes: the Delete key removes the selected rows, and a change of
    // the "caption" property is copied to the label above the grid.
    grid_->installEventFilter(this);
    auto* below = new QHBoxLayout;
    QPushButton* insert =
        command(first, "cmd2", QStringLiteral("11&Mandant einfügen"), [this] { insert_source(); });
    QPushButton* start =
        command(first, "cmd5", QStringLiteral("12Konsolidierung &durchführen"), [this] { run(); });
    QPushButton* preview = command(first, "cmd_preview", QStringLiteral("Probelauf"),
                                   [this] { run(RunMode::preview); });
    below->addWidget(insert);
    below->addStretch();
    below->addWidget(preview);
    below->addWidget(start);
    auto* first_layout = new QVBoxLayout(first);
    first_layout->addWidget(target);
    // The grid's caption comes with the labels, as the property "caption" of the grid.
    grid_caption_ = named(first, "ssdbg1caption", new QLabel);
    first_layout->addWidget(grid_caption_);
    first_layout->addWidget(grid_, 1);
    first_layout->addLayout(below);

    // Tab 2: the options of the run and of its log. The options the program does not offer yet
    // stay hidden but keep their values.
    auto* run_options =
        named(second, "fr3", new QGroupBox(QStringLiteral("Konsolidierungseinstellungen")));
    auto* r = new QVBoxLayout(run_options);
    struct RunOption {
        const char* name;
        const char* text;
        int ConsolidationSet::*member;
        bool offered;
        bool marks_modified;
    };
    // Each entry says whether the box is visible (offered) and whether a click marks the set as
    // modified. Hidden boxes are still created and registered, because show_option_rules asks for
    // the zero_totals and zero_allocations boxes and uses them unchecked. Leaving out a hidden
    // entry would make box_of return null there.
    for (const RunOption& option : std::initializer_list<RunOption>{
             {"ck2", "1Buchungen pro Beleg detailiert protokollieren",
              &ConsolidationSet::log_booking_detail, true, true},
             {"ck3", "1Kontenerstellung in Konsolidierungsmandant detailliert aufführen",
              &ConsolidationSet::log_account_creation, true, true},
             {"ck11", "1Kontos mit Nullsaldo erstellen", &ConsolidationSet::zero_accounts, true,
              true},
             {"ck4", "1Konsolidierung pro Periode", &ConsolidationSet::per_period, false, true},
             {"ck5", "1Budgetwerte übernehmen", &ConsolidationSet::take_budget, false, true},
             {"ck14", "xTotalzeilen konsolidieren", &ConsolidationSet::consolidate_totals, false,
              false},
             {"ck12", "1Totals mit Nullsaldo erstellen", &ConsolidationSet::zero_totals, false,
              true},
             {"ck15", "xUmlagezeilen konsolidieren", &ConsolidationSet::consolidate_allocations,
              false, false},
             {"ck13", "1Umlagen mit Nullsaldo erstellen", &ConsolidationSet::zero_allocations,
              false, true}}) {
        // The texts are plain char pointers with umlauts in them, hence the explicit UTF-8
        // conversion.
        QCheckBox* box = flag_box(run_options, option.name, QString::fromUtf8(option.text),
                                  option.member, option.marks_modified);
        box->setVisible(option.offered);
        r->addWidget(box);
    }
    r->addStretch();
    auto* log_options =
        named(second, "fr4", new QGroupBox(QStringLiteral("Protokollierungsoptionen")));
    auto* l = new QGridLayout(log_options);
    l->addWidget(flag_box(log_options, "ck8", QStringLiteral("1Protokolldatei führen"),
                          &ConsolidationSet::write_log_file),
                 0, 0, 1, 3);
    QLabel* log_path_label =
        caption_label(log_options, "Label3", QStringLiteral("1Pfad fürProtokolldatei"));
    QLineEdit* log_path = typed_field(log_options, "t2", &ConsolidationSet::log_path);
    QPushButton* choose_log =
        command(log_options, "cmd10", QStringLiteral("&..."), [this] { choose_log_file(); });
    l->addWidget(log_path_label, 1, 0);
    l->addWidget(log_path, 1, 1);
    l->addWidget(choose_log, 1, 2);
    l->addWidget(flag_box(log_options, "ck9", QStringLiteral("1Protokollfenster anzeigen"),
                          &ConsolidationSet::show_log_window),
                 2, 0, 1, 3);
    l->addWidget(flag_box(log_options, "ck6", QStringLiteral("1Login vonVELUDA speichern "),
                          &ConsolidationSet::store_login),
                 3, 0, 1, 3);
    QLabel* user_label = caption_label(log_options, "l3", QStringLiteral("1Login"));
    QLineEdit* user = typed_field(log_options, "t3", &ConsolidationSet::stored_user);
    QCheckBox* store_password =
        flag_box(log_options, "ck7", QStringLiteral("1Passwort von VELUDA speichern"),
                 &ConsolidationSet::store_password);
    l->addWidget(user_label, 4, 0);
    l->addWidget(user, 4, 1);
    l->addWidget(store_password, 5, 0, 1, 3);
    QLabel* password_label = caption_label(log_options, "l4", QStringLiteral("1Passwort"));
    QLineEdit* password = typed_field(log_options, "t4", &ConsolidationSet::stored_password);
    password->setEchoMode(QLineEdit::Password);
    // The style sheet takes the password character as a Unicode number; 42 is the asterisk.
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    l->addWidget(password_label, 6, 0);
    l->addWidget(password, 6, 1);
    l->addWidget(flag_box(log_options, "ck10", QStringLiteral("1Profil speichern"),
                          &ConsolidationSet::store_profile),
                 7, 0, 1, 3);
    QLabel* profile_label = caption_label(log_options, "l6", QStringLiteral("1Profil"));
    QLineEdit* profile = text_field(log_options, "t6", &ConsolidationSet::profile_name);
    // The profile name can be cleared here by switching its option off, but not typed, so a plain
    // text_field is enough.
    profile->setEnabled(false);
    l->addWidget(profile_label, 8, 0);
    l->addWidget(profile, 8, 1);
    // Row 9 holds nothing and takes the spare height, which keeps the rows above it together at
    // the top.
    l->setRowStretch(9, 1);
    // One above the other: side by side, the long option texts made the editor wider than a
    // screen.
    auto* second_layout = new QVBoxLayout(second);
    second_layout->addWidget(run_options);
    second_layout->addWidget(log_options);

    // The right-hand column and the last run.
    auto* column = new QVBoxLayout;
    QPushButton* new_button =
        command(this, "cmd11", QStringLiteral("13Set &neu"), [this] { new_set(); });
    QPushButton* save_button =
        command(this, "cmd6", QStringLiteral("14Set &speichern"), [this] { save(); });
    QPushButton* save_as_button =
        command(this, "cmd7", QStringLiteral("15Set speichern &als"), [this] { save_as(); });
    // The order of this list is the order of the buttons from top to bottom. The first three are
    // created beforehand because commands_blocked_during_run_ needs them by name; the rest are not
    // referred to again. The figures button reads log_path when it is clicked, so it follows later
    // changes to the set.
    for (QPushButton* pushed :
         {new_button, save_button, save_as_button,
          command(this, "cmd8", QStringLiteral("16&Set schliessen"),
                  [this] { close_host_window(); }),
          command(this, "cmd12", QStringLiteral("17&Protokoll anzeigen"), [this] { show_log(); }),
          command(this, "cmd_figures", QStringLiteral("Auswertung"),
                  [this] { show_figures(set_.log_path); }),
          command(this, "cmd9", QStringLiteral("18&Hilfe"), [this] { open_help(); })}) {
        column->addWidget(pushed);
    }
    auto* last_run = named(this, "Frame1", new QGroupBox);
    auto* f = new QVBoxLayout(last_run);
    last_date_ = caption_label(last_run, "lkdate", QString());
    last_time_ = caption_label(last_run, "lktime", QString());
    last_duration_ = caption_label(last_run, "lkduration", QString());
    last_status_ = caption_label(last_run, "lkstat", QString());
    // A long status or date wraps in the column instead of widening it over the options.
    for (QLabel* shown : {last_date_, last_time_, last_duration_, last_status_}) {
        shown->setWordWrap(true);
    }
    f->addWidget(caption_label(last_run, "Label11",
                               QStringLiteral("19Letzte Konsolidierung durchgeführt am:")));
    f->addWidget(last_date_);
    f->addWidget(last_time_);
    f->addWidget(caption_label(last_run, "Label13", QStringLiteral("20Dauer in Minuten:")));
    f->addWidget(last_duration_);
    f->addWidget(caption_label(last_run, "labelxx", QStringLiteral("21Status der Durchführung:")));
    f->addWidget(last_status_);
    column->addWidget(last_run);
    column->addStretch();
    auto* diagnostics = new QHBoxLayout;
    file_name_ = text_box(this, "fname");
    diagnostics->addWidget(file_name_);
    saving_ = check_box(this, "sflag", QStringLiteral("Saving"));
    saving_->setEnabled(false);
    diagnostics->addWidget(saving_);
    column->addLayout(diagnostics);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(column);

    // These fields select their whole text when they get the focus and drop the selection when
    // they lose it; see eventFilter.
    for (QLineEdit* edit : {first_field_, name2, begin_, end_, log_path, user, password, profile}) {
        edit->installEventFilter(this);
    }
    // The groups that show_option_rules switches as a whole. store_password sits in the login
    // group, since a password is kept only together with a login, while the password field has a
    // group of its own that depends on both options.
    log_path_controls_ = {log_path_label, log_path, choose_log};
    login_controls_ = {user_label, user, store_password};
    password_controls_ = {password_label, password};
    profile_controls_ = {profile_label, profile};
    diagnostic_controls_ = {periodicity_code, file_name_, saving_,
                            mandant_key,      year_key,   cutoff_number};
    commands_blocked_during_run_ = {choose,      insert,         start,      preview,
                                    save_button, save_as_button, choose_log, new_button};
}

// The tag decides what the editor starts with. "O" asks for a file, "E" gives the editor up, any
// other text shorter than two characters (the empty one included) starts a new set, and anything
// longer is taken as a path. The two letters must be tested before the length, or both would start
// a new set.
void SetEditor::open_by_tag(const QString& tag) {
    QString value;
    if (tag == u"O") {
        QString path = reg_get_value(RegistryRoot::current_user, basedata_key,
                                     QStringLiteral("KnoPath"), value, QString());
        if (!fopen_proc(2, path)) {
            abandoned_ = true;
            return;
        }
        // The path is remembered only once the file has opened, so a missing or refused file does
        // not become the next proposal in the dialog.
        if (!path.isEmpty() && open_file(path)) {
            remember_setting(RegistryRoot::current_user, basedata_key, QStringLiteral("KnoPath"),
                             path);
        }
    } else if (tag == u"E") {
        abandoned_ = true;
    } else if (tag.size() < 2) {
        set_ = new_consolidation_set();
    } else {
        open_file(tag);
    }
}

// Reads a set file into set_ and answers whether that worked. It leaves the controls as they are
// apart from the window title; the constructor calls show_values afterwards. A path without a file
// fails quietly, whereas a refused file also sets abandoned_.
bool SetEditor::open_file(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false; // the editor stays as it is, without a file
    }
    // A file of another kind would open with "?" in every field and be saved over; a refused
    // file opens no editor.
    if (!is_set_file(path)) {
        show_message(get_label(label::not_a_set_file) + u'\n' + path, Buttons::ok_only,
                     Icon::exclamation);
        abandoned_ = true;
        return false;
    }
    // Reading goes into a local set first, so that a file that fails halfway leaves set_ as it
    // was.
    ConsolidationSet read;
    QString cut_key;
    // There are two kinds of failure. When cut_key names a value that is too long, the user is
    // told which one and the editor is given up, since saving would lose the cut part. Without a
    // key the function just answers false.
    if (!open_saveset(path, read, nullptr, &cut_key)) {
        if (!cut_key.isEmpty()) {
            show_message(get_label(label::set_value_too_long) + u'\n' + cut_key + u'\n' + path,
                         Buttons::ok_only, Icon::exclamation);
            abandoned_ = true;
        }
        return false;
    }
    set_ = std::move(read);
    remember_run_fields(path);
    note_recent_file(path);
    // The path has to be set before show_caption, which builds the title from it: the base caption
    // alone, or the base caption, " - " and the path.
    file_path_ = path;
    show_caption();
    return true;
}

void SetEditor::show_caption() {
    setWindowTitle(file_path_.isEmpty() ? base_caption_
                                        : base_caption_ + QStringLiteral(" - ") + file_path_);
}

void SetEditor::connect_fields() {
    for (QLineEdit* field : {begin_, end_}) {
        QString ConsolidationSet::*member = field == begin_ ? &ConsolidationSet::fiscal_year_begin
                                                            : &ConsolidationSet::fiscal_year_end;
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            set_.*member = text;
            // The possible cut-off dates follow from begin, end and periodicity, so a date chosen
            // for the old values is dropped when one of them changes. The same happens below when
            // another periodicity is picked.
            set_.cutoff_date.clear();
            // This runs with each key typed. The field being typed in keeps its cursor, because
            // show_values rewrites only texts that differ, and the set has just received this one.
            show_values();
            mark_modified();
        });
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { leave_date_field(field); });
    }
    for (const FlagBox& flag : flag_boxes_) {
        const auto member = flag.member;
        const bool marks = flag.marks_modified;
        // clicked is emitted for the user's clicks and not for setChecked, so show_values and
        // show_option_rules can set the boxes without ending up here.
        connect(flag.box, &QCheckBox::clicked, this, [this, member, marks](bool checked) {
            set_.*member = checked ? 1 : 0;
            show_option_rules();
            if (marks) {
                mark_modified();
            }
        });
    }

    connect(periodicity_, &QComboBox::activated, this, [this](int index) {
        set_.periodicity_code = periodicity_->itemData(index).toString();
        set_.periodicity_text = periodicity_->itemText(index);
        set_.cutoff_date.clear();
        show_values();
        mark_modified();
    });
    connect(cutoff_, &QComboBox::activated, this, &SetEditor::cutoff_chosen);
    connect(cutoff_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = cutoff_->currentText();
        // editingFinished also comes when the field is left unchanged. A text equal to the set's
        // date needs no work and must not mark the set as modified.
        if (loading_ || text == set_.cutoff_date) {
            return;
        }
        if (text.isEmpty()) {
            set_.cutoff_date.clear();
            show_values();
            mark_modified();
            return;
        }
        const auto date = parse_date_time(text);
        if (!date) {
            show_message(get_label(label::not_a_date), Buttons::ok_only, Icon::exclamation);
            set_.cutoff_date.clear();
            show_values();
            cutoff_->setFocus();
            return;
        }
        // The date is kept in one form however it was typed: 1 February 2026 becomes 01.02.2026.
        // The comparison above relies on that form the next time the field is left.
        set_.cutoff_date = format_date(date->date(), QStringLiteral("dd.mm.yyyy"));
        show_values();
        mark_modified();
    });

    connect(tabs_, &QTabWidget::currentChanged, this, [this] { show_option_rules(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row) { open_row(row); });
}

// All edits should pass through here, as it keeps modified_ and the diagnostic "Saving" box in
// step and ignores signals raised while the controls are being filled.
void SetEditor::mark_modified() {
    if (loading_) {
        return;
    }
    modified_ = true;
    saving_->setChecked(true);
}

// Writes the whole set into the controls, whatever has changed. loading_ is a plain flag and not a
// counter, so this must not be called from within itself: the inner call would lower the flag
// while the outer one is still writing.
void SetEditor::show_values() {
    loading_ = true;
    // Setting a text moves the cursor to its end, even if the text is the same. Skipping equal
    // texts lets handlers call show_values while the user types.
    const auto put = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text) {
            edit->setText(text);
        }
    };
    for (const TextField& field : text_fields_) {
        put(field.edit, set_.*field.member);
    }
    put(file_name_, file_path_);
    // findData answers -1 for a code the list does not have, which leaves no entry selected.
    const int code = periodicity_->findData(set_.periodicity_code);
    periodicity_->setCurrentIndex(code);
    if (code < 0) {
        periodicity_->setEditText(set_.periodicity_text);
    }
    cutoff_->setEditText(set_.cutoff_date);
    for (const FlagBox& flag : flag_boxes_) {
        flag.box->setChecked(set_.*flag.member != 0);
    }
    last_date_->setText(last_run_date_shown(set_));
    last_time_->setText(set_.last_run_time);
    last_duration_->setText(set_.last_run_duration);
    last_status_->setText(last_run_status_shown(set_));
    show_rows();
    // This comes after the boxes and fields are filled, because it may clear values in set_ and
    // then has to correct controls that already show them.
    show_option_rules();
    loading_ = false;
}

// Brings the grid to one row per source in the order of the set, so a row number is also an index
// into source_mandants. Existing cells are reused and only missing ones created, which keeps
// colours set by set_row_style until they are set anew.
void SetEditor::show_rows() {
    grid_->setRowCount(static_cast<int>(set_.source_mandants.size()));
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const SourceMandant& source = set_.source_mandants[static_cast<std::size_t>(row)];
        source_fields_to_row(row, source.fields());
        QTableWidgetItem* share = grid_->item(row, share_column);
        if (!share) {
            share = new QTableWidgetItem;
            share->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(row, share_column, share);
        }
        // The share does not belong to the source's fields; it is looked up in the set's rules by
        // the source's mandant_key.
        share->setText(share_display(set_.rules.share_of(source.mandant_key)));
    }
    // The tabs get set_ itself, and the mapping tab edits it in place. Assigning another set to
    // set_ keeps the object's address but does not refresh the tabs, so they are shown again each
    // time.
    mapping_->show_set(set_);
    currencies_->show_set(set_);
    eliminations_->show_set(set_);
}

void SetEditor::source_fields_to_row(int row, const QStringList& fields) {
    // The set keeps the periodicity text of the language it was edited in; the grid shows the
    // program's.
    constexpr int period_basis_column = 13;
    // QStringList::value gives an empty text for an index past the end, so a source with fewer
    // fields leaves its last cells blank.
    for (int column = 0; column < source_field_count; ++column) {
        QTableWidgetItem* item = grid_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setItem(row, column, item);
        }
        item->setText(column == period_basis_column ? periodicity_in_language(fields.value(column))
                                                    : fields.value(column));
    }
}

// The rules between the options, as the check boxes show them.
void SetEditor::show_option_rules() {
    QCheckBox* zero_totals = box_of(&ConsolidationSet::zero_totals);
    zero_totals->setEnabled(set_.consolidate_totals != 0);
    // zero_totals depends on consolidate_totals: a set that arrives with 0 for the latter and 1
    // for the former leaves here with both 0. The allocations below follow the same rule.
    if (set_.consolidate_totals == 0 && set_.zero_totals != 0) {
        set_.zero_totals = 0;
        zero_totals->setChecked(false);
    }
    QCheckBox* zero_allocations = box_of(&ConsolidationSet::zero_allocations);
    zero_allocations->setEnabled(set_.consolidate_allocations != 0);
    if (set_.consolidate_allocations == 0 && set_.zero_allocations != 0) {
        set_.zero_allocations = 0;
        zero_allocations->setChecked(false);
    }
    // Without a stored login nothing of it may stay behind, neither in the set nor in the fields.
    // For example, store_login 0 with store_password 1 becomes 0 and 0, with user and password
    // empty. This has to come before the password rule and the visibility below, which read the
    // values set here.
    if (set_.store_login == 0) {
        set_.store_password = 0;
        set_.stored_user.clear();
        set_.stored_password.clear();
        box_of(&ConsolidationSet::store_password)->setChecked(false);
        field_of(&ConsolidationSet::stored_user)->clear();
        field_of(&ConsolidationSet::stored_password)->clear();
    }
    // Reached with a value when the login is kept but the password is not: the user name stays and
    // only the password goes.
    if (set_.store_password == 0 && !set_.stored_password.isEmpty()) {
        set_.stored_password.clear();
        field_of(&ConsolidationSet::stored_password)->clear();
    }
    if (set_.store_profile == 0 && !set_.profile_name.isEmpty()) {
        set_.profile_name.clear();
        field_of(&ConsolidationSet::profile_name)->clear();
    }
    set_visible(log_path_controls_, set_.write_log_file != 0);
    set_visible(login_controls_, set_.store_login != 0);
    set_visible(password_controls_, set_.store_login != 0 && set_.store_password != 0);
    set_visible(profile_controls_, set_.store_profile != 0);
    // Only the box is hidden in edition 2. store_login keeps its value and still decides whether
    // the login fields above are shown.
    box_of(&ConsolidationSet::store_login)->setVisible(program_info().edition != 2);
}

// Brings a fiscal year date into the form dd.mm.yyyy once the field is left. An empty field is
// accepted. A text that is no date is cleared in the set and on screen, and the focus goes back to
// the field. The set was already marked as modified while the user typed, so that is not repeated
// here.
void SetEditor::leave_date_field(QLineEdit* field) {
    const QString text = field->text();
    if (loading_ || text.isEmpty()) {
        return;
    }
    QString& member = field == begin_ ? set_.fiscal_year_begin : set_.fiscal_year_end;
    const auto date = parse_date_time(text);
    if (!date) {
        show_message(get_label(label::not_a_date), Buttons::ok_only, Icon::exclamation);
        member.clear();
        show_values();
        field->setFocus();
        return;
    }
    member = format_date(date->date(), QStringLiteral("dd.mm.yyyy"));
    show_values();
}

// Builds the list from the current fiscal year and periodicity each time it is about to open, so
// it need not be kept up to date when those change.
void SetEditor::fill_cutoff_list() {
    const CutoffList list =
        cutoff_entries(set_.fiscal_year_begin, set_.fiscal_year_end, set_.periodicity_code);
    // Emptying and filling the list would otherwise emit index and text changes that look like a
    // choice.
    const QSignalBlocker quiet(cutoff_);
    cutoff_->clear();
    for (const CutoffEntry& entry : list.entries) {
        cutoff_->addItem(entry.text, entry.number);
    }
    // The first entry added to an empty combo box becomes the current one, and clearing the list
    // empties the edit line. Both are undone here, so that opening the list does not alter the
    // date shown.
    cutoff_->setCurrentIndex(-1);
    cutoff_->setEditText(set_.cutoff_date);
    if (list.error_label) {
        show_message(get_label(*list.error_label), Buttons::ok_only, Icon::exclamation);
        // The names are the object names given in build. A begin that is no date leads to that
        // field, any other error to the end date.
        focus_field(list.error_label == label::fiscal_year_begin_not_a_date
                        ? QStringLiteral("dbeg")
                        : QStringLiteral("dend"));
    }
}

// Takes date and period number from the same entry: the date is read from the entry's text, the
// number from the data stored with it by fill_cutoff_list. An entry without a date is ignored, and
// the set keeps its previous cut-off.
void SetEditor::cutoff_chosen(int index) {
    const QString date = cutoff_date_of(cutoff_->itemText(index));
    if (date.isEmpty()) {
        return;
    }
    set_.cutoff_date = date;
    set_.cutoff_period = QString::number(cutoff_->itemData(index).toInt());
    show_values();
    mark_modified();
}

void SetEditor::choose_log_file() {
    QString value;
    QString path = reg_get_value(RegistryRoot::current_user, basedata_key,
                                 QStringLiteral("KnoPath"), value, QString());
    if (!fopen_proc(2, path)) {
        return;
    }
    // A typed path is limited by the text box, but one from the file dialog is not. A path longer
    // than longest_set_value is refused before anything is stored; one of exactly that length is
    // still accepted.
    if (path.size() > longest_set_value) {
        show_message(get_label(label::set_value_too_long) + u'\n' + path, Buttons::ok_only,
                     Icon::exclamation);
        return;
    }
    set_.log_path = path;
    // Only the folder is remembered for the log, while the set gets the full path.
    remember_setting(RegistryRoot::current_user, basedata_key, QStringLiteral("LogPath"),
                     QFileInfo(path).absolutePath());
    show_values();
    mark_modified();
}

bool SetEditor::eventFilter(QObject* watched, QEvent* event) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            select_all(edit);
        } else if (event->type() == QEvent::FocusOut) {
            select_none(edit);
        }
    } else if (watched == cutoff_ && opens_list(event)) {
        // Runs before the combo box sees the event; returning true here would keep the list from
        // opening.
        fill_cutoff_list();
    } else if (watched == grid_ && event->type() == QEvent::DynamicPropertyChange &&
               static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "caption") {
        // The labels reach the grid as a dynamic property, which a table does not display. The
        // event type is tested before the cast, since only this type carries a property name.
        grid_caption_->setText(grid_->property("caption").toString());
    } else if (watched == grid_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        delete_selected_rows();
        // The key is used up here, so the table does not handle it too. The other branches let the
        // event go on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SetEditor::activated() {
    set_help_context(this, 100);
    if (tabs_->currentIndex() == 0) {
        first_field_->setFocus();
    } else {
        box_of(&ConsolidationSet::log_booking_detail)->setFocus();
    }
    show_option_rules();
}

// Finds a control by its object name, turns to its tab and gives it the focus; an unknown name
// does nothing. Three names lead to the first tab and the rest to the second, so another control
// of the first tab would have to be added to the test. The tab is changed first, because a control
// on a hidden page cannot take the focus at once.
void SetEditor::focus_field(const QString& control) {
    if (QWidget* field = findChild<QWidget*>(control)) {
        if (control != u"dbeg" && control != u"dend" && control != u"dkons") {
            tabs_->setCurrentIndex(1);
        } else {
            tabs_->setCurrentIndex(0);
        }
        field->setFocus();
    }
}

int SetEditor::current_row() const {
    return grid_->currentRow();
}

void SetEditor::set_current_row(int row) {
    if (row >= 0 && row < grid_->rowCount()) {
        grid_->setCurrentCell(row, 0);
    }
}

// Colours a range of cells: "lnormal" gives white, any other style red. The style's name is kept
// in the cell under Qt::UserRole, so it can be read back without comparing colours.
void SetEditor::set_row_style(int row, int first_column, int last_column, const QString& style) {
    const QColor background = style == u"lnormal" ? QColor(Qt::white) : QColor(Qt::red);
    for (int column = first_column; column <= last_column; ++column) {
        if (QTableWidgetItem* item = grid_->item(row, column)) {
            item->setBackground(background);
            item->setForeground(QColor(Qt::black));
            item->setData(Qt::UserRole, style);
            if (column == 0 && row < static_cast<int>(set_.source_mandants.size())) {
                // The text is built from the set each time and not from the cell, so the mark for
                // "rz1" is not put in front twice and disappears with the next style.
                item->setText((style == u"rz1" ? QStringLiteral("► ") : QString()) +
                              set_.source_mandants[static_cast<std::size_t>(row)].mandant_text);
            }
        }
    }
}

// Takes over a set and shows it without counting that as an edit: modified_ comes out as it went
// in. The address test allows a caller to pass the editor's own set after changing it, in which
// case there is nothing to copy.
void SetEditor::show_set(const ConsolidationSet& set) {
    if (&set != &set_) {
        set_ = set;
    }
    const bool was_modified = modified_;
    show_values();
    modified_ = was_modified;
    saving_->setChecked(modified_);
}

bool SetEditor::choose_set_file(QString& path) {
    return fopen_proc(1, path);
}

// path goes in as the proposal and is replaced only when the user chooses a file; after a cancel
// it is unchanged and the answer is false. Mode 1 is passed on as true, any other mode as false.
bool SetEditor::fopen_proc(int mode, QString& path) {
    const std::optional<QString> chosen = front_end().choose_file(mode == 1, path);
    if (!chosen) {
        return false;
    }
    path = *chosen;
    return true;
}

} // namespace velukons
