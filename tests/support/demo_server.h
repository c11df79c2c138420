#pragma once

#include "set/consolidation_set.h"

#include <QTemporaryDir>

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

} // namespace velukons::testing
