/*
 * Tells what the eliminations of a run took out, as lines for the run log and as a CSV beside it.
 * Both walk rules and settlements by position, so settled[i] must belong to e.rules[i], and they
 * stop at the shorter list. The log gives each rule its totals and lists only the periods beyond
 * the tolerance, while the CSV has a row for every settled period. The log's totals add up
 * magnitudes; the CSV passes on the sides and the difference with their signs.
 */
#include "run/elimination_report.h"

#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/locale_format.h"

#include <QLocale>
#include <cmath>

namespace velukons {
namespace {

// The order is that of the fields in write_elimination_csv_file's rows, twelve in both: a column
// added or moved here has to be added or moved there as well. The same headings are handed over
// when the file is replaced or removed.
const std::vector<LabelId> heading = {label::rule,
                                      label::mandant_heading,
                                      label::account_heading,
                                      label::counterpart_mandant_heading,
                                      label::counterpart_account_heading,
                                      label::period,
                                      label::elimination_side,
                                      label::elimination_counterpart,
                                      label::difference,
                                      label::eliminated,
                                      label::difference_booked_heading,
                                      label::beyond_tolerance_heading};

// Account 4000 with cost centre 100 and cost object 7 becomes the name followed by "4000/100/7";
// an empty entry leaves out its slash too, so the account alone gives "4000".
QString side_text(const EliminationSide& side, const MandantName& name) {
    QString text = name(side.mandant_key) + u' ' + side.account;
    for (const QString* entry : {&side.cost_centre, &side.cost_object}) {
        if (!entry->isEmpty()) {
            text += u'/' + *entry;
        }
    }
    return text;
}

// Both sides record the same charge, so adding them would count it twice. The larger magnitude
// stands for the period: -1000 on one side and 980 on the other give 1000.
double eliminated_of(const EliminationPeriod& p) {
    return std::max(std::abs(p.side_eliminated), std::abs(p.counterpart_eliminated));
}

// Differences are added without their signs, so that periods cannot offset each other: 20 in one
// period and -20 in the next make 40, not 0.
EliminationTotals totals_of(const RuleSettlement& rule) {
    EliminationTotals totals;
    for (const EliminationPeriod& p : rule.periods) {
        totals.eliminated += eliminated_of(p);
        totals.difference += std::abs(p.difference);
    }
    return totals;
}

} // namespace

EliminationTotals elimination_totals(const std::vector<RuleSettlement>& settled) {
    EliminationTotals totals;
    for (const RuleSettlement& rule : settled) {
        const EliminationTotals of_rule = totals_of(rule);
        totals.eliminated += of_rule.eliminated;
        totals.difference += of_rule.difference;
    }
    return totals;
}

QStringList elimination_lines(const Eliminations& e, const std::vector<RuleSettlement>& settled,
                              const MandantName& name) {
    QStringList out;
    out << get_label(label::elimination);
    // Rules are numbered from 1 in the set's order, and the CSV uses the same numbers, so a line
    // here can be found there.
    for (std::size_t i = 0; i < settled.size() && i < e.rules.size(); ++i) {
        const EliminationRule& rule = e.rules[i];
        const RuleSettlement& s = settled[i];
        const EliminationTotals of_rule = totals_of(s);
        out << QStringLiteral("  ") + get_label(label::rule) + u' ' + QString::number(i + 1) +
                   QStringLiteral(": ") + side_text(rule.side, name) + u' ' +
                   get_label(label::against) + u' ' + side_text(rule.counterpart, name) +
                   QStringLiteral(": ") + get_label(label::eliminated) + u' ' +
                   format_amount(of_rule.eliminated) + QStringLiteral(", ") +
                   get_label(label::difference) + u' ' + format_amount(of_rule.difference) +
                   // A number the sources never book (a typing error, say) would otherwise pass
                   // for a charge that offsets.
                   (s.side.account.isEmpty() && s.counterpart.account.isEmpty()
                        ? QStringLiteral(" (") + get_label(label::neither_side_booked) + u')'
                        : QString());
        // Differences within the tolerance get no line of their own, but they are part of the
        // rule's difference above and of the closing total.
        for (const EliminationPeriod& p : s.periods) {
            if (!p.beyond_tolerance) {
                continue;
            }
            // What became of the difference follows from the set's treatment, which holds for all
            // rules alike, not from the amount booked in this period.
            const QString fate =
                e.treatment == DifferenceTreatment::booked
                    ? get_label(label::difference_booked_on) + u' ' + e.difference_account
                    : get_label(label::difference_left);
            out << QStringLiteral("    ") + get_label(label::period) + u' ' +
                       QString::number(p.period) + QStringLiteral(": ") +
                       get_label(label::elimination_side) + u' ' + format_amount(p.side) +
                       QStringLiteral(", ") + get_label(label::elimination_counterpart) + u' ' +
                       format_amount(p.counterpart) + QStringLiteral(", ") +
                       get_label(label::difference) + u' ' + format_amount(p.difference) + u' ' +
                       get_label(label::beyond_tolerance) + QStringLiteral(", ") + fate;
        }
    }
    out << QStringLiteral("  ") + elimination_totals_line(elimination_totals(settled));
    return out;
}

QString elimination_totals_line(const EliminationTotals& totals) {
    return get_label(label::eliminated_total) + u' ' + format_amount(totals.eliminated) +
           QStringLiteral(", ") + get_label(label::intercompany_difference) + u' ' +
           format_amount(totals.difference);
}

// The ending is added to the whole log name, its own extension included: "run.log" gives
// "run.log.eliminierung.csv". Each log thus has a CSV of its own.
QString elimination_csv_path(const QString& log_path) {
    return log_path + QStringLiteral(".eliminierung.csv");
}

bool write_elimination_csv_file(const QString& path, const Eliminations& e,
                                const std::vector<RuleSettlement>& settled) {
    QString text = csv_row(csv_heading(heading));
    // Read once from the default locale, so that all amounts of the file share one decimal sign.
    const QChar point = QLocale().decimalPoint().front();
    for (std::size_t i = 0; i < settled.size() && i < e.rules.size(); ++i) {
        const EliminationRule& rule = e.rules[i];
        // Periods within the tolerance are written as well, with 0 in the last column. The
        // Mandants appear by key, not by the name the log uses.
        for (const EliminationPeriod& p : settled[i].periods) {
            text += csv_row({QString::number(i + 1), rule.side.mandant_key, rule.side.account,
                             rule.counterpart.mandant_key, rule.counterpart.account,
                             QString::number(p.period), csv_amount(p.side, point),
                             csv_amount(p.counterpart, point), csv_amount(p.difference, point),
                             csv_amount(eliminated_of(p), point),
                             csv_amount(p.difference_booked, point),
                             p.beyond_tolerance ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }
    // The result is that of the replacement; with no settled rules the file still gets its heading
    // row.
    return replace_own_file(path, encode_cp1252(text), csv_headings(heading));
}

bool remove_elimination_csv(const QString& path) {
    return remove_own_file(path, csv_headings(heading));
}

} // namespace velukons
