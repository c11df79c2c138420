#pragma once

#include "run/run_driver.h"
#include "scripted_front_end.h"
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

// A demo session whose set (demo_run_set) is saved in folder_, with what its runs need: a
// scripted front end that answers every box and a plain run view.
class DemoRunFixture : public DemoSessionFixture {
protected:
    void SetUp() override;
    RunOutcome run(RunMode mode = RunMode::real,
                   const PreviewBookingObserver& preview_bookings = {});

    ScopedScriptedFrontEnd front_end_;
    ConsolidationSet set_;
    QString file_path_;
    bool modified_ = false;
    PlainRunView view_;
};

} // namespace velukons::testing
