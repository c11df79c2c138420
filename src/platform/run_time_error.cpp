/*
 * Creates the numbered run-time errors and turns other exceptions into them. raise_error looks up
 * the standard wording of a number and throws the error, while current_exception_as_run_time_error
 * serves catch handlers by throwing the current exception again and sorting it by type.
 */
#include "platform/run_time_error.h"

#include <new>

namespace velukons {

// what_ is made from description_, since the parameter has been moved from by then. This relies on
// description_ being declared before what_, as members are initialised in the order of their
// declaration. Number 13 with its standard wording gives "13: Type mismatch".
RunTimeError::RunTimeError(int number, QString description, QString source, int last_system_error)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      last_system_error_(last_system_error),
      what_(QStringLiteral("%1: %2").arg(number).arg(description_).toStdString()) {}

QString standard_error_description(int number) {
    switch (number) {
    case error_number::invalid_procedure_call:
        return QStringLiteral("Invalid procedure call or argument");
    case error_number::overflow:
        return QStringLiteral("Overflow");
    case error_number::out_of_memory:
        return QStringLiteral("Out of memory");
    case error_number::subscript_out_of_range:
        return QStringLiteral("Subscript out of range");
    case error_number::type_mismatch:
        return QStringLiteral("Type mismatch");
    case error_number::object_not_set:
        return QStringLiteral("Object variable or With block variable not set");
    case error_number::file_not_found:
        return QStringLiteral("File not found");
    case error_number::input_past_end_of_file:
        return QStringLiteral("Input past end of file");
    case error_number::path_file_access_error:
        return QStringLiteral("Path/File access error");
    case error_number::path_not_found:
        return QStringLiteral("Path not found");
    case error_number::cannot_create_object:
        return QStringLiteral("ActiveX component can't create object");
    case error_number::operation_not_supported:
        return QStringLiteral("Object doesn't support this property or method");
    case error_number::wrong_number_of_arguments:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    // error_number::application_defined has no case of its own and gets its wording here, like any
    // unlisted number.
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void raise_error(int number, const QString& source, int last_system_error) {
    throw RunTimeError(number, standard_error_description(number), source, last_system_error);
}

RunTimeError current_exception_as_run_time_error() {
    try {
        // Needs an exception being handled: a bare throw without one ends the program through
        // std::terminate. RunTimeError and std::bad_alloc derive from std::exception, so their
        // handlers must stand before its handler or their numbers would be lost.
        throw;
    } catch (const RunTimeError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return RunTimeError(error_number::out_of_memory,
                            standard_error_description(error_number::out_of_memory),
                            QStringLiteral("velukons"));
    } catch (const std::exception& error) {
        return RunTimeError(error_number::application_defined, QString::fromLocal8Bit(error.what()),
                            QStringLiteral("velukons"));
    } catch (...) {
        // AlreadyReported ends up here too, as it is no std::exception; a caller that is to end
        // quietly on it must catch it first.
        return RunTimeError(error_number::application_defined,
                            standard_error_description(error_number::application_defined),
                            QStringLiteral("velukons"));
    }
}

} // namespace velukons
