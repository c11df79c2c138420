/*
 * Offers two languages as radio buttons and stores the choice as one letter in the user's
 * settings. The constructor checks the button of the running language, chosen turns the checked
 * button back into its letter, and confirm writes that letter and closes the dialog once the write
 * has succeeded. Cancel closes it without writing.
 */
#include "gui/language_dialog.h"

#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "gui/apply_labels.h"
#include "platform/front_end.h"
#include "platform/registry_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velukons {

LanguageDialog::LanguageDialog()
    : german_(new QRadioButton(QStringLiteral("Deutsch"), this)),
      french_(new QRadioButton(QStringLiteral("Français"), this)) {
    setObjectName(QStringLiteral("frmLanguage"));
    setWindowTitle(get_label(label::language_title));
    setModal(true);
    german_->setObjectName(QStringLiteral("optGerman"));
    french_->setObjectName(QStringLiteral("optFrench"));
    (program_info().language == u"F" ? french_ : german_)->setChecked(true);
    auto* when = new QLabel(get_label(label::language_next_start), this);
    when->setObjectName(QStringLiteral("lblWhen"));
    auto* ok = new QPushButton(get_label(label::ok), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(get_label(label::cancel), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(german_);
    layout->addWidget(french_);
    layout->addWidget(when);
    layout->addLayout(buttons);
    // The dialog takes its size from its contents, so longer labels in one language widen it and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &LanguageDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    set_help_context(this, 600);
}

// Both buttons have the dialog as parent, so Qt keeps them exclusive and testing one is enough:
// not French means German.
QString LanguageDialog::chosen() const {
    return french_->isChecked() ? QStringLiteral("F") : QStringLiteral("D");
}

void LanguageDialog::confirm() {
    // Kept where the start reads it; a store that cannot be written is said, and the dialog
    // stays for another try or a cancel.
    if (reg_set_value(RegistryRoot::current_user, product_project_key, QStringLiteral("Sprache"),
                      chosen()) != vb_true) {
        // The message names the settings folder, so the user can see where writing failed.
        show_message(get_label(label::settings_not_saved) + u'\n' + registry_folder(),
                     Buttons::ok_only, Icon::exclamation);
        return;
    }
    accept();
}

} // namespace velukons
