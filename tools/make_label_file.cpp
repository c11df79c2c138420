// Build step: turns a UTF-8 label table into the program's binary label file.
#include "label_file_writer.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

// Exits with 2 for a wrong call and with 1 when reading, parsing or writing fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_label_file TABLE.tsv OUTPUT\n", stderr);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    QStringList errors;
    const auto table = velukons::parse_label_table(QString::fromUtf8(input.readAll()), errors);
    // One bad line is enough to stop here, before the output is opened.
    if (!errors.isEmpty()) {
        for (const QString& error : errors) {
            std::fprintf(stderr, "%s: %s\n", argv[1], qUtf8Printable(error));
        }
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // leaves an earlier label file as it was.
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(velukons::build_label_file(table)) < 0 ||
        !output.commit()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
