// Every form's help page names what the user sees on it: each button, check box, caption and
// frame of the form, in the words the form shows, in German and in French. A page that describes
// an option the form does not have, or leaves out one it has, fails here.
#include "common/labels.h"
#include "every_form.h"
#include "gui/apply_labels.h"
#include "scripted_front_end.h"
#include "test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// The page a help context opens, as the help project of the language maps it.
QString page_of(const QString& language_folder, int context) {
    QFile project(language_folder + QStringLiteral("/velukons.qhp"));
    if (!project.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QRegularExpression keyword(
        QStringLiteral("id=\"context\\.%1\" ref=\"([^\"#]+)").arg(context));
    const QRegularExpressionMatch match = keyword.match(QString::fromUtf8(project.readAll()));
    return match.hasMatch() ? language_folder + u'/' + match.captured(1) : QString();
}

QString plain_text_of(const QString& page) {
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText().simplified();
}

// A control's words as the help quotes them: without the access key's "&" and a closing colon.
QString words_of(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.simplified();
    while (text.endsWith(u':') || text.endsWith(u' ') || text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

// The words of every control the user sees on the form, on each of its tabs.
QStringList shown_words(QWidget* form) {
    QStringList words;
    const auto add = [&words](const QString& text) {
        const QString plain = words_of(text);
        // Values (dates, numbers, paths) are the set's, not the form's.
        if (plain.size() > 1 &&
            !plain.contains(QRegularExpression(QStringLiteral("^[0-9./ ,-]+$"))) &&
            !words.contains(plain)) {
            words << plain;
        }
    };
    auto* tabs = form->findChild<QTabWidget*>();
    const int pages = tabs ? tabs->count() : 1;
    for (int page = 0; page < pages; ++page) {
        if (tabs) {
            tabs->setCurrentIndex(page);
            add(tabs->tabText(page));
        }
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(form)) {
                continue;
            }
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                add(label->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                add(button->text());
            } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
                add(frame->title());
            }
        }
    }
    return words;
}

class HelpPages : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { set_label_file(QString()); }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_P(HelpPages, NameEveryControlOfTheirForm) {
    const QString language = QLatin1String(GetParam());
    testing::start_in_language(language);
    const QString folder =
        QStringLiteral(VELUKONS_HELP_SOURCE "/") + (language == u"F" ? "fr" : "de");
    for (const testing::FormCase& help_case : testing::every_form()) {
        std::unique_ptr<QWidget> form = help_case.make();
        const QVariant context_property = form->property("helpContext");
        if (!context_property.isValid()) {
            continue; // a window without a page of its own: the picture, the progress
        }
        apply_labels(form.get());
        form->show();
        QApplication::processEvents();
        const int context = context_property.toInt();
        const QString page = page_of(folder, context);
        ASSERT_FALSE(page.isEmpty()) << help_case.name << " has no page for context " << context;
        const QString text = plain_text_of(page);
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        for (const QString& words : shown_words(form.get())) {
            EXPECT_TRUE(text.contains(words, Qt::CaseInsensitive))
                << help_case.name << ": \"" << words.toStdString() << "\" is not on "
                << page.toStdString();
        }
        form->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpPages, ::testing::Values("D", "F"), testing::language_name);

} // namespace
} // namespace velukons
