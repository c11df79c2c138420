/*
 * Resets the program-wide session, program info and label file around each test, so that none sees
 * what an earlier one left, and builds a small set for tests to change.
 */
#include "session_fixture.h"

#include "common/labels.h"
#include "common/program_info.h"
#include "server/server_session.h"
#include "test_environment.h"

namespace velukons::testing {

void SessionFixture::SetUp() {
    server_session() = ServerSession();
    program_info() = ProgramInfo();
    install_label_file(folder_.filePath(QStringLiteral("lbl_d.txt")), reference_labels());
}

void SessionFixture::TearDown() {
    server_session() = ServerSession();
    // folder_ is deleted only with the fixture, after this, so the label file set in SetUp is let
    // go first.
    set_label_file(QString());
}

ConsolidationSet two_source_set() {
    ConsolidationSet set;
    set.target_name1 = "Konzern";
    set.fiscal_year_begin = "01.01.2026";
    set.fiscal_year_end = "31.12.2026";
    set.cutoff_date = "31.12.2026";
    for (const char* key : {"11", "12"}) {
        SourceMandant source;
        source.mandant_text = QStringLiteral("%1 / Firma").arg(key);
        source.mandant_key = key;
        set.source_mandants.push_back(source);
    }
    return set;
}

} // namespace velukons::testing
