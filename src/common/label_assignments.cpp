/*
 * Keeps, for each form, a list of which label expression goes on which control, and turns such an
 * expression into text. A caller takes a form's list from label_assignments(), walks it in order
 * and passes each expression to label_text(), which reads its labels through get_label(). The
 * lists hold references and not words, so they stay the same when the language changes, and the
 * texts must then be asked for again. The table is built at the first request and not changed
 * afterwards.
 */
#include "common/label_assignments.h"

#include "common/labels.h"

#include <QHash>
#include <QRegularExpression>

namespace velukons {
namespace {

using T = LabelTarget;

// For a target that is the control itself: item is -1, and an empty control means the form.
LabelAssignment own(QString control, T target, QString expression) {
    return {std::move(control), -1, target, std::move(expression)};
}

// For one piece of a control. What item counts depends on the target: grid columns start at 0,
// tabs and toolbar buttons at 1, and for a list row it is the code written before the comma.
LabelAssignment part(QString control, int item, T target, QString expression) {
    return {std::move(control), item, target, std::move(expression)};
}

// An assignment carries one target only, so each button of Toolbar1 stands here twice, once for
// its caption and once for its tool tip.
std::vector<LabelAssignment> main_window() {
    // The first expression, "@ + 4/1", gives the product name, a blank and entry 1 of group 4 as
    // the window title.
    return {
        own({}, T::caption, "@ + 4/1"),
        own("file0", T::caption, "5/1"),
        own("file5", T::caption, "5/2"),
        own("file10", T::caption, "5/3"),
        own("file20", T::caption, "5/4"),
        own("file15", T::caption, "5/5"),
        own("file99", T::caption, "5/6"),
        own("wndow0", T::caption, "5/7"),
        own("wvert", T::caption, "5/8"),
        own("whor", T::caption, "5/9"),
        own("wtile", T::caption, "5/10"),
        own("hlp0", T::caption, "5/11"),
        own("hlp01", T::caption, "5/12 + @ + 5/17"),
        own("hlp99", T::caption, "5/13"),
        own("hlp_lang", T::caption, "38/6"),
        part("Toolbar1", 1, T::button_caption, "27/2"),
        part("Toolbar1", 2, T::button_caption, "27/3"),
        part("Toolbar1", 3, T::button_caption, "27/4"),
        part("Toolbar1", 4, T::button_caption, "27/5"),
        part("Toolbar1", 1, T::button_tool_tip, "5/14"),
        part("Toolbar1", 2, T::button_tool_tip, "5/15"),
        part("Toolbar1", 3, T::button_tool_tip, "5/16 + @ + 5/18"),
        part("Toolbar1", 4, T::button_tool_tip, "10/16"),
    };
}

// The two lblLabels are elements 0 and 1 of a control array: item picks the element, and the
// target is still a plain caption. No entry has an empty control, so the form's title is left as
// it is.
std::vector<LabelAssignment> login_dialog() {
    return {
        part("lblLabels", 0, T::caption, "4/12"), part("lblLabels", 1, T::caption, "4/13"),
        own("txtUserName", T::tool_tip, "4/14"),  own("txtPassword", T::tool_tip, "4/15"),
        own("cmdOK", T::caption, "4/4"),          own("cmdOK", T::tool_tip, "4/16"),
        own("cmdCancel", T::caption, "4/11"),     own("cmdCancel", T::tool_tip, "4/17"),
    };
}

// Serves two forms: table() enters this list under both msgSplash1 and msgSplash2, so a change
// here shows on both.
std::vector<LabelAssignment> message_window() {
    return {own("Label1", T::caption, "@ + 7/1")};
}

// Shares entries with bab_chooser(): 6/1 is on Label1 here and on Label2 there, and 6/3, 6/4 and
// 6/9 are on the same buttons in both. Rewording one of them in the label file changes both
// dialogs.
std::vector<LabelAssignment> mandant_chooser() {
    // The tip of Combo2 is put together from 6/12 and 6/13 with a blank between, since one entry
    // holds no more than 50 characters.
    return {
        own({}, T::caption, "@ + 6/6"),
        own("Label1", T::caption, "6/1"),
        own("Label2", T::caption, "6/7"),
        own("Command1", T::caption, "6/3"),
        own("Command1", T::tool_tip, "6/14"),
        own("Command2", T::caption, "6/4"),
        own("Command2", T::tool_tip, "6/9"),
        own("Combo1", T::tool_tip, "6/11"),
        own("Combo2", T::tool_tip, "6/12 + 6/13"),
    };
}

// Control names repeat from form to form with other labels: the tip of Command1 is 6/8 here and
// 6/14 in mandant_chooser(). A name means something only together with its form.
std::vector<LabelAssignment> bab_chooser() {
    return {
        own({}, T::caption, "@ + 6/5"),      own("Label1", T::caption, "6/2"),
        own("Label2", T::caption, "6/1"),    own("Command1", T::caption, "6/3"),
        own("Command1", T::tool_tip, "6/8"), own("Command2", T::caption, "6/4"),
        own("Command2", T::tool_tip, "6/9"), own("Combo1", T::tool_tip, "6/10"),
    };
}

// Entries of one group stand together because get_label() keeps only one group at a time: the
// seven of group 8 and then the two of group 34 take two record reads, where alternating groups
// would read the file again at each change.
std::vector<LabelAssignment> protocol_window() {
    // The two labels of cmd_figures, 34/1 and 34/8, are also those of the button of that name in
    // set_editor().
    return {
        own({}, T::caption, "8/2"),
        own("ls1", T::caption, "8/1"),
        own("ls1", T::tool_tip, "8/5"),
        own("Command1", T::caption, "8/4"),
        own("Command1", T::tool_tip, "8/7"),
        own("Command2", T::caption, "8/3"),
        own("Command2", T::tool_tip, "8/6"),
        own("cmd_figures", T::caption, "34/1"),
        own("cmd_figures", T::tool_tip, "34/8"),
    };
}

// Both joiners occur here: the tip of ck1 puts a blank between 13/8 and 13/9, while that of ck4
// uses "++" and runs 13/3 and 13/4 together, for a text that is cut where no blank belongs.
std::vector<LabelAssignment> source_details() {
    // The tips of Command1 and Command2 are the login dialog's 4/16 and 4/17. For perbase the
    // target is text, so the label becomes the contents of the field and not a caption.
    return {
        own("lblshare", T::caption, "39/2"),    own({}, T::caption, "9/13"),
        own("Label1", T::caption, "9/1"),       own("Label2", T::caption, "9/8"),
        own("Label3", T::caption, "9/10"),      own("Label4", T::caption, "13/13"),
        own("ktnrlab", T::caption, "9/5"),      own("ck1", T::caption, "9/9"),
        own("ck2", T::caption, "9/2"),          own("ck3", T::caption, "9/6"),
        own("ck4", T::caption, "9/4"),          own("savchk", T::caption, "9/7"),
        own("Command1", T::caption, "9/11"),    own("Command2", T::caption, "9/12"),
        own("ck1", T::tool_tip, "13/8 + 13/9"), own("ck2", T::tool_tip, "13/2"),
        own("ck3", T::tool_tip, "13/10"),       own("ck4", T::tool_tip, "13/3 ++ 13/4"),
        own("Command1", T::tool_tip, "4/16"),   own("Command2", T::tool_tip, "4/17"),
        own("SSDBC1", T::tool_tip, "13/1"),     own("ktnr", T::tool_tip, "13/5 + 13/6"),
        own("Text1", T::tool_tip, "13/7"),      own("perbase", T::text, "13/11"),
    };
}

// Order matters in this list. ck12 and ck13 are given a caption twice, and applied in order the
// later ones, 25/4 and 25/5, are what remains. The rows of SSDBC2 come before its text, which is
// 3/11, the same label as row 2. These rows are entries 10 to 13 of group 3, the ones
// periodicity_in_language() searches, so moving them in the label file means changing both places.
std::vector<LabelAssignment> set_editor() {
    // Several labels serve more than one control: 2/6 heads column 0 of ssdbg1, ssdbgcur and
    // ssdbgelim and is the caption of lblsrc, and 40/1 to 40/3 are on the buttons of the map, rate
    // and elim lists alike. A new wording has to fit all of them. Column numbers may have gaps:
    // ssdbg1 gets headings for 0, 1, 2, 13 and 14 only, and the other columns are not touched from
    // here.
    return {
        own({}, T::caption, "@ + 3/1"),
        own("Label1", T::caption, "1/1"),
        own("Label2", T::caption, "1/2"),
        own("Label3", T::caption, "1/3"),
        own("Label4", T::caption, "1/4"),
        own("Label5", T::caption, "1/5"),
        own("Label6", T::caption, "1/6"),
        own("Label7", T::caption, "1/7"),
        own("Label8", T::caption, "1/8"),
        own("Label11", T::caption, "1/9"),
        own("Label13", T::caption, "1/10"),
        own("labelxx", T::caption, "1/12"),
        own("ck1", T::caption, "1/11"),
        own("ck2", T::caption, "2/12"),
        own("ck3", T::caption, "11/5 + 11/6"),
        own("ck4", T::caption, "2/15"),
        own("ck5", T::caption, "2/16"),
        own("ck6", T::caption, "11/9"),
        own("ck7", T::caption, "3/4"),
        own("ck8", T::caption, "2/17"),
        own("ck9", T::caption, "2/18"),
        own("ck10", T::caption, "3/5"),
        own("ck11", T::caption, "12/13"),
        own("ck12", T::caption, "12/14"),
        own("ck12", T::caption, "25/4"),
        own("ck13", T::caption, "12/15"),
        own("ck13", T::caption, "25/5"),
        own("ck15", T::caption, "25/3"),
        own("cmd1", T::caption, "2/10"),
        own("cmd2", T::caption, "11/1"),
        own("cmd5", T::caption, "1/14"),
        own("cmd_preview", T::caption, "31/1"),
        own("cmd_figures", T::caption, "34/1"),
        own("cmd6", T::caption, "1/16"),
        own("cmd7", T::caption, "1/17"),
        own("cmd8", T::caption, "1/18"),
        own("cmd9", T::caption, "2/2"),
        own("cmd11", T::caption, "1/15"),
        own("cmd12", T::caption, "2/1"),
        own("fr1", T::caption, "2/5"),
        own("fr3", T::caption, "3/9"),
        own("fr4", T::caption, "3/8"),
        own("l3", T::caption, "3/3"),
        own("l4", T::caption, "3/6"),
        own("l6", T::caption, "3/7"),
        own("sflag", T::caption, "2/9"),
        own("ssdbg1", T::caption, "2/3"),
        part("ssdbg1", 0, T::column_caption, "2/6"),
        part("ssdbg1", 1, T::column_caption, "2/7"),
        part("ssdbg1", 2, T::column_caption, "2/8"),
        part("ssdbg1", 13, T::column_caption, "13/12"),
        part("tbs1", 1, T::tab_caption, "2/4"),
        part("tbs1", 2, T::tab_caption, "2/11"),
        part("tbs1", 3, T::tab_caption, "39/1"),
        part("ssdbg1", 14, T::column_caption, "39/2"),
        own("ckstrict", T::caption, "39/5"),
        own("lblsrc", T::caption, "2/6"),
        own("lblshared", T::caption, "39/11"),
        own("lblkind", T::caption, "40/5"),
        part("ssdbgmap", 0, T::column_caption, "39/10"),
        part("ssdbgmap", 1, T::column_caption, "39/9"),
        part("ssdbgmap", 2, T::column_caption, "40/12"),
        own("cmdmapadd", T::caption, "40/1"),
        own("cmdmapdel", T::caption, "40/2"),
        own("cmdmapimp", T::caption, "40/3"),
        own("cmdmapexp", T::caption, "40/4"),
        own("lblgroupcur", T::caption, "41/7"),
        part("tbs1", 4, T::tab_caption, "41/6"),
        part("ssdbgcur", 0, T::column_caption, "2/6"),
        part("ssdbgcur", 1, T::column_caption, "41/1"),
        own("lblrates", T::caption, "41/6"),
        part("ssdbgrates", 0, T::column_caption, "41/1"),
        part("ssdbgrates", 1, T::column_caption, "32/12"),
        part("ssdbgrates", 2, T::column_caption, "41/10"),
        own("cmdrateadd", T::caption, "40/1"),
        own("cmdratedel", T::caption, "40/2"),
        own("cmdrateimp", T::caption, "40/3"),
        part("tbs1", 5, T::tab_caption, "42/1"),
        own("lblelimcc", T::caption, "43/1"),
        own("lblelimccdesc", T::caption, "40/12"),
        own("lblelimtext", T::caption, "43/2"),
        own("lblelimtol", T::caption, "43/3"),
        own("lblelimdiff", T::caption, "43/4"),
        own("lblelimdiffacct", T::caption, "43/7"),
        part("ssdbgelim", 0, T::column_caption, "2/6"),
        part("ssdbgelim", 1, T::column_caption, "43/8"),
        part("ssdbgelim", 2, T::column_caption, "43/9"),
        part("ssdbgelim", 3, T::column_caption, "43/10"),
        part("ssdbgelim", 4, T::column_caption, "43/11"),
        part("ssdbgelim", 5, T::column_caption, "43/12"),
        part("ssdbgelim", 6, T::column_caption, "43/13"),
        part("ssdbgelim", 7, T::column_caption, "43/14"),
        own("cmdelimadd", T::caption, "40/1"),
        own("cmdelimdel", T::caption, "40/2"),
        own("cmdelimimp", T::caption, "40/3"),
        own("cmdelimexp", T::caption, "40/4"),
        own("Bez1", T::tool_tip, "10/3"),
        own("Bez2", T::tool_tip, "10/4"),
        own("Label3", T::tool_tip, "12/3"),
        own("dbeg", T::tool_tip, "10/5"),
        own("dend", T::tool_tip, "10/6"),
        own("SSDBC2", T::tool_tip, "10/7"),
        own("dkons", T::tool_tip, "10/8"),
        own("ck1", T::tool_tip, "11/3"),
        own("ck2", T::tool_tip, "11/4"),
        own("ck3", T::tool_tip, "2/13 + 2/14"),
        own("ck4", T::tool_tip, "11/7"),
        own("ck5", T::tool_tip, "11/8"),
        own("ck6", T::tool_tip, "11/9"),
        own("ck7", T::tool_tip, "11/10"),
        own("ck8", T::tool_tip, "11/11"),
        own("ck9", T::tool_tip, "11/12 + 11/13"),
        own("ck10", T::tool_tip, "11/14"),
        own("ck11", T::tool_tip, "12/13"),
        own("ck12", T::tool_tip, "12/14"),
        own("ck13", T::tool_tip, "12/15"),
        own("t2", T::tool_tip, "11/16 ++ 11/17"),
        own("t3", T::tool_tip, "11/15"),
        own("t4", T::tool_tip, "11/18"),
        own("t6", T::tool_tip, "12/8"),
        own("cmd1", T::tool_tip, "10/10 + 10/11"),
        own("cmd2", T::tool_tip, "1/13"),
        own("cmd5", T::tool_tip, "11/2"),
        own("cmd_preview", T::tool_tip, "31/17"),
        own("cmd_figures", T::tool_tip, "34/8"),
        own("cmd6", T::tool_tip, "10/13"),
        own("cmd7", T::tool_tip, "10/14"),
        own("cmd8", T::tool_tip, "1/18"),
        own("cmd9", T::tool_tip, "10/16"),
        own("cmd10", T::tool_tip, "12/2"),
        own("cmd11", T::tool_tip, "10/12"),
        own("cmd12", T::tool_tip, "10/15"),
        own("Frame1", T::tool_tip, "10/17 + 10/18"),
        own("lkdate", T::tool_tip, "12/4"),
        own("lkduration", T::tool_tip, "12/6"),
        own("lkstat", T::tool_tip, "12/7"),
        own("lktime", T::tool_tip, "12/5"),
        own("ssdbg1", T::tool_tip, "10/9"),
        part("tbs1", 1, T::tab_tool_tip, "10/1"),
        part("tbs1", 2, T::tab_tool_tip, "10/2"),
        part("SSDBC2", 1, T::list_row, "3/10"),
        part("SSDBC2", 2, T::list_row, "3/11"),
        part("SSDBC2", 3, T::list_row, "3/12"),
        part("SSDBC2", 4, T::list_row, "3/13"),
        own("SSDBC2", T::text, "3/11"),
    };
}

// Keys are compared with case, so a form must ask with exactly the name written here. A form that
// is not entered gets no labels, and no error says so.
const QHash<QString, std::vector<LabelAssignment>>& table() {
    // Built once, at the first call. It must stay unchanged after that, because
    // label_assignments() hands out references into it.
    static const QHash<QString, std::vector<LabelAssignment>> forms{
        {QStringLiteral("MDI1"), main_window()},
        {QStringLiteral("getlogname"), login_dialog()},
        {QStringLiteral("msgSplash1"), message_window()},
        {QStringLiteral("msgSplash2"), message_window()},
        {QStringLiteral("VELUMand"), mandant_chooser()},
        {QStringLiteral("getbab"), bab_chooser()},
        {QStringLiteral("protocol"), protocol_window()},
        {QStringLiteral("Konsdetman"), source_details()},
        {QStringLiteral("KonsFrm"), set_editor()},
    };
    return forms;
}

} // namespace

const std::vector<LabelAssignment>& label_assignments(const QString& form_name) {
    // Static because a reference to it is returned: an unknown form gets this empty list, which
    // has to outlive the call.
    static const std::vector<LabelAssignment> none;
    const auto found = table().find(form_name);
    return found == table().end() ? none : *found;
}

// Cuts the expression at its joiners and appends each part with the separator that stood before
// it. For "5/16 + @ + 5/18" the joiners lie at 4 to 7 and 8 to 11: the loop appends label 5/16 and
// then a blank and the product name, and the call after the loop adds a blank and label 5/18. An
// error raised by get_label() ends the whole text.
QString label_text(const QString& expression, const QString& product_name) {
    // The blanks belong to the joiner: a plus without a blank on both sides does not split. The
    // group captures one plus or two.
    static const QRegularExpression joiner(QStringLiteral(" (\\+\\+?) "));
    QString text;
    qsizetype position = 0;
    QString separator;
    auto append_part = [&](const QString& part) {
        if (part == u"@") {
            text += separator + product_name;
        } else {
            // "5/16" splits into group 5 and index 16. A piece that is not a number reads as 0,
            // and get_label() refuses index 0 with an error.
            const qsizetype slash = part.indexOf(u'/');
            text += separator + get_label(part.left(slash).toInt(), part.mid(slash + 1).toInt());
        }
    };
    auto matches = joiner.globalMatch(expression);
    while (matches.hasNext()) {
        const auto match = matches.next();
        append_part(expression.mid(position, match.capturedStart() - position));
        // Kept for the next part and not written yet, so nothing precedes the first part. The
        // blank is written even where the label turns out empty.
        separator = match.captured(1) == u"+" ? QStringLiteral(" ") : QString();
        position = match.capturedEnd();
    }
    // The part after the last joiner, or the whole expression where there is none, as in "5/1".
    append_part(expression.mid(position));
    return text;
}

} // namespace velukons
