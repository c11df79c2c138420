#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

// Late-bound automation objects: created by ProgID from a process-wide registry of factories and
// called by operation name with every argument passed by reference, as the cost-accounting
// server is called. A call answers a 16-bit return code, 0 = success.
namespace velukons {

using AutomationValue = std::variant<qint32, double, QString>;
using AutomationReference = std::variant<qint32*, double*, QString*>;

// The arguments of one call as the called object sees them: positions count from 1, as the
// calling Parts number them.
class AutomationArguments {
public:
    // The references stay the caller's and must outlive the call.
    explicit AutomationArguments(std::span<AutomationReference> references)
        : references_(references) {}

    int count() const { return static_cast<int>(references_.size()); }
    // Raises error 450 unless the call passed exactly `expected` arguments.
    void expect_count(int expected) const;

    // Each raises error 13 when argument `position` has another type.
    qint32& integer(int position);
    double& number(int position);
    QString& text(int position);
    bool is_text(int position) const;

    // Writes value into a text argument the way a fixed buffer takes it: a caller that passed
    // n blanks gets the value cut or padded to n characters; an empty argument takes it whole.
    void fill_text(int position, const QString& value);

private:
    std::span<AutomationReference> references_;
};

class AutomationObject {
public:
    virtual ~AutomationObject() = default;

    // Lvalues of type qint32, double and QString are passed by reference; anything else (a
    // literal 1 or "") is passed as a temporary whose changes the caller does not see.
    // Every booking makes several calls: the arguments live on the stack, not on the heap.
    template <typename... Args> qint16 call(const QString& operation, Args&&... arguments) {
        [[maybe_unused]] std::array<AutomationValue, sizeof...(Args)> temporaries;
        [[maybe_unused]] std::size_t next = 0;
        std::array<AutomationReference, sizeof...(Args)> references{
            reference_to(std::forward<Args>(arguments), temporaries[next++])...};
        AutomationArguments passed(references);
        return invoke(operation, passed);
    }

    // Raises error 438 for an operation the object does not know.
    virtual qint16 invoke(const QString& operation, AutomationArguments& arguments) = 0;

private:
    // A temporary that is passed gets its own slot (a slot per argument, used or not).
    template <typename T>
    static AutomationReference reference_to(T&& value, AutomationValue& slot) {
        using Plain = std::remove_cvref_t<T>;
        constexpr bool by_reference =
            std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
        if constexpr (by_reference && std::is_same_v<Plain, qint32>) {
            return &value;
        } else if constexpr (by_reference && std::is_same_v<Plain, double>) {
            return &value;
        } else if constexpr (by_reference && std::is_same_v<Plain, QString>) {
            return &value;
        } else if constexpr (std::is_integral_v<Plain>) {
            return &std::get<qint32>(slot = static_cast<qint32>(value));
        } else if constexpr (std::is_floating_point_v<Plain>) {
            return &std::get<double>(slot = static_cast<double>(value));
        } else {
            return &std::get<QString>(slot = QString(value));
        }
    }
};

using AutomationFactory = std::function<std::unique_ptr<AutomationObject>()>;

// Makes progid creatable; a second registration replaces the first.
void register_progid(const QString& progid, AutomationFactory factory);
void unregister_progid(const QString& progid);

// Raises error 429 when nothing is registered under progid.
std::unique_ptr<AutomationObject> create_object(const QString& progid);

} // namespace velukons
