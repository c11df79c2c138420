// Every form shows its texts whole at its smallest size, in German and in French: no label,
// button or check box narrower than its text needs. Each form is left as a picture per language
// in the build folder for a person to look at.
#include "common/labels.h"
#include "every_form.h"
#include "gui/apply_labels.h"
#include "scripted_front_end.h"
#include "test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace velukons {
namespace {

// The labels, buttons and check boxes that show on the form as it stands and are narrower or
// lower than their text.
QStringList cut_texts(QWidget* form) {
    QStringList cut;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(form)) {
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap()) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
        }
        if (text.isEmpty()) {
            continue;
        }
        const QSize needed = widget->minimumSizeHint();
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            cut << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                       .arg(widget->objectName(), text)
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(needed.width())
                       .arg(needed.height());
        }
    }
    return cut;
}

class FormLayout : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { set_label_file(QString()); }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_P(FormLayout, EveryTextShowsWholeAtTheSmallestSize) {
    const QString language = QLatin1String(GetParam());
    testing::start_in_language(language);
    for (const testing::FormCase& form_case : testing::every_form()) {
        std::unique_ptr<QWidget> form = form_case.make();
        apply_labels(form.get());
        form->ensurePolished();
        form->resize(form->minimumSizeHint().expandedTo(form->minimumSize()));
        form->show();
        QApplication::processEvents();
        auto* tabs = form->findChild<QTabWidget*>();
        const int pages = tabs ? tabs->count() : 1;
        for (int page = 0; page < pages; ++page) {
            if (tabs) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
            }
            EXPECT_EQ(cut_texts(form.get()), QStringList())
                << form_case.name << " page " << page + 1 << " in " << GetParam();
            const QString file = QStringLiteral(VELUKONS_RENDER_FOLDER "/%1_%2_%3.png")
                                     .arg(QLatin1String(form_case.name), language)
                                     .arg(page + 1);
            EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
        }
        form->hide();
    }
}

// Every command of a form is reached by keyboard: Tab, from the form's first field on, comes to
// each button and check box that shows, and no control keeps it for itself.
TEST_P(FormLayout, TabReachesEveryCommand) {
    testing::start_in_language(QLatin1String(GetParam()));
    for (const testing::FormCase& form_case : testing::every_form()) {
        std::unique_ptr<QWidget> form = form_case.make();
        apply_labels(form.get());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << form_case.name;
        QWidget* first = form.get();
        while ((first = first->nextInFocusChain()) != form.get() &&
               !(first->isVisibleTo(form.get()) && first->isEnabled() &&
                 (first->focusPolicy() & Qt::TabFocus))) {
        }
        if (first == form.get()) {
            continue; // nothing takes the focus: the start picture, the progress
        }
        first->setFocus(Qt::TabFocusReason);
        std::set<QWidget*> reached;
        for (int press = 0; press < 120 && QApplication::focusWidget(); ++press) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(form.get()) && button->isEnabled() &&
                (button->focusPolicy() & Qt::TabFocus) && !button->text().isEmpty()) {
                EXPECT_TRUE(reached.count(button))
                    << form_case.name << ": " << button->objectName().toStdString()
                    << " is never reached by Tab";
            }
        }
        form->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FormLayout, ::testing::Values("D", "F"),
                         testing::language_name);

} // namespace
} // namespace velukons
