#pragma once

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

} // namespace velukons::testing
