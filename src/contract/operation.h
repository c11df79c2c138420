#pragma once

#include "platform/automation.h"

#include <QString>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// A server operation declared once, as a struct whose arguments() ties its fields in the order
// the server takes them, and whose name() is the operation's. The program calls it with call();
// a server reads it with arguments_of() and hands its results back with answer(). The late-bound
// call by name stays underneath: a server of another make sees the same positional arguments.
namespace velukons::contract {

// An operation passed as a temporary is called all the same; only its answers are lost.
template <typename Operation> qint16 call(AutomationObject& server, Operation&& operation) {
    using Declared = std::remove_cvref_t<Operation>;
    return std::apply(
        [&server](auto&... argument) { return server.call(Declared::name(), argument...); },
        operation.arguments());
}

namespace detail {

inline void read(AutomationArguments& passed, int position, qint32& field) {
    field = passed.integer(position);
}
inline void read(AutomationArguments& passed, int position, double& field) {
    field = passed.number(position);
}
inline void read(AutomationArguments& passed, int position, QString& field) {
    field = passed.text(position);
}

inline void write(AutomationArguments& passed, int position, qint32 field) {
    passed.integer(position) = field;
}
inline void write(AutomationArguments& passed, int position, double field) {
    passed.number(position) = field;
}
// A text the server left as it came stays the caller's buffer; a changed one fills it.
inline void write(AutomationArguments& passed, int position, const QString& field) {
    if (passed.text(position) != field) {
        passed.fill_text(position, field);
    }
}

template <typename Fields, typename Each> void each_field(Fields fields, Each each) {
    [&]<std::size_t... index>(std::index_sequence<index...>) {
        (each(static_cast<int>(index) + 1, std::get<index>(fields)), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

} // namespace detail

// The operation as the caller passed it; raises error 450 for another number of arguments and
// error 13 for an argument of another type.
template <typename Operation> Operation arguments_of(AutomationArguments& passed) {
    Operation operation;
    auto fields = operation.arguments();
    passed.expect_count(static_cast<int>(std::tuple_size_v<decltype(fields)>));
    detail::each_field(
        fields, [&passed](int position, auto& field) { detail::read(passed, position, field); });
    return operation;
}

// Calls each(position, field) for every argument of the operation, in the server's order.
template <typename Operation, typename Each> void each_argument(Operation& operation, Each each) {
    detail::each_field(operation.arguments(), each);
}

// Every text of the operation as a buffer of length blanks, as a caller of a server with fixed
// text buffers passes the texts it wants filled.
template <typename Operation> void blank_texts(Operation& operation, int length) {
    const QString blanks(length, u' ');
    detail::each_field(operation.arguments(), [&blanks](int, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, QString>) {
            field = blanks;
        }
    });
}

// Writes the operation's fields back into the caller's arguments.
template <typename Operation> void answer(AutomationArguments& passed, Operation& operation) {
    detail::each_field(operation.arguments(), [&passed](int position, auto& field) {
        detail::write(passed, position, field);
    });
}

} // namespace velukons::contract
