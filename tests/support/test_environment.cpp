/*
 * Gives tests their surroundings: a registry folder set through an environment variable, labels, a
 * small consolidation set, and file helpers that throw instead of returning an error.
 * install_label_file writes the table to disk before it makes the path current, so the labels take
 * the same way as those of a real file.
 */
#include "test_environment.h"

#include "common/labels.h"
#include "set/set_file.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace velukons::testing {

// Whether the variable was set is kept apart from its value, since qgetenv gives an empty array
// both for an unset variable and for one set to nothing. The destructor unsets the first and
// restores the second.
TemporaryRegistry::TemporaryRegistry()
    : previous_(qgetenv("VELUKONS_REGISTRY_DIR")),
      had_previous_(qEnvironmentVariableIsSet("VELUKONS_REGISTRY_DIR")) {
    qputenv("VELUKONS_REGISTRY_DIR", folder_.filePath(QStringLiteral("registry")).toLocal8Bit());
}

TemporaryRegistry::~TemporaryRegistry() {
    if (had_previous_) {
        qputenv("VELUKONS_REGISTRY_DIR", previous_);
    } else {
        qunsetenv("VELUKONS_REGISTRY_DIR");
    }
}

LabelTable reference_labels() {
    LabelTable labels;
    int groups = 0;
    for (const LabelId named : label::all_named) {
        groups = std::max(groups, named.group);
    }
    // Groups run from 1 to the highest one named, and each is filled up to label_max_entries, so
    // indexes without a name get a text too.
    for (int group = 1; group <= groups; ++group) {
        for (int index = 1; index <= label_max_entries; ++index) {
            labels[group][index] = QStringLiteral("L%1/%2").arg(group).arg(index);
        }
    }
    return labels;
}

void install_label_file(const QString& path, const LabelTable& table) {
    write_file(path, build_label_file(table));
    set_label_file(path);
}

bool write_quarterly_set(const QString& path, const QStringList& sources) {
    ConsolidationSet set;
    set.target_name1 = QStringLiteral("Konzern");
    set.fiscal_year_begin = QStringLiteral("01.01.2009");
    set.fiscal_year_end = QStringLiteral("31.12.2009");
    set.cutoff_date = QStringLiteral("31.12.2009");
    set.periodicity_code = QStringLiteral("2");
    for (const QString& source : sources) {
        set.source_mandants.push_back(SourceMandant::from_fields({source}));
    }
    return write_saveset(set, path);
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

} // namespace velukons::testing
