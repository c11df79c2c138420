#pragma once

#include <QDialog>

class QRadioButton;

namespace velukons {

// frmLanguage: the program's language, German or French. The choice is kept for the user and
// takes effect at the next start: the labels, the help and the formats of a running program stay
// as they are.
class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    LanguageDialog();

    // "D" or "F", as chosen.
    QString chosen() const;

private:
    void confirm();

    QRadioButton* german_;
    QRadioButton* french_;
};

} // namespace velukons
