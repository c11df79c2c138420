#pragma once

#include <QString>
#include <exception>
#include <string>

namespace velukons {

// A failed operation, in the shape the error box reports it: a number from the legacy runtime's
// numbering, its description, the component that raised it, and the operating system's error
// code of the call that failed (0 when no system call was involved).
class RunTimeError : public std::exception {
public:
    RunTimeError(int number, QString description, QString source = {}, int last_system_error = 0);

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    int last_system_error() const { return last_system_error_; }

    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    QString source_;
    int last_system_error_;
    std::string what_;
};

// A routine gives up after the user has been told why (the server's refusal in its box, a stop
// the user asked for): whoever catches it ends quietly, without a second box. Every other failure
// is a RunTimeError.
struct AlreadyReported {};

// The numbers the program and its callers test against.
namespace error_number {
inline constexpr int invalid_procedure_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int subscript_out_of_range = 9;
inline constexpr int type_mismatch = 13;
inline constexpr int object_not_set = 91;
inline constexpr int file_not_found = 53;
inline constexpr int input_past_end_of_file = 62;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
inline constexpr int cannot_create_object = 429;
inline constexpr int operation_not_supported = 438;
inline constexpr int wrong_number_of_arguments = 450;
inline constexpr int application_defined = 1004;
} // namespace error_number

// The standard description of a number, as the legacy runtime words it.
QString standard_error_description(int number);

// Raises error `number` with its standard description; source names the component.
[[noreturn]] void raise_error(int number, const QString& source = QStringLiteral("velukons"),
                              int last_system_error = 0);

// Turns whatever a catch-all handler caught into the error it reports: a RunTimeError as it is,
// std::bad_alloc as "out of memory", any other exception as an application-defined error.
RunTimeError current_exception_as_run_time_error();

} // namespace velukons
