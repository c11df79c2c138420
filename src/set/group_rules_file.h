#pragma once

#include "set/group_rules.h"

#include <QString>
#include <QStringList>
#include <functional>

// The group rules in the set file: sections of their own after the set's, one key per entry, so
// that a program that knows no rules reads the set as before and a large table reads in one pass.
// A set without rules has none of these sections.
namespace velukons {

class IniDocument;

// Replaces the rules sections of the file with those of rules (none for empty rules). False
// when a value is longer than the file is read back with.
bool write_group_rules(IniDocument& file, const GroupRules& rules, int longest_value);

// A value of the file: empty where the key is absent.
using SetValueReader = std::function<QString(const QString& section, const QString& key)>;

// Reads the rules; what cannot be taken (a count or share that is no number, an entry with a
// fault) is left out with a line in warnings.
GroupRules read_group_rules(const SetValueReader& read, QStringList* warnings);

} // namespace velukons
