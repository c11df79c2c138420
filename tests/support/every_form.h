#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velukons::testing {

// Each form of the program, made as the program makes it; a test walks them all.
struct FormCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

std::vector<FormCase> every_form();

// The program as it starts in language ("D" or "F"): its built label file and its language.
void start_in_language(const QString& language);

// The test names of the languages a form test runs in.
std::string language_name(const ::testing::TestParamInfo<const char*>& info);

} // namespace velukons::testing
