/*
 * Builds the program's forms for tests that walk through them, and sets the language they start
 * in. every_form only lists names with functions; a widget comes into being when make is called,
 * so start_in_language can run first and the form finds its labels. Each call makes a new widget
 * that the caller owns.
 */
#include "every_form.h"

#include "common/labels.h"
#include "common/program_info.h"
#include "gui/about_box.h"
#include "gui/figures_window.h"
#include "gui/language_dialog.h"
#include "gui/login_dialog.h"
#include "gui/message_window.h"
#include "gui/progress_window.h"
#include "gui/protocol_window.h"
#include "gui/set_editor.h"
#include "gui/source_details.h"

#include <QApplication>

namespace velukons::testing {

std::vector<FormCase> every_form() {
    return {
        {"KonsFrm",
         [] {
             auto editor = std::make_unique<SetEditor>(QStringLiteral("N"));
             editor->activated(); // where the editor takes its help context
             return editor;
         }},
        {"Konsdetman",
         [] {
             // The dialog needs a period to work in; this one is a full fiscal year with the
             // cut-off on its last day.
             PeriodFrame frame;
             frame.fiscal_year_begin = QStringLiteral("01.01.2026");
             frame.fiscal_year_end = QStringLiteral("31.12.2026");
             frame.periodicity_code = QStringLiteral("2");
             frame.cutoff_date = QStringLiteral("31.12.2026");
             return std::make_unique<SourceDetailsDialog>(QStringLiteral("0"), frame);
         }},
        {"getlogname", [] { return std::make_unique<LoginDialog>(); }},
        {"frmAbout", [] { return std::make_unique<AboutBox>(); }},
        {"protocol", [] { return std::make_unique<ProtocolWindow>(); }},
        {"progress", [] { return std::make_unique<ProgressWindow>(); }},
        {"message", [] { return std::make_unique<MessageWindow>(); }},
        {"frmLanguage", [] { return std::make_unique<LanguageDialog>(); }},
        {"frmAuswertung", [] { return std::make_unique<FiguresWindow>(RunFigures()); }},
    };
}

// Starts from an empty ProgramInfo, so nothing from an earlier language remains. The label file is
// expected beside the test program under a lower-case name: "F" gives lbl_f.txt.
void start_in_language(const QString& language) {
    program_info() = ProgramInfo();
    program_info().version_text = QStringLiteral("1.0.0");
    program_info().language = language;
    set_label_file(QApplication::applicationDirPath() + QStringLiteral("/lbl_") +
                   language.toLower() + QStringLiteral(".txt"));
}

// Looks only at the first letter, and whatever is not D counts as French, so a third language
// would need its own case here.
std::string language_name(const ::testing::TestParamInfo<const char*>& info) {
    return info.param[0] == 'D' ? "German" : "French";
}

} // namespace velukons::testing
