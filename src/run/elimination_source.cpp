/*
 * Writes the settled eliminations as a value file and a chart of accounts, the pair of files a
 * source has. write_elimination_files hands each rule's two sides, and its difference where that
 * is booked, to EliminationFiles, which gathers value lines and accounts in memory. Only when all
 * rules are through does write() put out both files, because the chart's first line needs the
 * final number of accounts.
 */
#include "run/elimination_source.h"

#include "booking/value_record.h"
#include "common/error_box.h"
#include "common/program_info.h"
#include "common/temp_files.h"
#include "common/text_helpers.h"
#include "platform/ansi_text_file.h"
#include "platform/locale_format.h"

#include <map>

namespace velukons {
namespace {

// An account no source's chart holds is created as the group's, on the debit side.
AccountRow unknown_account(const QString& number, const QString& description) {
    // The index is the column number in the chart file: write() puts out columns 2 to
    // account_columns and fills column 1 with a running number. Columns not set here stay empty.
    AccountRow row{};
    row[3] = number;
    row[4] = description;
    row[7] = QStringLiteral("a"); // an account of the debit side, as a chart names one
    row[8] = QStringLiteral("kar");
    return row;
}

class EliminationFiles {
public:
    EliminationFiles(const Eliminations& e, int periodicity) : e_(e), periodicity_(periodicity) {}

    // Makes at most one value line per call. The member pointer chooses which amount of each
    // period counts, so one routine serves side, counterpart and difference.
    void add(const AccountRow& row, const std::vector<EliminationPeriod>& periods,
             double EliminationPeriod::*eliminated) {
        std::array<double, 18> amounts{};
        bool books = false;
        for (const EliminationPeriod& p : periods) {
            const double amount = p.*eliminated;
            // Periods must lie between 1 and 18, as nothing checks the index. A period given twice
            // would keep its last amount, not the sum.
            amounts[static_cast<std::size_t>(p.period - 1)] = amount;
            books = books || amount != 0;
        }
        // Without an amount there is neither a line nor a chart entry. The test is per period: 100
        // and -100 still make a line, though the year comes to 0.
        if (!books) {
            return;
        }
        // The first row given for an account stays. Two rules on one account make two value lines
        // but one chart entry.
        accounts_.emplace(row[3], row);
        using namespace value_field;
        ValueLine line;
        line[line_number] = QString::number(++lines_);
        line[cost_type_description] = row[4];
        line[cost_type_number] = row[3];
        line[cost_centre] = e_.cost_centre;
        line[cost_object] = QStringLiteral("0");
        line[centre_description] = e_.cost_centre_description;
        // Periodicity 4 has the year's amount only and never uses this field. With 2, amounts of
        // 100 and 50 in periods 1 and 2 fill the first two quarters, and the year gets 150.
        const value_field::Field first = periodicity_ == 1   ? first_month
                                         : periodicity_ == 2 ? first_quarter
                                                             : first_half_year;
        double year_amount = 0;
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            year_amount += amounts[i];
            if (periodicity_ != 4 && static_cast<int>(i) < periods_of(periodicity_)) {
                line.amount(first, static_cast<int>(i)) = number_to_text(amounts[i]);
            }
        }
        line[year] = number_to_text(year_amount);
        line[consolidation_mark] = QStringLiteral("0");
        line[type1] = QStringLiteral("3");
        line[type2] = QStringLiteral("3");
        line[substitute] = row[7];
        // Comes before the joining: a control character left in a description could split the line
        // or shift its fields.
        for (QString& field : line.fields()) {
            clean_ctrl_chars(field);
        }
        values_.push_back(line.joined());
    }

    // Returns the value lines without the header, unlike the count of cons_mand. With no lines
    // both files are still written, each with its header alone.
    qint32 write(const QString& value_file) const {
        AnsiTextWriter values(temp_file_path(value_file), false,
                              AnsiTextWriter::Flushing::at_close);
        // The headers name the set's elimination cost centre, not a word of the program's
        // language: the files' hashes must not change with it.
        const QString header = QStringLiteral("(%1) ").arg(program_info().product_name) +
                               e_.cost_centre + u'\t' + e_.cost_centre_description;
        values.write_line(header);
        for (const QString& line : values_) {
            values.write_line(line);
        }
        values.close();
        AnsiTextWriter chart(temp_file_path(sibling_file_name(value_file, QStringLiteral("2"))),
                             false, AnsiTextWriter::Flushing::at_close);
        // The number of accounts stands in front of the shared header: two accounts give "<2>("
        // and so on.
        chart.write_line(QStringLiteral("<%1>").arg(accounts_.size()) + header);
        int number = 0;
        for (const auto& [account, row] : accounts_) {
            QString line = QString::number(++number);
            for (int column = 2; column <= account_columns; ++column) {
                line += u'\t' + row[static_cast<std::size_t>(column)];
            }
            chart.write_line(line);
        }
        chart.close();
        return lines_;
    }

private:
    const Eliminations& e_;
    int periodicity_;
    qint32 lines_ = 0;
    std::vector<QString> values_;
    // Sorted by account number as text ("1000" before "200"), so the chart's order does not depend
    // on the order of the rules.
    std::map<QString, AccountRow> accounts_;
};

} // namespace

qint32 write_elimination_files(const std::vector<RuleSettlement>& settled,
                               const EliminationLedger& ledger, const QString& value_file) {
    const Eliminations& e = ledger.eliminations();
    EliminationFiles files(e, ledger.periodicity());
    for (const RuleSettlement& rule : settled) {
        // Pairs each side with the member that holds its own amounts. A side without an account is
        // passed over.
        for (const auto& [side, eliminated] :
             {std::pair{&rule.side, &EliminationPeriod::side_eliminated},
              std::pair{&rule.counterpart, &EliminationPeriod::counterpart_eliminated}}) {
            if (!side->account.isEmpty()) {
                // An empty number in the chart row means that no chart supplied the account, so a
                // row is made up from its number and the booking text.
                files.add(side->chart_row[3].isEmpty()
                              ? unknown_account(side->account, e.booking_text)
                              : side->chart_row,
                          rule.periods, eliminated);
            }
        }
        // Each rule gets a difference line of its own, even though all of them go to the same
        // account; add() drops it where nothing was booked.
        if (e.treatment == DifferenceTreatment::booked) {
            files.add(ledger.difference_account_row().value_or(
                          unknown_account(e.difference_account, e.booking_text)),
                      rule.periods, &EliminationPeriod::difference_booked);
        }
    }
    return files.write(value_file);
}

} // namespace velukons
