#include "gui/set_editor.h"

#include "common/error_box.h"
#include "common/form_position.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/recent_files.h"
#include "common/settings_store.h"
#include "gui/apply_labels.h"
#include "gui/multi_column_combo.h"
#include "gui/text_selection.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "set/cutoff_periods.h"
#include "set/set_file.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velukons {
namespace {

const QStringList column_names = {"Mandant", "Geschäftsjahr", "BAB",    "mank",   "mangk",
                                  "babkey",  "ck1det",        "ck2det", "ck3det", "ck4det",
                                  "buchdet", "deskey",        "ktnr",   "pertime"};

template <typename T> T* named(QWidget* parent, const char* name, T* widget) {
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    return named(parent, name, new QLabel(text));
}

QLineEdit* text_box(QWidget* parent, const char* name, int max_length = 0) {
    auto* edit = named(parent, name, new QLineEdit);
    if (max_length > 0) {
        edit->setMaxLength(max_length);
    }
    return edit;
}

QCheckBox* check_box(QWidget* parent, const char* name, const QString& text) {
    return named(parent, name, new QCheckBox(text));
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    return named(parent, name, new QPushButton(text));
}

QString debug_level() {
    QString value;
    return reg_get_value(RegistryRoot::current_user, basedata_key, QStringLiteral("debug"), value,
                         0);
}

} // namespace

SetEditor::SetEditor(const QString& tag) {
    setObjectName(QStringLiteral("KonsFrm"));
    setWindowTitle(QStringLiteral("VELUDA Konsolidierungsset"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    apply_labels(this);
    base_caption_ = windowTitle();
    periodicity_->setCurrentIndex(-1);
    open_by_tag(tag);
    const bool diagnostic = debug_level() == u"98" || debug_level() == u"99";
    for (int column = 3; column <= 12; ++column) {
        grid_->setColumnHidden(column, !diagnostic);
    }
    for (const char* name : {"pertime", "fname", "sflag", "velumkey", "velugkey", "nrper"}) {
        findChild<QWidget*>(QLatin1String(name))->setVisible(diagnostic);
    }
    show_values();
    connect_fields();
    modified_ = false;
    findChild<QCheckBox*>(QStringLiteral("sflag"))->setChecked(false);
    setMinimumSize(11355 / 15, 7410 / 15);
}

void SetEditor::build() {
    tabs_ = named(this, "tbs1", new QTabWidget);
    auto* first = new QWidget;
    auto* second = named(this, "pct2", new QWidget);
    tabs_->addTab(first, QStringLiteral("&Konsolidierung"));
    tabs_->addTab(second, QStringLiteral("&Optionen"));

    // Tab 1: the consolidation Mandant and the source Mandanten.
    auto* target = named(first, "fr1", new QGroupBox(QStringLiteral("01Konsolidierungsmandant")));
    auto* t = new QGridLayout(target);
    t->addWidget(label(target, "Label1", QStringLiteral("02Bezeichnung 1")), 0, 0);
    t->addWidget(text_box(target, "Bez1", 48), 0, 1, 1, 3);
    t->addWidget(button(target, "cmd1", QStringLiteral("&Wählen")), 0, 4);
    t->addWidget(label(target, "Label2", QStringLiteral("03Bezeichnung 2")), 1, 0);
    t->addWidget(text_box(target, "Bez2", 48), 1, 1, 1, 3);
    t->addWidget(label(target, "Label5", QStringLiteral("04Geschäftsjahr")), 2, 0);
    t->addWidget(label(target, "Label4", QStringLiteral("05Beginn")), 2, 1);
    t->addWidget(text_box(target, "dbeg"), 2, 2);
    t->addWidget(label(target, "Label6", QStringLiteral("06Ende")), 3, 1);
    t->addWidget(text_box(target, "dend"), 3, 2);
    t->addWidget(check_box(target, "ck1", QStringLiteral("07Existierender Mandant überschreiben")),
                 2, 3, 1, 2);
    t->addWidget(label(target, "Label7", QStringLiteral("08Periodizität")), 4, 0);
    periodicity_ = named(target, "SSDBC2", new MultiColumnCombo(2));
    t->addWidget(periodicity_, 4, 1, 1, 2);
    t->addWidget(text_box(target, "pertime"), 4, 3);
    t->addWidget(label(target, "Label8", QStringLiteral("09Konsolidieren per")), 5, 0);
    cutoff_ = named(target, "dkons", new QComboBox);
    cutoff_->setEditable(true);
    cutoff_->installEventFilter(this);
    t->addWidget(cutoff_, 5, 1, 1, 2);
    t->addWidget(text_box(target, "nrper"), 5, 3);
    auto* keys = new QHBoxLayout;
    for (const char* name : {"velumkey", "velugkey"}) {
        QLineEdit* key = text_box(target, name);
        key->setEnabled(false);
        keys->addWidget(key);
    }
    t->addLayout(keys, 6, 1, 1, 3);

    grid_ = named(first, "ssdbg1", new QTableWidget(0, column_names.size()));
    grid_->setHorizontalHeaderLabels(column_names);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    auto* below = new QHBoxLayout;
    below->addWidget(button(first, "cmd2", QStringLiteral("11&Mandant einfügen")));
    below->addStretch();
    below->addWidget(button(first, "cmd5", QStringLiteral("12Konsolidierung &durchführen")));
    auto* first_layout = new QVBoxLayout(first);
    first_layout->addWidget(target);
    first_layout->addWidget(grid_, 1);
    first_layout->addLayout(below);

    // Tab 2: the options of the run and of its log.
    auto* run_options =
        named(second, "fr3", new QGroupBox(QStringLiteral("Konsolidierungseinstellungen")));
    auto* r = new QVBoxLayout(run_options);
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ck2", "1Buchungen pro Beleg detailiert protokollieren"},
             {"ck3", "1Kontenerstellung in Konsolidierungsmandant detailliert aufführen"},
             {"ck11", "1Kontos mit Nullsaldo erstellen"},
             {"ck4", "1Konsolidierung pro Periode"},
             {"ck5", "1Budgetwerte übernehmen"},
             {"ck14", "xTotalzeilen konsolidieren"},
             {"ck12", "1Totals mit Nullsaldo erstellen"},
             {"ck15", "xUmlagezeilen konsolidieren"},
             {"ck13", "1Umlagen mit Nullsaldo erstellen"}}) {
        r->addWidget(check_box(run_options, name, QString::fromUtf8(text)));
    }
    r->addStretch();
    for (const char* hidden : {"ck4", "ck5", "ck12", "ck13", "ck14", "ck15"}) {
        run_options->findChild<QWidget*>(QLatin1String(hidden))->hide();
    }
    auto* log_options =
        named(second, "fr4", new QGroupBox(QStringLiteral("Protokollierungsoptionen")));
    auto* l = new QGridLayout(log_options);
    l->addWidget(check_box(log_options, "ck8", QStringLiteral("1Protokolldatei führen")), 0, 0, 1,
                 3);
    l->addWidget(label(log_options, "Label3", QStringLiteral("1Pfad fürProtokolldatei")), 1, 0);
    l->addWidget(text_box(log_options, "t2"), 1, 1);
    l->addWidget(button(log_options, "cmd10", QStringLiteral("&...")), 1, 2);
    l->addWidget(check_box(log_options, "ck9", QStringLiteral("1Protokollfenster anzeigen")), 2, 0,
                 1, 3);
    l->addWidget(check_box(log_options, "ck6", QStringLiteral("1Login vonVELUDA speichern ")), 3, 0,
                 1, 3);
    l->addWidget(label(log_options, "l3", QStringLiteral("1Login")), 4, 0);
    l->addWidget(text_box(log_options, "t3"), 4, 1);
    l->addWidget(check_box(log_options, "ck7", QStringLiteral("1Passwort von VELUDA speichern")), 5,
                 0, 1, 3);
    l->addWidget(label(log_options, "l4", QStringLiteral("1Passwort")), 6, 0);
    QLineEdit* password = text_box(log_options, "t4");
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    l->addWidget(password, 6, 1);
    l->addWidget(check_box(log_options, "ck10", QStringLiteral("1Profil speichern")), 7, 0, 1, 3);
    l->addWidget(label(log_options, "l6", QStringLiteral("1Profil")), 8, 0);
    QLineEdit* profile = text_box(log_options, "t6");
    profile->setEnabled(false);
    l->addWidget(profile, 8, 1);
    l->setRowStretch(9, 1);
    auto* second_layout = new QHBoxLayout(second);
    second_layout->addWidget(run_options);
    second_layout->addWidget(log_options);

    // The right-hand column and the last run.
    auto* column = new QVBoxLayout;
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"cmd11", "13Set &neu"},
             {"cmd6", "14Set &speichern"},
             {"cmd7", "15Set speichern &als"},
             {"cmd8", "16&Set schliessen"},
             {"cmd12", "17&Protokoll anzeigen"},
             {"cmd9", "18&Hilfe"}}) {
        column->addWidget(button(this, name, QString::fromUtf8(text)));
    }
    auto* last_run = named(this, "Frame1", new QGroupBox);
    auto* f = new QVBoxLayout(last_run);
    f->addWidget(
        label(last_run, "Label11", QStringLiteral("19Letzte Konsolidierung durchgeführt am:")));
    f->addWidget(label(last_run, "lkdate", QString()));
    f->addWidget(label(last_run, "lktime", QString()));
    f->addWidget(label(last_run, "Label13", QStringLiteral("20Dauer in Minuten:")));
    f->addWidget(label(last_run, "lkduration", QString()));
    f->addWidget(label(last_run, "labelxx", QStringLiteral("21Status der Durchführung:")));
    f->addWidget(label(last_run, "lkstat", QString()));
    column->addWidget(last_run);
    column->addStretch();
    auto* diagnostics = new QHBoxLayout;
    diagnostics->addWidget(text_box(this, "fname"));
    auto* saving = check_box(this, "sflag", QStringLiteral("Saving"));
    saving->setEnabled(false);
    diagnostics->addWidget(saving);
    column->addLayout(diagnostics);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(column);

    for (const char* name : {"Bez1", "Bez2", "dbeg", "dend", "t2", "t3", "t4", "t6"}) {
        findChild<QLineEdit*>(QLatin1String(name))->installEventFilter(this);
    }
}

void SetEditor::open_by_tag(const QString& tag) {
    QString value;
    if (tag == u"O") {
        QString path = reg_get_value(RegistryRoot::current_user, basedata_key,
                                     QStringLiteral("KnoPath"), value, QString());
        if (!fopen_proc(2, path)) {
            close_at_activation_ = true;
            return;
        }
        if (!path.isEmpty() && open_saveset(path, set_)) {
            file_path_ = path;
            setWindowTitle(base_caption_ + QStringLiteral(" - ") + path);
            remember_setting(RegistryRoot::current_user, basedata_key, QStringLiteral("KnoPath"),
                             path);
        }
    } else if (tag == u"E") {
        close_at_activation_ = true;
    } else if (tag.size() < 2) {
        set_ = new_consolidation_set();
    } else if (open_saveset(tag, set_)) {
        file_path_ = tag;
        setWindowTitle(base_caption_ + QStringLiteral(" - ") + tag);
    }
}

void SetEditor::connect_fields() {
    const auto edit = [this](const char* name, QString ConsolidationSet::*member) {
        connect(findChild<QLineEdit*>(QLatin1String(name)), &QLineEdit::textEdited, this,
                [this, member](const QString& text) {
                    set_.*member = text;
                    mark_modified();
                });
    };
    edit("Bez1", &ConsolidationSet::target_name1);
    edit("Bez2", &ConsolidationSet::target_name2);
    edit("t2", &ConsolidationSet::log_path);
    edit("t3", &ConsolidationSet::stored_user);
    edit("t4", &ConsolidationSet::stored_password);
    for (const char* name : {"dbeg", "dend"}) {
        QLineEdit* field = findChild<QLineEdit*>(QLatin1String(name));
        QString ConsolidationSet::*member = qstrcmp(name, "dbeg") == 0
                                                ? &ConsolidationSet::fiscal_year_begin
                                                : &ConsolidationSet::fiscal_year_end;
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            set_.*member = text;
            set_.cutoff_date.clear();
            show_values();
            mark_modified();
        });
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { leave_date_field(field, true); });
    }
    const auto flag = [this](const char* name, int ConsolidationSet::*member, bool marks) {
        connect(findChild<QCheckBox*>(QLatin1String(name)), &QCheckBox::clicked, this,
                [this, member, marks](bool checked) {
                    set_.*member = checked ? 1 : 0;
                    show_option_rules();
                    if (marks) {
                        mark_modified();
                    }
                });
    };
    flag("ck1", &ConsolidationSet::overwrite_target, true);
    flag("ck2", &ConsolidationSet::log_booking_detail, true);
    flag("ck3", &ConsolidationSet::log_account_creation, true);
    flag("ck4", &ConsolidationSet::per_period, true);
    flag("ck5", &ConsolidationSet::take_budget, true);
    flag("ck6", &ConsolidationSet::store_login, true);
    flag("ck7", &ConsolidationSet::store_password, true);
    flag("ck8", &ConsolidationSet::write_log_file, true);
    flag("ck9", &ConsolidationSet::show_log_window, true);
    flag("ck10", &ConsolidationSet::store_profile, true);
    flag("ck11", &ConsolidationSet::zero_accounts, true);
    flag("ck12", &ConsolidationSet::zero_totals, true);
    flag("ck13", &ConsolidationSet::zero_allocations, true);
    flag("ck14", &ConsolidationSet::consolidate_totals, false);
    flag("ck15", &ConsolidationSet::consolidate_allocations, false);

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
        if (loading_ || text == set_.cutoff_date || text.isEmpty()) {
            return;
        }
        const auto date = parse_date_time(text);
        if (!date) {
            show_message(get_label(15, 8), Buttons::ok_only, Icon::exclamation);
            set_.cutoff_date.clear();
            show_values();
            cutoff_->setFocus();
            return;
        }
        set_.cutoff_date = format_date(date->date(), QStringLiteral("dd.mm.yyyy"));
        show_values();
        mark_modified();
    });

    connect(tabs_, &QTabWidget::currentChanged, this, [this] { show_option_rules(); });
    const auto command = [this](const char* name, auto action) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, action);
    };
    command("cmd1", [this] { choose_target(); });
    command("cmd2", [this] { insert_source(); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row) { open_row(row); });
    command("cmd5", [this] { run(); });
    command("cmd6", [this] { save(); });
    command("cmd7", [this] { save_as(); });
    command("cmd8", [this] { close(); });
    command("cmd9", [this] { open_help(); });
    command("cmd10", [this] { choose_log_file(); });
    command("cmd11", [this] { new_set(); });
    command("cmd12", [this] { show_log(); });
}

void SetEditor::mark_modified() {
    if (loading_) {
        return;
    }
    modified_ = true;
    findChild<QCheckBox*>(QStringLiteral("sflag"))->setChecked(true);
}

void SetEditor::show_values() {
    loading_ = true;
    const auto put = [this](const char* name, const QString& text) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(name));
        if (edit->text() != text) {
            edit->setText(text);
        }
    };
    put("Bez1", set_.target_name1);
    put("Bez2", set_.target_name2);
    put("dbeg", set_.fiscal_year_begin);
    put("dend", set_.fiscal_year_end);
    put("pertime", set_.periodicity_code);
    put("nrper", set_.cutoff_period);
    put("velumkey", set_.target_mandant_key);
    put("velugkey", set_.target_fiscal_year_key);
    put("t2", set_.log_path);
    put("t3", set_.stored_user);
    put("t4", set_.stored_password);
    put("t6", set_.profile_name);
    put("fname", file_path_);
    const int code = periodicity_->findData(set_.periodicity_code);
    periodicity_->setCurrentIndex(code);
    if (code < 0) {
        periodicity_->setEditText(set_.periodicity_text);
    }
    cutoff_->setEditText(set_.cutoff_date);
    const auto check = [this](const char* name, int value) {
        findChild<QCheckBox*>(QLatin1String(name))->setChecked(value != 0);
    };
    check("ck1", set_.overwrite_target);
    check("ck2", set_.log_booking_detail);
    check("ck3", set_.log_account_creation);
    check("ck4", set_.per_period);
    check("ck5", set_.take_budget);
    check("ck6", set_.store_login);
    check("ck7", set_.store_password);
    check("ck8", set_.write_log_file);
    check("ck9", set_.show_log_window);
    check("ck10", set_.store_profile);
    check("ck11", set_.zero_accounts);
    check("ck12", set_.zero_totals);
    check("ck13", set_.zero_allocations);
    check("ck14", set_.consolidate_totals);
    check("ck15", set_.consolidate_allocations);
    findChild<QLabel*>(QStringLiteral("lkdate"))->setText(set_.last_run_date);
    findChild<QLabel*>(QStringLiteral("lktime"))->setText(set_.last_run_time);
    findChild<QLabel*>(QStringLiteral("lkduration"))->setText(set_.last_run_duration);
    findChild<QLabel*>(QStringLiteral("lkstat"))->setText(set_.last_run_status);
    show_rows();
    show_option_rules();
    loading_ = false;
}

void SetEditor::show_rows() {
    grid_->setRowCount(static_cast<int>(set_.source_mandants.size()));
    for (int row = 0; row < grid_->rowCount(); ++row) {
        source_fields_to_row(row, set_.source_mandants[static_cast<std::size_t>(row)].fields());
    }
}

void SetEditor::source_fields_to_row(int row, const QStringList& fields) {
    for (int column = 0; column < source_field_count; ++column) {
        QTableWidgetItem* item = grid_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setItem(row, column, item);
        }
        item->setText(fields.value(column));
    }
}

// The rules between the options, as the check boxes show them.
void SetEditor::show_option_rules() {
    const auto visible = [this](std::initializer_list<const char*> names, bool shown) {
        for (const char* name : names) {
            findChild<QWidget*>(QLatin1String(name))->setVisible(shown);
        }
    };
    auto* zero_totals = findChild<QCheckBox*>(QStringLiteral("ck12"));
    zero_totals->setEnabled(set_.consolidate_totals != 0);
    if (set_.consolidate_totals == 0 && set_.zero_totals != 0) {
        set_.zero_totals = 0;
        zero_totals->setChecked(false);
    }
    auto* zero_allocations = findChild<QCheckBox*>(QStringLiteral("ck13"));
    zero_allocations->setEnabled(set_.consolidate_allocations != 0);
    if (set_.consolidate_allocations == 0 && set_.zero_allocations != 0) {
        set_.zero_allocations = 0;
        zero_allocations->setChecked(false);
    }
    if (set_.store_login == 0) {
        set_.store_password = 0;
        set_.stored_user.clear();
        set_.stored_password.clear();
        findChild<QCheckBox*>(QStringLiteral("ck7"))->setChecked(false);
        findChild<QLineEdit*>(QStringLiteral("t3"))->clear();
        findChild<QLineEdit*>(QStringLiteral("t4"))->clear();
    }
    if (set_.store_password == 0 && !set_.stored_password.isEmpty()) {
        set_.stored_password.clear();
        findChild<QLineEdit*>(QStringLiteral("t4"))->clear();
    }
    if (set_.store_profile == 0 && !set_.profile_name.isEmpty()) {
        set_.profile_name.clear();
        findChild<QLineEdit*>(QStringLiteral("t6"))->clear();
    }
    visible({"Label3", "t2", "cmd10"}, set_.write_log_file != 0);
    visible({"l3", "t3", "ck7"}, set_.store_login != 0);
    visible({"l4", "t4"}, set_.store_login != 0 && set_.store_password != 0);
    visible({"l6", "t6"}, set_.store_profile != 0);
    visible({"ck6"}, program_info().edition != 2);
}

void SetEditor::leave_date_field(QLineEdit* field, bool) {
    const QString text = field->text();
    if (loading_ || text.isEmpty()) {
        return;
    }
    QString& member =
        field->objectName() == u"dbeg" ? set_.fiscal_year_begin : set_.fiscal_year_end;
    const auto date = parse_date_time(text);
    if (!date) {
        show_message(get_label(15, 8), Buttons::ok_only, Icon::exclamation);
        member.clear();
        show_values();
        field->setFocus();
        return;
    }
    member = format_date(date->date(), QStringLiteral("dd.mm.yyyy"));
    show_values();
}

void SetEditor::fill_cutoff_list() {
    const CutoffList list =
        cutoff_entries(set_.fiscal_year_begin, set_.fiscal_year_end, set_.periodicity_code);
    const QSignalBlocker quiet(cutoff_);
    cutoff_->clear();
    for (const CutoffEntry& entry : list.entries) {
        cutoff_->addItem(entry.text, entry.number);
    }
    cutoff_->setCurrentIndex(-1);
    cutoff_->setEditText(set_.cutoff_date);
    if (list.error_label != 0) {
        show_message(get_label(15, list.error_label), Buttons::ok_only, Icon::exclamation);
        focus_field(list.error_label == 9 ? QStringLiteral("dbeg") : QStringLiteral("dend"));
    }
}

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
    set_.log_path = path;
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
    } else if (watched == cutoff_ && event->type() == QEvent::MouseButtonPress) {
        fill_cutoff_list();
    } else if (watched == grid_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        delete_selected_rows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SetEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) {
        return;
    }
    if (close_at_activation_) {
        closing_confirmed_ = true;
        close();
        return;
    }
    set_help_context(this, 100);
    if (QWidget* field = findChild<QWidget*>(tabs_->currentIndex() == 0 ? QStringLiteral("Bez1")
                                                                        : QStringLiteral("ck2"))) {
        field->setFocus();
    }
    show_option_rules();
}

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

void SetEditor::set_row_style(int row, int first_column, int last_column, const QString& style) {
    const QColor background = style == u"lnormal" ? QColor(Qt::white) : QColor(Qt::red);
    for (int column = first_column; column <= last_column; ++column) {
        if (QTableWidgetItem* item = grid_->item(row, column)) {
            item->setBackground(background);
            item->setForeground(QColor(Qt::black));
            item->setData(Qt::UserRole, style);
            if (column == 0 && row < static_cast<int>(set_.source_mandants.size())) {
                item->setText((style == u"rz1" ? QStringLiteral("► ") : QString()) +
                              set_.source_mandants[static_cast<std::size_t>(row)].mandant_text);
            }
        }
    }
}

void SetEditor::show_set(const ConsolidationSet& set) {
    if (&set != &set_) {
        set_ = set;
    }
    const bool was_modified = modified_;
    show_values();
    modified_ = was_modified;
    findChild<QCheckBox*>(QStringLiteral("sflag"))->setChecked(modified_);
}

bool SetEditor::choose_set_file(QString& path) {
    return fopen_proc(1, path);
}

bool SetEditor::fopen_proc(int mode, QString& path) {
    const std::optional<QString> chosen = front_end().choose_file(mode == 1, path);
    if (!chosen) {
        return false;
    }
    path = *chosen;
    return true;
}

} // namespace velukons
