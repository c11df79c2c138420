#pragma once

#include <QDialog>
#include <vector>

class QLineEdit;

namespace velukons {

class MultiColumnCombo;

// VELUMand: the user picks a Mandant and one of its fiscal years on the server. Picking a
// Mandant makes it active on the server at once. The result travels in the Tag: "True" =
// cancelled, "False" = confirmed.
class MandantChooser : public QDialog {
    Q_OBJECT
public:
    // excluded_key: a Mandant that is not offered (the consolidation Mandant, when a source is
    // chosen).
    explicit MandantChooser(const QString& excluded_key = QString());

    // The load actions: fills both lists and applies the labels; a list that cannot be filled
    // leaves the Tag "True".
    void load();

    QString tag() const { return tag_; }
    QString mandant_text() const;
    QString fiscal_year_text() const;

    // Each answers True when it failed.
    bool load_man();
    bool load_gman();

protected:
    void reject() override;

private:
    void mandant_picked();

    QString excluded_key_;
    void mandant_text_changed();
    void fiscal_year_picked();
    void confirm();

    MultiColumnCombo* mandants_;
    MultiColumnCombo* fiscal_years_;
    QLineEdit* mandant_key_;
    std::vector<QString> mandant_keys_;
    std::vector<QString> fiscal_year_keys_;
    QString tag_ = QStringLiteral("True");
};

// Logs in if needed and lets the user choose, without the Mandant excluded_key; True when
// cancelled. When the login fails the
// chooser is not shown and the answer is False; callers tell that case by logged_in.
bool choose_mand(const QString& excluded_key = QString());

} // namespace velukons
