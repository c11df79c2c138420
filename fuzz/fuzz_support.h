#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every harness needs: a Qt core application, a front end that shows nothing and answers
// every box with its default button, and a private folder for the files a harness writes.
namespace velukons::fuzzing {

void set_up_once();

// Writes data to the harness's file name in the private folder and answers its path.
QString write_input(const char* name, const std::uint8_t* data, std::size_t size);
QString input_path(const char* name);

// Stops the run at a broken promise, so that the fuzzer keeps the input that broke it.
void require(bool condition);

} // namespace velukons::fuzzing
