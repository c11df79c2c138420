#include "run/proof_report.h"

#include "common/labels.h"
#include "platform/codepage.h"
#include "platform/locale_format.h"

#include <QElapsedTimer>

namespace velukons {
namespace {

QString amount(double value) {
    return format_number(value, QStringLiteral("#,##0.00"));
}

// Plain figures for a spreadsheet: the locale's decimal mark, no grouping.
QString csv_amount(double value) {
    return format_number(value, QStringLiteral("0.00"));
}

QString csv_field(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString period_text(const ProofCell& cell) {
    return cell.period > 0 ? QString::number(cell.period) : QStringLiteral("-");
}

} // namespace

ProofReport::ProofReport(const QString& csv_path) : csv_path_(csv_path) {
    if (csv_path_.isEmpty()) {
        return;
    }
    csv_ = std::make_unique<QSaveFile>(csv_path_);
    if (!csv_->open(QIODevice::WriteOnly)) {
        csv_failed_ = true;
        return;
    }
    write_row({get_label(32, 13), get_label(31, 14), get_label(32, 14), get_label(32, 15),
               get_label(32, 12), get_label(32, 16), get_label(32, 2), get_label(32, 3),
               get_label(32, 4)});
}

void ProofReport::write_row(const QStringList& fields) {
    if (!csv_ || csv_failed_) {
        return;
    }
    QStringList quoted;
    for (const QString& field : fields) {
        quoted << csv_field(field);
    }
    const QByteArray line = encode_cp1252(quoted.join(u';') + QStringLiteral("\r\n"));
    if (csv_->write(line) != line.size()) {
        csv_failed_ = true;
    }
}

void ProofReport::prove(BookingArguments& arguments, const QString& mandant_text) {
    QElapsedTimer timer;
    timer.start();
    Source source;
    source.mandant_text = mandant_text;
    source.proof = prove_source(arguments, [this, &mandant_text](const ProofCell& cell) {
        write_row({mandant_text, cell.account, cell.kind, cell.entry, period_text(cell), cell.date,
                   csv_amount(cell.expected), csv_amount(cell.booked),
                   csv_amount(cell.booked - cell.expected)});
    });
    sources_.push_back(std::move(source));
    elapsed_ms_ += timer.elapsed();
}

bool ProofReport::clean() const {
    for (const Source& source : sources_) {
        if (!source.proof.clean()) {
            return false;
        }
    }
    return true;
}

bool ProofReport::save_csv(QString& error) {
    if (!csv_) {
        return true;
    }
    if (csv_failed_ || !csv_->commit()) {
        error = csv_path_ + u'\n' + csv_->errorString();
        csv_.reset();
        return false;
    }
    csv_.reset();
    csv_saved_ = true;
    return true;
}

QStringList ProofReport::lines() const {
    QStringList out;
    out << get_label(32, 1);
    int differences = 0;
    for (const Source& source : sources_) {
        const SourceProof& p = source.proof;
        out << source.mandant_text + QStringLiteral(": ") + get_label(32, 2) + u' ' +
                   amount(p.expected_total) + QStringLiteral(", ") + get_label(32, 3) + u' ' +
                   amount(p.booked_total) + QStringLiteral(", ") + get_label(32, 4) + u' ' +
                   amount(p.booked_total - p.expected_total);
        if (p.read_failed) {
            out << QStringLiteral("  ") + get_label(32, 7);
            ++differences;
        }
        for (const ProofCell& cell : p.differences) {
            out << QStringLiteral("  ") + get_label(32, 4) + QStringLiteral(": ") +
                       get_label(31, 14) + u' ' + cell.account + QStringLiteral(", ") +
                       get_label(32, 15) + u' ' + cell.entry + QStringLiteral(", ") +
                       get_label(32, 12) + u' ' + period_text(cell) + QStringLiteral(" (") +
                       cell.date + QStringLiteral("): ") + get_label(32, 2) + u' ' +
                       amount(cell.expected) + QStringLiteral(", ") + get_label(32, 3) + u' ' +
                       amount(cell.booked);
            ++differences;
        }
    }
    out << (differences == 0 ? get_label(32, 5)
                             : get_label(32, 6) + u' ' + QString::number(differences));
    if (csv_saved_) {
        out << get_label(32, 8) + u' ' + csv_path_;
    }
    return out;
}

} // namespace velukons
