#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velukons {

class MultiColumnCombo;

// The set's values the details dialog checks a BAB against.
struct PeriodFrame {
    QString fiscal_year_begin;
    QString fiscal_year_end;
    QString periodicity_code;
    QString cutoff_date;
};

// Konsdetman: the BAB version and the options of one source Mandant.
class SourceDetailsDialog : public QDialog {
    Q_OBJECT
public:
    SourceDetailsDialog(const QString& diagnostic_level, const PeriodFrame& frame);

    // Fills the dialog from the row's fourteen fields and the BAB list (description, date, key,
    // design key per entry).
    void show_fields(const QStringList& fields, const QStringList& bab_rows);
    QStringList fields_after_ok(QStringList fields) const;
    // The group's share of the source, in hundredths of a percent.
    void show_share(int share);
    int share_after_ok() const;
    bool changed() const;

protected:
    void done(int result) override;

private:
    void check_bab(const QString& key, bool picked);
    void bab_picked(int index);
    void update_example();
    void confirm();
    void mark_changed();

    PeriodFrame frame_;
    QString mandant_text_;
    MultiColumnCombo* babs_;
    QLineEdit* basis_;
    QCheckBox* centres_;
    QCheckBox* combine_;
    QLabel* account_label_;
    QCheckBox* objects_;
    QCheckBox* mandant_in_text_;
    QLineEdit* mandant_;
    QLineEdit* text_;
    QLineEdit* example_;
    QLineEdit* account_;
    QLineEdit* bab_key_;
    QLineEdit* design_key_;
    QCheckBox* saved_;
    QLineEdit* share_;
    int share_on_entry_ = 0;
    QPushButton* ok_;
    QString text_on_entry_;
    QString account_on_entry_;
};

// Edits a source Mandant's row: logs in if needed, activates its Mandant and fiscal year, lists
// the Mandant's BAB versions, checks the chosen one's periods and shows the dialog. keep: the
// caller writes fields back (also after a server error and when there is no BAB); changed:
// the user changed something. share: the group's share of the source, shown and edited.
void open_bab_det(QStringList& fields, QString& login_user, QString& login_password,
                  const QString& diagnostic_level, int store_profile, QString& profile_name,
                  const PeriodFrame& frame, bool& keep, bool& changed, int& share);

} // namespace velukons
