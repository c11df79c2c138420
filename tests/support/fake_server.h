#pragma once

#include "contract/operation.h"
#include "platform/automation.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace velukons::testing {

// One recorded call: which slot's object got it, the operation and the arguments as passed.
struct RecordedCall {
    QString progid;
    QString operation;
    std::vector<AutomationValue> arguments;
};

// A recorded call read as the operation the contract declares.
template <typename Operation> Operation recorded_as(const RecordedCall& call) {
    Operation operation;
    contract::each_argument(operation, [&call](int position, auto& field) {
        field = std::get<std::remove_cvref_t<decltype(field)>>(
            call.arguments.at(static_cast<std::size_t>(position - 1)));
    });
    return operation;
}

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
    // The calls of Operation, read as the server's contract declares them.
    template <typename Operation> std::vector<Operation> calls_as() const {
        std::vector<Operation> found;
        for (const RecordedCall& call : calls_) {
            if (call.operation == Operation::name()) {
                found.push_back(recorded_as<Operation>(call));
            }
        }
        return found;
    }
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
