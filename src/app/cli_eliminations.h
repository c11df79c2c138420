#pragma once

#include "platform/command_line.h"
#include "set/consolidation_set.h"

#include <QJsonObject>
#include <QStringList>
#include <QTextStream>
#include <vector>

// What velukons-cli's rules command does with a set's eliminations: imports and exports their
// rules as CSV, sets how they are booked, and shows them.
namespace velukons {

// The CSV file of "rules import" and "rules export".
const CommandOption& eliminations_option();
// The options of "rules set" that change how eliminations are booked.
const std::vector<CommandOption>& elimination_setting_options();
bool elimination_settings_given(const QCommandLineParser& parser);

// Replaces the set's rules with those of the file, where every row of it can be taken and names
// sources of the set; told what it took. The exit code.
int import_eliminations(const QCommandLineParser& parser, ConsolidationSet& set, QStringList& told);
int export_eliminations(const QCommandLineParser& parser, const ConsolidationSet& set);
// Takes the settings given, where the set can keep what they make of its eliminations. The exit
// code.
int set_elimination_settings(const QCommandLineParser& parser, ConsolidationSet& set);

void print_eliminations(QTextStream& out, const ConsolidationSet& set);
QJsonObject json_of_eliminations(const ConsolidationSet& set);

} // namespace velukons
