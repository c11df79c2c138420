/*
 * Gathers the proof of a run source by source and ends it as CSV rows and log lines. begin_source
 * sets up the expected figures that prove then compares with the bookings and frees again, so the
 * two come in pairs, one pair per source. After the last source, recheck holds the stored proofs
 * against the server's totals, save_csv puts the file in place, and lines words the result from
 * all of this. A CSV that cannot be written never stops a proof: the first failure is kept in
 * csv_failed_ and csv_error_ until save_csv hands it out.
 */
#include "run/proof_report.h"

#include "booking/source_rules.h"
#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/locale_format.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cerrno>

namespace velukons {
namespace {

// A period of 0 or less stands for none and is shown as a dash, in the CSV and the log alike.
QString period_text(const ProofCell& cell) {
    return cell.period > 0 ? QString::number(cell.period) : QStringLiteral("-");
}

// The order has to match the order in which add_cell_row writes its ten fields. When a column
// changes, the heading as it was belongs into own_starts as well, or the files of earlier runs
// count as foreign and are kept.
const std::vector<LabelId> heading = {
    label::mandant_heading, label::account_heading, label::kind, label::cost_centre_or_object,
    label::period,          label::date_heading,    label::side, label::per_bab,
    label::booked,          label::difference};

// Only a reconciliation of this program is replaced or removed, never through a link: its first
// row is the heading, in one of the program's languages, or the one before the side had a column
// of its own.
QList<QByteArray> own_starts() {
    const std::vector<LabelId> earlier_heading = {label::mandant_heading,
                                                  label::account_heading,
                                                  label::kind,
                                                  label::cost_centre_or_object,
                                                  label::period,
                                                  label::date_heading,
                                                  label::per_bab,
                                                  label::booked,
                                                  label::difference};
    return csv_headings(heading) + csv_headings(earlier_heading);
}

} // namespace

// Goes by the same list of headings as the constructor, so that what may be removed and what may
// be replaced stay the same.
bool ProofReport::remove_csv(const QString& path) {
    return remove_own_file(path, own_starts());
}

// With an empty path csv_ stays null: rows are then not built and save_csv answers true. After a
// failure csv_ stays set beside csv_failed_, which is how save_csv tells a file that failed from
// one that was not wanted.
ProofReport::ProofReport(const QString& csv_path)
    : csv_path_(csv_path), decimal_point_(QLocale().decimalPoint().front()) {
    if (csv_path_.isEmpty()) {
        return;
    }
    add_row(csv_heading(heading));
    csv_ = std::make_unique<QSaveFile>(csv_path_);
    if (!is_own_file(csv_path_, own_starts())) {
        csv_failed_ = true;
        csv_error_ = get_label(label::foreign_file_kept);
        return;
    }
    // QSaveFile writes to a temporary file, so the file of the run before stays until commit. The
    // permissions are narrowed to the owner before the first row is written.
    if (!csv_->open(QIODevice::WriteOnly) ||
        !csv_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        csv_failed_ = true;
        csv_error_ = csv_->errorString();
        return;
    }
    write_rows();
}

void ProofReport::add_row(const QStringList& fields) {
    rows_ += csv_row(fields);
}

// The same as add_row with the cell's fields, written in place: a line for each booked cell.
void ProofReport::add_cell_row(const QString& mandant_text, const ProofCell& cell) {
    // The text fields put the semicolon after themselves and the amounts below put it before, so
    // that the row ends without one.
    for (const QString* text : {&mandant_text, &cell.account, &cell.kind, &cell.entry}) {
        append_csv_field(rows_, *text);
        rows_ += u';';
    }
    rows_ += period_text(cell);
    rows_ += u';';
    append_csv_field(rows_, cell.date);
    rows_ += u';';
    append_csv_field(rows_, cell.side);
    // The last amount is booked minus expected: 100.00 expected and 98.50 booked give -1.50, a
    // shortfall is negative.
    for (const double amount : {cell.expected, cell.booked, cell.booked - cell.expected}) {
        rows_ += u';';
        append_csv_amount(rows_, amount, decimal_point_);
    }
    rows_ += QLatin1String("\r\n");
}

// Empties rows_ in every case, also without a file or after a failure, so that rows nobody will
// write do not pile up over the sources.
void ProofReport::write_rows() {
    if (csv_ && !csv_failed_) {
        // The written length is compared with the encoded bytes, not with the characters of rows_.
        const QByteArray bytes = encode_cp1252(rows_);
        // Cleared first, as a value left by an earlier call would otherwise be named as the
        // reason.
        errno = 0;
        if (csv_->write(bytes) != bytes.size() || !csv_->flush()) {
            // A full disk shortens the write without an error of the file's own: the system's
            // says why.
            const int system_error = errno;
            csv_failed_ = true;
            // The file's own error goes first; the system's is taken just where the file reports
            // none and errno was set.
            csv_error_ = csv_->error() != QFileDevice::NoError || system_error == 0
                             ? csv_->errorString()
                             : qt_error_string(system_error);
        }
    }
    rows_.clear();
}

// The hook reaches expected_ through this report at each call, so it must not be called once prove
// has freed the figures or the report is gone. Its time counts towards the proof, not the booking.
std::function<void(const BookingState&)> ProofReport::begin_source() {
    expected_ = std::make_unique<ExpectedBookings>();
    return [this](const BookingState& state) {
        QElapsedTimer timer;
        timer.start();
        expected_->add(state);
        elapsed_ns_ += timer.nsecsElapsed();
    };
}

// Needs the expected_ of a begin_source before it. For a booking that broke off, the value file
// must still be there, as the expected figures are then taken from it.
void ProofReport::prove(BookingArguments& arguments, const QString& mandant_text,
                        bool booking_complete, bool balanced) {
    QElapsedTimer timer;
    timer.start();
    if (!booking_complete) {
        expected_->read_value_file(arguments);
    }
    Source source;
    source.mandant_text = mandant_text;
    source.ruled = arguments.group_rules != nullptr;
    source.balanced = balanced;
    // Asked only for a ruled source, as group_rules is null for the others.
    source.translated = source.ruled && arguments.group_rules->translates();
    source.first_voucher = arguments.first_voucher;
    source.last_voucher = arguments.last_voucher;
    // Settled once for the source: where the rows would be thrown away, they are not built either.
    const bool with_csv = csv_ && !csv_failed_;
    std::map<int, double> net;
    // The callback holds local variables by reference and is good for the length of this call
    // alone.
    source.proof = prove_source(arguments, *expected_, [&](const ProofCell& cell) {
        if (with_csv) {
            add_cell_row(mandant_text, cell);
        }
        if (balanced) {
            net[cell.period] += cell.booked;
        }
    });
    // Bookings of 500.00 and -499.50 in period 3 leave 0.50, which is kept under that period; a
    // period that nets to nothing leaves no entry. For a source that is not balanced, net is
    // empty.
    for (const auto& [period, amount] : net) {
        if (differs_by_a_cent(amount, 0)) {
            source.unbalanced[period] = amount;
        }
    }
    // A source's rows reach the file in one piece.
    write_rows();
    sources_.push_back(std::move(source));
    // Frees the expected figures before the next source builds its own.
    expected_.reset();
    elapsed_ns_ += timer.nsecsElapsed();
}

// Adds what the proofs found when they were made. recheck leaves these figures alone, here and in
// booked_total, so that a later change on the server shows as a deviation from them.
double ProofReport::expected_total() const {
    double total = 0;
    for (const Source& source : sources_) {
        total += source.proof.expected_total;
    }
    return total;
}

double ProofReport::booked_total() const {
    double total = 0;
    for (const Source& source : sources_) {
        total += source.proof.booked_total;
    }
    return total;
}

// With sources proved at 1000 and 500, the second since changed to 480, and 30 outside every
// range, this gives 1000 + 480 + 30 = 1510, where booked_total stays at 1500.
double ProofReport::held_total() const {
    double total = outside_.total;
    for (const Source& source : sources_) {
        total += source.changed_since ? source.changed_since->total : source.proof.booked_total;
    }
    return total;
}

// The totals of the run are compared as well, since deviations too small to count in one source
// can add up over several. What recheck finds enters here too, so the answer is final only after
// it.
bool ProofReport::clean() const {
    for (const Source& source : sources_) {
        if (!source.proof.clean() || source.changed_since || !source.unbalanced.empty()) {
            return false;
        }
    }
    return !recheck_failed_ && outside_.bookings == 0 &&
           !differs_by_a_cent(booked_total(), expected_total());
}

void ProofReport::recheck() {
    QElapsedTimer timer;
    timer.start();
    // ranges and booked grow together, and the totals are read back by the same index: an entry
    // added to one without the other would hold a source to another's vouchers.
    std::vector<std::pair<qint32, qint32>> ranges;
    std::vector<Source*> booked;
    for (Source& source : sources_) {
        // A source without a first voucher has no range to ask for and is left out of both lists.
        if (source.first_voucher > 0) {
            // A source's range ends at the voucher its next booking would have had, which the
            // next source may have taken since: the ranges are cut where the next one begins.
            if (!ranges.empty() && ranges.back().second >= source.first_voucher) {
                // A source with vouchers 100 to 110, followed by one that begins at 110, is cut to
                // 100 to 109; otherwise voucher 110 would lie in both ranges. This looks at the
                // neighbour alone and so relies on sources_ being in booking order.
                ranges.back().second = source.first_voucher - 1;
            }
            ranges.emplace_back(source.first_voucher, source.last_voucher);
            booked.push_back(&source);
        }
    }
    const std::optional<RangeTotals> totals = read_range_totals(ranges);
    // No value at all means that the reading failed, which clean and lines report; totals that are
    // merely not offered are no failure. In both cases no source is marked as changed.
    if (!totals || !totals->offered) {
        // A server that does not know the totals leaves each source's own proof to stand.
        recheck_failed_ = !totals;
        elapsed_ns_ += timer.nsecsElapsed();
        return;
    }
    for (std::size_t i = 0; i < booked.size(); ++i) {
        const RangeTotals::Range& now = totals->ranges[i];
        const SourceProof& proved = booked[i]->proof;
        if (proved.read_failed) {
            continue; // nothing was read back to hold the server to: it stands as not proved
        }
        // The count is compared beside the sum, as one booking of 200 replaced by two of 100
        // leaves the sum as it was.
        if (now.bookings != proved.bookings || differs_by_a_cent(now.total, proved.booked_total)) {
            booked[i]->changed_since = now;
        }
    }
    outside_ = totals->outside;
    elapsed_ns_ += timer.nsecsElapsed();
}

// To be called once, after the last source's rows are written: csv_ is gone afterwards, whatever
// the result.
bool ProofReport::save_csv(QString& error) {
    if (!csv_) {
        return true;
    }
    if (!csv_failed_ && !csv_->commit()) {
        csv_failed_ = true;
        csv_error_ = csv_->errorString();
    }
    if (csv_failed_) {
        error = csv_path_ + u'\n' + csv_error_;
        // Dropping the QSaveFile without a commit discards the temporary file and leaves the one
        // at the path as it was.
        csv_.reset();
        return false;
    }
    csv_.reset();
    // From here on lines ends with the path of the file, and verdict counts on that.
    csv_saved_ = true;
    return true;
}

// Builds the list anew at each call. Each deviation it words adds one to differences, and the
// verdict near the end rests on that count, so a new kind of deviation has to add to it too.
QStringList ProofReport::lines() const {
    QStringList out;
    out << get_label(label::proof);
    int differences = 0;
    const auto totals_line = [](const QString& name, LabelId expected_by, double expected,
                                double booked) {
        return name + QStringLiteral(": ") + get_label(expected_by) + u' ' +
               format_amount(expected) + QStringLiteral(", ") + get_label(label::booked) + u' ' +
               format_amount(booked) + QStringLiteral(", ") + get_label(label::difference) + u' ' +
               format_amount(booked - expected);
    };
    // What the figures were expected by: the BAB, at its share and mapped, also translated.
    const auto expected_by_rules = [](bool ruled, bool translated) {
        // Translated is asked first because a translated source is also ruled, and would otherwise
        // be named by its share alone.
        return translated ? label::expected_translated
               : ruled    ? label::expected_at_share_mapped
                          : label::per_bab;
    };
    for (const Source& source : sources_) {
        const SourceProof& p = source.proof;
        const LabelId expected_by = source.balanced
                                        ? label::per_elimination_rules
                                        : expected_by_rules(source.ruled, source.translated);
        out << totals_line(source.mandant_text, expected_by, p.expected_total, p.booked_total);
        // Told for information: the rounding of shares or of the translation is not counted as a
        // difference.
        if (!p.share_rounding.empty()) {
            QStringList periods;
            for (const auto& [period, difference] : p.share_rounding) {
                periods << get_label(label::period) + u' ' + QString::number(period) + u' ' +
                               format_amount(difference);
            }
            out << QStringLiteral("  ") +
                       get_label(source.translated ? label::translation_rounding
                                                   : label::share_rounding) +
                       u' ' + periods.join(QStringLiteral(", "));
        }
        if (p.read_failed) {
            out << QStringLiteral("  ") + get_label(label::bookings_unreadable);
            ++differences;
        }
        for (const ProofCell& cell : p.differences) {
            out << QStringLiteral("  ") + get_label(label::difference) + QStringLiteral(": ") +
                       get_label(label::account_heading) + u' ' + cell.account +
                       QStringLiteral(", ") + get_label(label::kind) + u' ' + cell.kind +
                       QStringLiteral(", ") + get_label(label::cost_centre_or_object) + u' ' +
                       cell.entry + QStringLiteral(", ") + get_label(label::side) + u' ' +
                       cell.side + QStringLiteral(", ") + get_label(label::period) + u' ' +
                       period_text(cell) + QStringLiteral(" (") + cell.date +
                       QStringLiteral("): ") + get_label(label::per_bab) + u' ' +
                       format_amount(cell.expected) + QStringLiteral(", ") +
                       get_label(label::booked) + u' ' + format_amount(cell.booked);
            ++differences;
        }
        // Cells that each agree within their rounding, and a total that does not.
        if (p.differences.empty() && !p.read_failed && p.total_differs()) {
            out << QStringLiteral("  ") + get_label(label::rounding_difference) + u' ' +
                       format_amount(p.booked_total - p.expected_total);
            ++differences;
        }
        // Counts as one difference, though it names both the number of bookings and their sum.
        if (source.changed_since) {
            out << QStringLiteral("  ") + get_label(label::changed_since_proof) + u' ' +
                       get_label(label::bookings) + u' ' +
                       QString::number(source.changed_since->bookings) + u' ' +
                       get_label(label::instead_of) + u' ' + QString::number(p.bookings) +
                       QStringLiteral(", ") + get_label(label::sum) + u' ' +
                       format_amount(source.changed_since->total) + u' ' +
                       get_label(label::instead_of) + u' ' + format_amount(p.booked_total);
            ++differences;
        }
        for (const auto& [period, amount] : source.unbalanced) {
            out << QStringLiteral("  ") + get_label(label::elimination_unbalanced) + u' ' +
                       get_label(label::period) + u' ' + QString::number(period) + u' ' +
                       get_label(label::sum) + u' ' + format_amount(amount);
            ++differences;
        }
    }
    const bool changed = std::any_of(sources_.begin(), sources_.end(), [](const Source& source) {
        return source.changed_since.has_value();
    });
    // For a single source that is unchanged, with nothing outside, a total would just repeat the
    // source's own line.
    if (sources_.size() > 1 || changed || outside_.bookings > 0) {
        const bool ruled = std::any_of(sources_.begin(), sources_.end(),
                                       [](const Source& source) { return source.ruled; });
        const bool translated = std::any_of(sources_.begin(), sources_.end(),
                                            [](const Source& source) { return source.translated; });
        // The booked side is what the server holds now, so it can deviate from the sum of the
        // source lines above.
        out << totals_line(get_label(label::total), expected_by_rules(ruled, translated),
                           expected_total(), held_total());
        // A source whose own total differs has already had its line and its count; the run's total
        // would tell the same difference again.
        const bool sources_agree =
            std::all_of(sources_.begin(), sources_.end(),
                        [](const Source& source) { return !source.proof.total_differs(); });
        // Only where nothing changed since: a rounding difference is one of the proved cells.
        if (sources_agree && !changed && outside_.bookings == 0 &&
            differs_by_a_cent(booked_total(), expected_total())) {
            out << QStringLiteral("  ") + get_label(label::rounding_difference) + u' ' +
                       format_amount(booked_total() - expected_total());
            ++differences;
        }
    }
    if (outside_.bookings > 0) {
        // In an unfinished run, bookings outside the ranges can come from a source that was not
        // proved, so they are called not proven rather than of no source.
        out << (unfinished_ ? get_label(label::booked_not_proven)
                            : get_label(label::bookings_of_no_source)) +
                   u' ' + QString::number(outside_.bookings) + QStringLiteral(", ") +
                   get_label(label::sum) + u' ' + format_amount(outside_.total);
        ++differences;
    }
    if (recheck_failed_) {
        out << get_label(label::bookings_unreadable);
        ++differences;
    }
    // A run that ended early proved only part of what it booked: no verdict of agreement.
    if (unfinished_) {
        // The number of differences is not given here, but the lines above that name them stay.
        out << get_label(label::proof_incomplete);
    } else {
        out << (differences == 0 ? get_label(label::proof_without_difference)
                                 : get_label(label::proof_with_differences) + u' ' +
                                       QString::number(differences));
    }
    if (csv_saved_) {
        // Has to stay the last line, right after the verdict.
        out << get_label(label::proof_as_csv) + u' ' + csv_path_;
    }
    return out;
}

// The verdict is the last line, or the one before it when the path of the CSV follows: of 12 lines
// with a saved file it is index 10.
QString ProofReport::verdict() const {
    const QStringList all = lines();
    return all.value(all.size() - (csv_saved_ ? 2 : 1));
}

} // namespace velukons
