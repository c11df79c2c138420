#pragma once

#include <QString>
#include <vector>

// Which label goes on which control of which form. The table is data so that every form applies
// its labels the same way and tests can check a form against it.
namespace velukons {

enum class LabelTarget {
    caption, // the control's caption; the form's own title when control is empty
    tool_tip,
    text,           // the contents of a text box or drop-down list
    column_caption, // grid column `item`
    tab_caption,    // tab `item` (from 1) of a tab strip
    tab_tool_tip,
    button_caption,  // toolbar button `item` (from 1)
    button_tool_tip, // toolbar button `item` (from 1)
    list_row,        // a row "item," followed by the label of a code/text list
};

// expression: label references "g/i" and the product name "@", joined by " + " (one blank
// between the parts) or " ++ " (none).
struct LabelAssignment {
    QString control;
    int item = -1; // -1: the control itself; otherwise an element of a control array or a part
    LabelTarget target = LabelTarget::caption;
    QString expression;
};

// The assignments of a form in the order they are applied; empty for a form that keeps its
// designed texts.
const std::vector<LabelAssignment>& label_assignments(const QString& form_name);

// The text of an expression, reading its labels through get_label.
QString label_text(const QString& expression, const QString& product_name);

} // namespace velukons
