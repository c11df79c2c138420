// Eliminations against the stand-in server and its demo group: what the group's companies charge
// each other is taken out of the consolidation per quarter on the elimination cost centre, a
// difference is left or booked as the set says and reported beyond its tolerance, the rules match
// what a source books under its own numbers, and the proof holds the server to the settlement.
#include "demo_data.h"
#include "demo_server.h"
#include "platform/automation.h"
#include "run/run_driver.h"
#include "run/run_history.h"
#include "scripted_front_end.h"
#include "server_database.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace velukons {
namespace {

const char* const quarter_ends[] = {"2026-03-31", "2026-06-30", "2026-09-30", "2026-12-31"};

qint64 cents(double amount) {
    return std::llround(amount * 100);
}

// The demo group's companies by name: Mandant and fiscal-year key, and the quarterly BAB.
SourceMandant demo_company(int key, const QString& name) {
    SourceMandant source;
    source.mandant_text = QStringLiteral("%1 / %2").arg(key).arg(name);
    source.bab_text = QStringLiteral("Ist Quartal");
    source.mandant_key = QString::number(key);
    source.fiscal_year_key = QString::number(key + 1); // the first company has a year before
    source.bab_key = QStringLiteral("%1_20_2").arg(key);
    source.design_key = QStringLiteral("20");
    source.consolidate_cost_centres = QStringLiteral("1");
    source.booking_text = QStringLiteral("Konsolidierung");
    return source;
}
const SourceMandant nordwerk = demo_company(1, "Nordwerk GmbH");
const SourceMandant suedhaus = demo_company(2, "Südhaus AG");
const SourceMandant westlicht = demo_company(3, "Westlicht KG");
const SourceMandant ostmark = demo_company(4, "Ostmark SE");

EliminationRule rule(const SourceMandant& side, const QString& account,
                     const SourceMandant& counterpart, const QString& counter_account) {
    return {{side.mandant_key, account, {}, {}},
            {counterpart.mandant_key, counter_account, {}, {}}};
}

class Eliminations : public testing::DemoRunFixture {
protected:
    void use(std::vector<SourceMandant> sources, std::vector<EliminationRule> rules) {
        set_.source_mandants = std::move(sources);
        set_.rules.eliminations.rules = std::move(rules);
    }

    // Südhaus keeps euros; its charge to Nordwerk (3,000 euros a quarter, booked there as 2,850
    // francs) offsets in the first quarter only.
    void translate_suedhaus() {
        set_.rules.group_currency = "CHF";
        set_.rules.set_currency(suedhaus.mandant_key, "EUR");
        const double rates[] = {0.95, 0.94, 0.96, 0.90};
        for (int quarter = 1; quarter <= 4; ++quarter) {
            set_.rules.rates["EUR"][QStringLiteral("Q%1").arg(quarter)] = rates[quarter - 1];
        }
    }

    veluserver::ServerDatabase other_connection() const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        return veluserver::ServerDatabase(connection, veluserver::Opening::existing);
    }

    // In cents, by quarter end: the consolidation's bookings that match the condition.
    std::map<QString, qint64> booked(const QString& condition) const {
        veluserver::ServerDatabase db = other_connection();
        QSqlQuery& query = db.run(
            QStringLiteral("SELECT booking_date, SUM(amount) FROM bookings WHERE fiscal_year_id = "
                           "? AND %1 GROUP BY booking_date")
                .arg(condition),
            {set_.target_fiscal_year_key.toLongLong()});
        std::map<QString, qint64> sums;
        while (query.next()) {
            sums[query.value(0).toString()] = cents(query.value(1).toDouble());
        }
        query.finish();
        return sums;
    }

    static std::map<QString, qint64> per_quarter(const std::vector<qint64>& amounts) {
        std::map<QString, qint64> sums;
        for (std::size_t q = 0; q < amounts.size(); ++q) {
            sums[quarter_ends[q]] = amounts[q];
        }
        return sums;
    }

    QString log() const { return QString::fromLatin1(testing::read_file(set_.log_path)); }
};

TEST_F(Eliminations, ChargesThatOffsetAreTakenOutOfEveryQuarterAndProvedClean) {
    use({nordwerk, westlicht}, {rule(nordwerk, "8200", westlicht, "4800")});
    ASSERT_EQ(run(), RunOutcome::succeeded);

    // Nordwerk's revenue of 4,500 a quarter and Westlicht's cost of the same, booked back on the
    // elimination cost centre: in the group's figures neither is left.
    EXPECT_EQ(booked("account = '8200' AND cost_centre = '9990'"),
              per_quarter({450000, 450000, 450000, 450000}));
    EXPECT_EQ(booked("account = '4800' AND cost_centre = '9990'"),
              per_quarter({-450000, -450000, -450000, -450000}));
    // Nordwerk's 4800 on cost centre 300 is what Südhaus, not in the set, charged it.
    EXPECT_EQ(booked("(account = '8200' OR (account = '4800' AND cost_centre <> '300'))"),
              per_quarter({0, 0, 0, 0}));
    const QString text = log();
    EXPECT_TRUE(
        text.contains("\r\nL42/1\r\n  L42/8 1: 1 / Nordwerk GmbH 8200 L42/9 3 / Westlicht KG "
                      "4800: L42/10 18.000,00, L32/4 0,00\r\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("L42/11"));
    EXPECT_TRUE(text.contains("\r\nL42/1: L45/6 0,00, L32/3 0,00, L32/4 0,00\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nL32/5\r\n")); // the proof found no difference
    const QString csv =
        QString::fromLatin1(testing::read_file(set_.log_path + ".eliminierung.csv"));
    EXPECT_EQ(csv.count("\r\n"), 5) << csv.toStdString();
    EXPECT_TRUE(csv.contains("1;1;8200;3;4800;4;-4500,00;4500,00;0,00;4500,00;0,00;0\r\n"))
        << csv.toStdString();

    // A run without eliminations leaves no elimination file of an earlier run behind.
    set_.rules.eliminations.rules.clear();
    ASSERT_EQ(run(), RunOutcome::succeeded);
    EXPECT_FALSE(QFile::exists(set_.log_path + ".eliminierung.csv"));
    EXPECT_TRUE(booked("cost_centre = '9990'").empty());
}

TEST_F(Eliminations, AreRecordedAsTheirOwnAndAChangeOfTheirRulesShowsAsSuch) {
    use({nordwerk, westlicht}, {rule(nordwerk, "8200", westlicht, "4800")});
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_EQ(run(), RunOutcome::succeeded);
    EXPECT_FALSE(log().contains("L45/7")) << "unchanged since the run before";
    set_.rules.eliminations.booking_text = "Konzerninterne Leistungen";
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QString text = log();
    EXPECT_TRUE(text.contains(QRegularExpression("\r\nL42/1: [^\r]*\\(L45/7\\)\r\n")))
        << text.toStdString();
    const std::vector<RunRecord> records = read_run_records(set_.log_path);
    ASSERT_EQ(records.size(), 3u);
    const HistorySource& recorded = records.back().sources.back();
    EXPECT_EQ(recorded.mandant_text, "L42/1");
    EXPECT_EQ(recorded.bookings, 8);
    EXPECT_FALSE(recorded.rules_sha256.isEmpty());
}

TEST_F(Eliminations, WhoseFileCannotBeWrittenMakeNoPlainSuccess) {
    use({nordwerk, westlicht}, {rule(nordwerk, "8200", westlicht, "4800")});
    const QString csv = set_.log_path + ".eliminierung.csv";
    ASSERT_TRUE(QDir().mkpath(csv)); // a folder where the file should go
    EXPECT_EQ(run(), RunOutcome::record_incomplete);
    EXPECT_TRUE(log().contains("L45/2 18.000,00")); // the bookings stand, and are told
    EXPECT_TRUE(QFileInfo(csv).isDir());
}

TEST_F(Eliminations, ThatFindNothingToTakeOutSaySo) {
    use({nordwerk, westlicht},
        {rule(nordwerk, "8200", westlicht, "4800"), rule(nordwerk, "8299", westlicht, "4899")});
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QString text = log();
    EXPECT_TRUE(text.contains("  L42/8 2: 1 / Nordwerk GmbH 8299 L42/9 3 / Westlicht KG 4899: "
                              "L42/10 0,00, L32/4 0,00 (L45/13)\r\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("4800: L42/10 18.000,00, L32/4 0,00 (L45/13)"));
}

struct DifferenceCase {
    const char* name;
    DifferenceTreatment treatment;
    qint64 tolerance_cents;
    int reported; // periods beyond the tolerance
    // What is taken out: what offsets, or both sides whole.
    const char* eliminated;
};

void PrintTo(const DifferenceCase& c, std::ostream* os) {
    *os << c.name;
}

class EliminationDifferences : public Eliminations,
                               public ::testing::WithParamInterface<DifferenceCase> {};

TEST_P(EliminationDifferences, AreLeftOrBookedAndReportedBeyondTheTolerance) {
    const DifferenceCase& c = GetParam();
    use({nordwerk, suedhaus}, {rule(suedhaus, "8200", nordwerk, "4800")});
    translate_suedhaus();
    set_.rules.eliminations.treatment = c.treatment;
    set_.rules.eliminations.tolerance_cents = c.tolerance_cents;
    set_.rules.eliminations.difference_account = "8990";
    ASSERT_EQ(run(), RunOutcome::succeeded);

    // Südhaus's 3,000 euros a quarter at 0.95, 0.94, 0.96 and 0.90 against Nordwerk's 2,850;
    // Nordwerk's own 4,500 to Westlicht, who is not in the set, stays.
    const std::vector<qint64> differences = {0, 3000, -3000, 15000};
    const bool booked_on_account = c.treatment == DifferenceTreatment::booked;
    std::vector<qint64> left_in_group;
    for (const qint64 difference : differences) {
        left_in_group.push_back((booked_on_account ? 0 : difference) - 450000);
    }
    EXPECT_EQ(booked("account IN ('8200', '4800')"), per_quarter(left_in_group));
    // Nothing is booked of the first quarter's difference: it is none.
    std::map<QString, qint64> on_difference_account;
    if (booked_on_account) {
        on_difference_account = per_quarter(differences);
        on_difference_account.erase(quarter_ends[0]);
    }
    EXPECT_EQ(booked("account = '8990'"), on_difference_account);
    // The eliminations themselves net to nothing in every quarter.
    EXPECT_EQ(booked("cost_centre = '9990'"), per_quarter({0, 0, 0, 0}));
    const QString text = log();
    EXPECT_EQ(text.count("L42/11"), c.reported) << text.toStdString();
    if (c.reported > 0) {
        EXPECT_TRUE(text.contains("    L32/12 4: L42/14 -2.700,00, L42/15 2.850,00, L32/4 150,00 "
                                  "L42/11, " +
                                  QString(booked_on_account ? "L42/13 8990" : "L42/12") + "\r\n"))
            << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("L45/2 %1, L45/3 210,00").arg(c.eliminated)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nL32/5\r\n")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachTreatment, EliminationDifferences,
    ::testing::Values(
        DifferenceCase{"left_beyond_no_tolerance", DifferenceTreatment::left, 0, 3, "11.220,00"},
        DifferenceCase{"left_within_30", DifferenceTreatment::left, 3000, 1, "11.220,00"},
        DifferenceCase{"booked_beyond_no_tolerance", DifferenceTreatment::booked, 0, 3,
                       "11.430,00"},
        DifferenceCase{"booked_within_200", DifferenceTreatment::booked, 20000, 0, "11.430,00"}),
    [](const ::testing::TestParamInfo<DifferenceCase>& param_info) {
        return param_info.param.name;
    });

TEST_F(Eliminations, MatchTheSourcesOwnNumbersAtItsShareUnderTheGroupsNumbers) {
    // Ostmark's 6100 and 6110 both go to the group's 4100: a rule on 6110 takes its lines alone,
    // at the group's 60 %, and eliminates them under 4100.
    MappingTable table;
    table.mandant_keys = {ostmark.mandant_key};
    for (const veluserver::ChartMapping& m : veluserver::own_chart_mapping()) {
        table.of(MappingKind::accounts).push_back({m.own_number, m.group_number, {}});
    }
    set_.rules.tables = {table};
    set_.rules.set_share(ostmark.mandant_key, 6000);
    use({ostmark, westlicht}, {rule(ostmark, "6110", westlicht, "4800")});
    set_.rules.eliminations.treatment = DifferenceTreatment::booked;
    set_.rules.eliminations.difference_account = "8990";
    ASSERT_EQ(run(), RunOutcome::succeeded);

    std::vector<qint64> expected(4, 0);
    {
        veluserver::ServerDatabase db = other_connection();
        QSqlQuery& lines = db.run(
            "SELECT quarter1, quarter2, quarter3, quarter4 FROM bab_lines l JOIN bab_versions b "
            "ON l.bab_id = b.id WHERE b.mandant_id = 4 AND b.design_key = 20 AND "
            "l.cost_type_number = '6110' AND l.type1 = 3 AND l.type2 = 3");
        while (lines.next()) {
            for (int q = 0; q < 4; ++q) {
                expected[static_cast<std::size_t>(q)] -=
                    std::llround(lines.value(q).toDouble() * 0.6 * 100);
            }
        }
        lines.finish();
    }
    ASSERT_NE(expected[0], 0);
    EXPECT_EQ(booked("account = '4100' AND cost_centre = '9990'"), per_quarter(expected));
    EXPECT_EQ(booked("account = '4800' AND cost_centre = '9990'"),
              per_quarter({-450000, -450000, -450000, -450000}));
    EXPECT_EQ(booked("cost_centre = '9990'"), per_quarter({0, 0, 0, 0}));
    EXPECT_TRUE(log().contains("\r\nL32/5\r\n"));
}

TEST_F(Eliminations, ThatCannotBeBookedStopTheRunBeforeAnyChange) {
    const struct {
        const char* what;
        std::function<void(ConsolidationSet&)> spoil;
        QString named;
    } cases[] = {
        {"a side in no source of the set",
         [](ConsolidationSet& set) {
             set.rules.eliminations.rules = {rule(nordwerk, "8200", westlicht, "4800"),
                                             rule(suedhaus, "8200", ostmark, "4800")};
         },
         "L42/17 2, 4\r\n"},
        {"a difference booked on no account",
         [](ConsolidationSet& set) {
             set.rules.eliminations.treatment = DifferenceTreatment::booked;
         },
         "L45/8 L42/7"},
        {"a rule the set file holds but cannot be read",
         [](ConsolidationSet& set) { set.rules.eliminations.unreadable_rules = {"1;8200"}; },
         "L45/8 L45/11 1;8200"},
        {"two rules that take out one line",
         [](ConsolidationSet& set) {
             set.rules.eliminations.rules.push_back(rule(nordwerk, "8200", suedhaus, "4800"));
         },
         "L45/9 L42/8 1, L42/8 2"},
        {"a cost centre lost from the settings",
         [](ConsolidationSet& set) { set.rules.eliminations.cost_centre.clear(); }, "L45/8 L42/6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_.rules.eliminations = velukons::Eliminations{};
        use({nordwerk, westlicht}, {rule(nordwerk, "8200", westlicht, "4800")});
        c.spoil(set_);
        set_.target_mandant_key.clear();
        ASSERT_TRUE(write_saveset(set_, file_path_));
        const velukons::Eliminations saved = set_.rules.eliminations;
        EXPECT_EQ(run(), RunOutcome::stopped_before_booking);
        ConsolidationSet stored;
        ASSERT_TRUE(open_saveset(file_path_, stored));
        EXPECT_EQ(stored.rules.eliminations, saved);    // nothing of the user's is lost
        EXPECT_TRUE(set_.target_mandant_key.isEmpty()); // no consolidation Mandant was made
        const QString text = log();
        EXPECT_TRUE(text.contains("L42/18")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
    }
}

// A server that books an elimination of the second quarter on the third quarter's end.
class ElsewhereInTime : public AutomationObject {
public:
    qint16 invoke(const QString& operation, AutomationArguments& a) override {
        if (operation == u"set_rohbuc_info" && a.text(10) == u"8200" && a.text(11) == u"9990" &&
            a.text(5) == u"30.06.2026" && !moved_) {
            a.text(5) = "30.09.2026";
            moved_ = true;
        }
        return inner_->invoke(operation, a);
    }

private:
    bool moved_ = false;
    std::unique_ptr<AutomationObject> inner_ = create_object("Velu.Server");
};

TEST_F(Eliminations, BookedOnTheWrongPeriodAreCaughtByTheProof) {
    register_progid("Velu.Server3", [] { return std::make_unique<ElsewhereInTime>(); });
    use({nordwerk, westlicht}, {rule(nordwerk, "8200", westlicht, "4800")});
    EXPECT_EQ(run(), RunOutcome::proof_differs);
    unregister_progid("Velu.Server3");
    const QString text = log();
    // The cell of the second quarter misses it, the third's has it twice, and neither quarter's
    // eliminations net to nothing.
    EXPECT_TRUE(text.contains("  L45/1 L32/12 2 L31/11 -4.500,00\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  L45/1 L32/12 3 L31/11 4.500,00\r\n")) << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression("\r\n  L32/4: [^\r]*9990")), 2) << text.toStdString();
}

} // namespace
} // namespace velukons
