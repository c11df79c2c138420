/*
 * Answers automation calls from scripted queues and records them for tests. The constructor
 * registers a factory for each program ID; the objects it makes pass every call to respond, which
 * records the arguments, then refuses the operation or plays its next answer. All objects share
 * one FakeServer, so answers queue by operation, whichever slot calls.
 */
#include "fake_server.h"

#include "platform/run_time_error.h"

namespace velukons::testing {
namespace {

const QStringList progids = {"Velu.Server", "Velu.Server2", "Velu.Server3", "Velu.Server4",
                             "Velu.Server5"};

// Holds only a reference to the server, so it must not be used after the FakeServer is gone.
class FakeObject : public AutomationObject {
public:
    FakeObject(FakeServer& server, QString progid) : server_(server), progid_(std::move(progid)) {}

    qint16 invoke(const QString& operation, AutomationArguments& arguments) override {
        return server_.respond(progid_, operation, arguments);
    }

private:
    FakeServer& server_;
    QString progid_;
};

// Text is asked for first, then an integer; an argument that refuses to be read as an integer is
// read as a floating-point number.
AutomationValue value_of(AutomationArguments& arguments, int position) {
    if (arguments.is_text(position)) {
        return arguments.text(position);
    }
    try {
        return arguments.integer(position);
    } catch (...) {
        return arguments.number(position);
    }
}

} // namespace

FakeServer::FakeServer() {
    for (const QString& progid : progids) {
        register_progid(progid, [this, progid] {
            ++created_[progid];
            return std::make_unique<FakeObject>(*this, progid);
        });
    }
}

// The factories capture this, so they must not stay registered beyond the object's life.
FakeServer::~FakeServer() {
    for (const QString& progid : progids) {
        unregister_progid(progid);
    }
}

void FakeServer::answer(const QString& operation, qint16 code, std::map<int, AutomationValue> out) {
    script_[operation].push_back({code, std::move(out)});
}

std::vector<QString> FakeServer::operations() const {
    std::vector<QString> names;
    for (const RecordedCall& call : calls_) {
        names.push_back(call.operation);
    }
    return names;
}

qint16 FakeServer::respond(const QString& progid, const QString& operation,
                           AutomationArguments& arguments) {
    RecordedCall call{progid, operation, {}};
    for (int i = 1; i <= arguments.count(); ++i) {
        call.arguments.push_back(value_of(arguments, i));
    }
    // Recorded before the operation can be refused or arguments overwritten, so calls() also holds
    // refused calls and shows the values as passed.
    calls_.push_back(std::move(call));
    if (lacking_.contains(operation)) {
        throw RunTimeError(error_number::operation_not_supported,
                           standard_error_description(error_number::operation_not_supported),
                           progid + u'.' + operation);
    }
    auto& queue = script_[operation];
    if (queue.empty()) {
        return 0;
    }
    // Copied, because pop_front destroys the queued answer. With codes 1 and 2 queued, a third
    // call returns 0 and changes no argument.
    const ScriptedAnswer answer = queue.front();
    queue.pop_front();
    for (const auto& [position, value] : answer.out) {
        if (const auto* text = std::get_if<QString>(&value)) {
            arguments.fill_text(position, *text);
        } else if (const auto* integer = std::get_if<qint32>(&value)) {
            arguments.integer(position) = *integer;
        } else {
            arguments.number(position) = std::get<double>(value);
        }
    }
    return answer.code;
}

} // namespace velukons::testing
