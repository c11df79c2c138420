#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velukons {

// getlogname: asks for the login of the cost-accounting server. It is hidden, not destroyed,
// between logins; its result travels in its Tag: "0" = OK, "-1" = Cancel.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog();

    QString tag() const { return tag_; }
    void set_login(const QString& user, const QString& password);
    // Says why the dialog is back: the server refused the login (empty: a first login).
    void set_refusal(const QString& refusal);
    QString user() const;
    QString password() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void confirm();

    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_ = nullptr;
    QLabel* refusal_;
    QString tag_ = QStringLiteral("-1");
    bool loaded_ = false;
};

// The program's one login dialog, created on first use.
LoginDialog& login_dialog();

} // namespace velukons
