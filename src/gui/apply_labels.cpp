/*
 * Carries label assignments onto the live widgets of a form. apply_labels fetches the assignments
 * kept under the form's object name and takes them in the order given: find_control turns each
 * into an object, and apply picks the setter that suits the target and the widget's class. An
 * assignment whose control is not found is passed over. The only state carried between assignments
 * is list_emptied, by which the first list row of a call clears its combo box before adding.
 */
#include "gui/apply_labels.h"

#include "common/label_assignments.h"
#include "common/program_info.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace velukons {
namespace {

QObject* find_control(QWidget* form, const LabelAssignment& assignment) {
    if (assignment.control.isEmpty()) {
        return form;
    }
    // For a caption or tool tip, an item of 0 or more picks one of several controls named with an
    // index: control "lbl" with item 2 is looked up as "lbl(2)". For columns, tabs, buttons and
    // list rows, item counts inside a single control, so it must stay out of the name.
    const bool array_element = assignment.item >= 0 && (assignment.target == LabelTarget::caption ||
                                                        assignment.target == LabelTarget::tool_tip);
    const QString name = array_element
                             ? QStringLiteral("%1(%2)").arg(assignment.control).arg(assignment.item)
                             : assignment.control;
    return form->findChild<QObject*>(name);
}

void set_caption(QObject* control, QWidget* form, const QString& text) {
    // Compared by pointer before the casts, so the form's text goes to the window title whatever
    // class the form has.
    if (control == form) {
        form->setWindowTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(text);
    } else {
        // Grids and other composite controls show their caption through a property of their own.
        control->setProperty("caption", text);
    }
}

void set_tool_tip(QObject* control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setToolTip(text);
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        // A menu is shown in its parent through its menuAction, so the tip goes there. QMenu is
        // itself a QWidget, so this branch has to come before the general one.
        menu->menuAction()->setToolTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(control)) {
        widget->setToolTip(text);
    }
}

void set_text(QObject* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // findText gives -1 for a text not in the list, which leaves no row selected; an editable
        // box still shows the text through setEditText.
        combo->setCurrentIndex(combo->findText(text));
        if (combo->isEditable()) {
            combo->setEditText(text);
        }
    } else {
        // A class that declares no text property only gets a dynamic one of that name.
        control->setProperty("text", text);
    }
}

QAction* toolbar_button(QObject* control, int item) {
    auto* toolbar = qobject_cast<QToolBar*>(control);
    if (!toolbar) {
        return nullptr;
    }
    int number = 0;
    // Buttons count from 1 and separators are left out: with Open, a separator and Save, item 2 is
    // Save. An item below 1 or past the last button gives nullptr.
    for (QAction* action : toolbar->actions()) {
        if (!action->isSeparator() && ++number == item) {
            return action;
        }
    }
    return nullptr;
}

void apply(QWidget* form, QObject* control, const LabelAssignment& assignment, const QString& text,
           bool& list_emptied) {
    switch (assignment.target) {
    case LabelTarget::caption:
        set_caption(control, form, text);
        break;
    case LabelTarget::tool_tip:
        set_tool_tip(control, text);
        break;
    case LabelTarget::text:
        set_text(control, text);
        break;
    case LabelTarget::column_caption:
        if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->model()) {
            // Columns count from 0 as in the model, unlike tabs and buttons, which count from 1.
            view->model()->setHeaderData(assignment.item, Qt::Horizontal, text);
        }
        break;
    case LabelTarget::tab_caption:
        if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
            // Item 1 is the tab at index 0.
            tabs->setTabText(assignment.item - 1, text);
        }
        break;
    case LabelTarget::tab_tool_tip:
        if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
            tabs->setTabToolTip(assignment.item - 1, text);
        }
        break;
    case LabelTarget::button_caption:
        if (QAction* button = toolbar_button(control, assignment.item)) {
            button->setText(text);
        }
        break;
    case LabelTarget::button_tool_tip:
        if (QAction* button = toolbar_button(control, assignment.item)) {
            button->setToolTip(text);
        }
        break;
    case LabelTarget::list_row:
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (!list_emptied) {
                combo->clear();
                list_emptied = true;
            }
            // The item number travels as the row's user data, as a string, so a chosen row can be
            // recognised without its translated text or its position.
            combo->addItem(text, QString::number(assignment.item));
        }
        break;
    }
}

} // namespace

void apply_labels(QWidget* form) {
    const QString& product_name = program_info().product_name;
    bool list_emptied = false;
    for (const LabelAssignment& assignment : label_assignments(form->objectName())) {
        if (QObject* control = find_control(form, assignment)) {
            apply(form, control, assignment, label_text(assignment.expression, product_name),
                  list_emptied);
        }
    }
}

void set_help_context(QWidget* form, int number) {
    form->setProperty("helpContext", number);
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // isHidden is asked rather than isVisible because the children of a form not yet shown are
        // not visible; this way the call also works from a form's constructor, as in
        // FiguresWindow.
        if (!control->isHidden() && control->focusPolicy() != Qt::NoFocus) {
            control->setProperty("helpContext", number);
        }
    }
}

} // namespace velukons
