#pragma once

#include "session_fixture.h"
#include "set/consolidation_set.h"

#include <QTemporaryDir>
#include <memory>

namespace velukons::testing {

// The stand-in server on a fresh demo database in folder, with the user "anna" ("geheim"), as
// long as the object lives.
class DemoServer {
public:
    explicit DemoServer(const QTemporaryDir& folder);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;
};

// The demo group's second source Mandant with its quarterly BAB, as the set names it.
SourceMandant demo_source_mandant();

// A set that consolidates the demo source Mandant into a new consolidation Mandant for 2026,
// logging in as anna and writing its log into folder.
ConsolidationSet demo_run_set(const QTemporaryDir& folder);

// A program after start-up with the stand-in on a fresh demo database in folder_ and its own
// temporary folder (temp_), so that a test sees every working file a run leaves.
class DemoSessionFixture : public SessionFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir temp_;
    std::unique_ptr<DemoServer> server_;
};

} // namespace velukons::testing
