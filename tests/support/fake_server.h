#pragma once

#include "platform/automation.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace velukons::testing {

// One recorded call: which slot's object got it, the operation and the arguments as passed.
struct RecordedCall {
    QString progid;
    QString operation;
    std::vector<AutomationValue> arguments;
};

// What a scripted operation answers: its code and the values it writes into arguments
// (by position, from 1).
struct ScriptedAnswer {
    qint16 code = 0;
    std::map<int, AutomationValue> out;
};

// A scripted stand-in for the cost-accounting server: every object it creates answers from the
// queue of its operation (code 0 and no values once the queue is empty) and records each call.
class FakeServer {
public:
    // Registers Velu.Server ... Velu.Server5 for the lifetime of the object.
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    void answer(const QString& operation, qint16 code, std::map<int, AutomationValue> out = {});
    // Drops the answers queued for operation.
    void forget(const QString& operation) { script_.remove(operation); }
    // The operation is unknown to this server: a call raises run-time error 438, as late binding
    // does on a server of an older version.
    void lacks(const QString& operation) { lacking_.insert(operation); }

    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<QString> operations() const;
    int created(const QString& progid) const { return created_.value(progid); }

    qint16 respond(const QString& progid, const QString& operation, AutomationArguments& arguments);

private:
    QHash<QString, std::deque<ScriptedAnswer>> script_;
    std::vector<RecordedCall> calls_;
    QHash<QString, int> created_;
    QSet<QString> lacking_;
};

} // namespace velukons::testing
