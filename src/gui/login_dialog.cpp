/*
 * Asks for a user name and password in a modal dialog that is created once and reused. Before
 * showing it, the caller can prefill the fields and set a refusal text; each show then puts the
 * focus on what is still to be done. OK and Cancel leave their result in the tag, which can be
 * read together with the two fields after the dialog has closed.
 */
#include "gui/login_dialog.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "gui/apply_labels.h"
#include "gui/window_placement.h"
#include "platform/front_end.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velukons {

LoginDialog::LoginDialog()
    : user_(new QLineEdit(this)), password_(new QLineEdit(this)), refusal_(new QLabel(this)) {
    setObjectName(QStringLiteral("getlogname"));
    setWindowTitle(QStringLiteral("VELUDA Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* user_label = new QLabel(QStringLiteral("Loginname"), this);
    user_label->setObjectName(QStringLiteral("lblLabels(0)"));
    auto* password_label = new QLabel(QStringLiteral("Passwort"), this);
    password_label->setObjectName(QStringLiteral("lblLabels(1)"));
    user_->setObjectName(QStringLiteral("txtUserName"));
    user_->setToolTip(QStringLiteral("Loginname in di Kostenrechnung"));
    password_->setObjectName(QStringLiteral("txtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of each typed character.
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    password_->setToolTip(QStringLiteral("Passwort des Logins in die Kostenrechnung"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* ok = ok_;
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setToolTip(QStringLiteral("Anmelden an die Kostenrechnung"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setToolTip(QStringLiteral("Abbrechen des Logins in die Kostenrechnung"));

    refusal_->setObjectName(QStringLiteral("lblRefused"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #a00000"));
    refusal_->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(refusal_, 0, 0, 1, 3);
    layout->addWidget(user_label, 1, 0);
    layout->addWidget(user_, 1, 1, 1, 2);
    layout->addWidget(password_label, 2, 0);
    layout->addWidget(password_, 2, 1, 1, 2);
    layout->addWidget(ok, 3, 1);
    layout->addWidget(cancel, 3, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &LoginDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &LoginDialog::reject);
    set_help_context(this, 400);
}

void LoginDialog::set_refusal(const QString& refusal) {
    // An empty refusal clears and hides the label, so a message from an earlier attempt does not
    // come back with the reused dialog.
    refusal_->setText(refusal.isEmpty() ? QString()
                                        : get_label(label::login_refused) + u'\n' + refusal);
    refusal_->setVisible(!refusal.isEmpty());
}

void LoginDialog::set_login(const QString& user, const QString& password) {
    user_->setText(user);
    password_->setText(password);
}

QString LoginDialog::user() const {
    return user_->text();
}

QString LoginDialog::password() const {
    return password_->text();
}

void LoginDialog::showEvent(QShowEvent* event) {
    // Labels and centring belong to the first show; later shows skip them, so a dialog the user
    // has moved is not centred again.
    if (!loaded_) {
        loaded_ = true;
        apply_labels(this);
        for (int i = 0; i < 10; ++i) {
            front_end().run_pending_events();
        }
        center_on_screen(this);
    }
    QDialog::showEvent(event);
    // Whenever it shows: straight to what is still missing.
    if (!user_->text().isEmpty()) {
        // A known user without a password leads to the password field; with both given, Enter
        // confirms at once. Without a user the focus stays where Qt puts it.
        if (password_->text().isEmpty()) {
            password_->setFocus();
        } else {
            ok_->setFocus();
        }
    }
    set_pointer(mouse_pointer::normal);
}

void LoginDialog::confirm() {
    if (user_->text().isEmpty()) {
        return;
    }
    tag_ = QStringLiteral("0");
    accept();
}

// QDialog also calls this for Escape and for the close button, so those count as a cancel too.
void LoginDialog::reject() {
    tag_ = QStringLiteral("-1");
    QDialog::reject();
}

LoginDialog& login_dialog() {
    // A static pointer, not a static object: no destructor runs for it at exit, when the
    // application object a widget needs may already be gone.
    static LoginDialog* dialog = new LoginDialog;
    return *dialog;
}

} // namespace velukons
