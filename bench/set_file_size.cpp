// How long writing and reading a consolidation set takes as it grows to the program's limit of
// 32,767 source rows, and how long a tiny file that claims many rows takes to read.
#include "platform/codepage.h"
#include "set/set_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace velukons;

namespace {

// Measures elapsed time, not processor time, and includes whatever the callable does. Results
// leave it through captured variables.
double seconds_of(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    std::printf("%-28s %10s %10s\n", "set", "write s", "read s");
    for (const int rows : {1000, 16000, 32767}) {
        ConsolidationSet set;
        set.target_name1 = QStringLiteral("Konzern");
        // Gives every row its own values: i = 0 yields "0 / Quelle", "1", "2" and "1_20_2", i = 1
        // yields "1 / Quelle", "2", "3" and "2_20_2".
        for (int i = 0; i < rows; ++i) {
            set.source_mandants.push_back(SourceMandant::from_fields(
                {QStringLiteral("%1 / Quelle").arg(i), QStringLiteral("1 / 2026"),
                 QStringLiteral("BAB Ist Quartal"), QString::number(i + 1), QString::number(i + 2),
                 QStringLiteral("%1_20_2").arg(i + 1)}));
        }
        const QString path = folder.filePath(QStringLiteral("set%1.kno").arg(rows));
        bool written = false;
        const double write = seconds_of([&] { written = write_saveset(set, path); });
        ConsolidationSet back;
        bool read = false;
        const double read_time = seconds_of([&] { read = open_saveset(path, back); });
        // Times count only if both calls succeeded and the number of rows survived; the fields
        // themselves are not compared.
        if (!written || !read || back.source_mandants.size() != set.source_mandants.size()) {
            std::fprintf(stderr, "set_file_size: %d rows did not come back\n", rows);
            return 1;
        }
        std::printf("%-28s %10.3f %10.3f\n", qPrintable(QStringLiteral("%1 rows").arg(rows)), write,
                    read_time);
    }
    // Each file holds just the header and its count, so the time shows what a claimed number of
    // rows costs when none follow.
    for (const int claimed : {2026, 8000, 32767}) {
        const QString path = folder.filePath(QStringLiteral("claims%1.kno").arg(claimed));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(encode_cp1252(QStringLiteral("[HDR]\r\nNrMan=%1\r\n").arg(claimed))) < 0) {
            return 1;
        }
        // Closing flushes the text to disk before open_saveset opens the path for itself.
        file.close();
        ConsolidationSet back;
        // The answer is ignored, because accepted or refused, only the time matters here.
        const double read_time = seconds_of([&] { open_saveset(path, back); });
        std::printf("%-28s %10s %10.3f\n",
                    qPrintable(QStringLiteral("NrMan=%1, no rows").arg(claimed)), "-", read_time);
    }
    std::printf("goal: 32767 rows read in under 0.5 s\n");
    return 0;
}
