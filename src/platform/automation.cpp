/*
 * Keeps the table of factories by ProgID and gives a called object checked access to its
 * arguments. Names are lower-cased when registered, removed and looked up, so their case does not
 * matter. The accessors hand out references to the variables behind the arguments, so what the
 * object assigns there is seen by whoever owns them.
 */
#include "platform/automation.h"

#include "platform/run_time_error.h"

#include <QHash>
#include <QMutex>
#include <algorithm>

namespace velukons {
namespace {

const QString source = QStringLiteral("velukons.automation");

struct Registry {
    QMutex mutex;
    QHash<QString, AutomationFactory> factories;
};

// Built on first use, so a registration made during static initialisation already finds a working
// table.
Registry& registry() {
    static Registry instance;
    return instance;
}

template <typename T> T& argument_of(std::span<AutomationReference> references, int position) {
    if (position < 1 || position > static_cast<int>(references.size())) {
        raise_error(error_number::wrong_number_of_arguments, source);
    }
    // The type must match exactly, without conversion: number() on a qint32 argument is a type
    // mismatch. The variant holds a pointer, hence the double dereference below.
    T** target = std::get_if<T*>(&references[position - 1]);
    if (!target) {
        raise_error(error_number::type_mismatch, source);
    }
    return **target;
}

} // namespace

void AutomationArguments::expect_count(int expected) const {
    if (count() != expected) {
        raise_error(error_number::wrong_number_of_arguments, source);
    }
}

qint32& AutomationArguments::integer(int position) {
    return argument_of<qint32>(references_, position);
}

double& AutomationArguments::number(int position) {
    return argument_of<double>(references_, position);
}

QString& AutomationArguments::text(int position) {
    return argument_of<QString>(references_, position);
}

// Answers false for a position out of range, where text() would raise an error.
bool AutomationArguments::is_text(int position) const {
    return position >= 1 && position <= count() &&
           std::holds_alternative<QString*>(references_[position - 1]);
}

void AutomationArguments::fill_text(int position, const QString& value) {
    QString& target = text(position);
    const qsizetype buffer = target.size();
    // With 5 blanks passed, "abc" becomes "abc" and two blanks, and "abcdefg" becomes "abcde".
    // Equal lengths need neither cutting nor padding.
    if (buffer == 0 || value.size() == buffer) {
        target = value;
        return;
    }
    // Written over in place, as the fixed buffer it stands for: no string of its own per call.
    const qsizetype kept = std::min(value.size(), buffer);
    QChar* out = target.data();
    std::copy_n(value.constData(), kept, out);
    std::fill(out + kept, out + buffer, QChar(u' '));
}

void register_progid(const QString& progid, AutomationFactory factory) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.insert(progid.toLower(), std::move(factory));
}

void unregister_progid(const QString& progid) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.remove(progid.toLower());
}

std::unique_ptr<AutomationObject> create_object(const QString& progid) {
    // Copied out under the lock and run after its release: the mutex is not recursive, so a
    // factory that itself registers or creates objects would otherwise block.
    AutomationFactory factory;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(progid.toLower());
    }
    if (!factory) {
        throw RunTimeError(error_number::cannot_create_object,
                           standard_error_description(error_number::cannot_create_object), progid);
    }
    return factory();
}

} // namespace velukons
