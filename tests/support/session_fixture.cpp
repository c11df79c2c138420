/*
 * Replaces the shared session and program info with fresh ones before each test, and drops the
 * session and the label file path after it.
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
    set_label_file(QString());
}

} // namespace velukons::testing
