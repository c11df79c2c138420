// The preview and the proof of a run against the stand-in server: a preview predicts exactly the
// bookings the real run then writes and changes nothing; the proof of an honest run is clean, and
// a server that loses, doubles or changes a booking is caught at the cell.
#include "common/run_log.h"
#include "demo_server.h"
#include "platform/automation.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "run/run_driver.h"
#include "run/run_history.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "server_database.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"
#include "velu_server_object.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace velukons {
namespace {

// date, value date, text, amount in cents, account, cost centre, cost object, side, kind, origin
using Booking =
    std::tuple<QString, QString, QString, qint64, QString, QString, QString, QString, QString, int>;

QString iso_date(const QString& text) {
    const auto parsed = parse_date_time(text);
    return parsed ? parsed->date().toString(Qt::ISODate) : text;
}

// A file's bytes, or nothing where there is no file.
std::optional<QByteArray> contents(const QString& path) {
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    return testing::read_file(path);
}

qint64 cents(double amount) {
    return std::llround(amount * 100);
}

// The first source keeps euros and the group francs: a rate for every period of every
// periodicity, each its own, so that an amount translated at another period's rate shows.
void translate_first_source(ConsolidationSet& set) {
    set.rules.group_currency = "CHF";
    set.rules.set_currency(set.source_mandants[0].mandant_key, "EUR");
    std::map<QString, double>& rates = set.rules.rates["EUR"];
    const std::pair<int, int> periodicities[] = {{1, 18}, {2, 6}, {3, 3}, {4, 1}};
    for (const auto& [periodicity, periods] : periodicities) {
        for (int period = 1; period <= periods; ++period) {
            rates[rate_period_code(periodicity, period)] =
                kept_rate(0.9 + periodicity * 0.01 + period * 0.0013);
        }
    }
}

class PreviewAndProof : public testing::DemoRunFixture {
protected:
    RunOutcome run(RunMode mode = RunMode::real) {
        predicted_.clear();
        return DemoRunFixture::run(mode, [this](const PreviewBooking& b) {
            predicted_.emplace_back(iso_date(b.date), iso_date(b.value_date), b.text,
                                    cents(b.amount), b.account, b.cost_centre, b.cost_object,
                                    b.side, b.kind, b.origin);
        });
    }

    veluserver::ServerDatabase other_connection() const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        return veluserver::ServerDatabase(connection, veluserver::Opening::existing);
    }

    // The consolidation Mandant's bookings of the set's fiscal year, as another process sees them.
    std::vector<Booking> booked() const {
        veluserver::ServerDatabase db = other_connection();
        QSqlQuery& query =
            db.run(QStringLiteral(
                       "SELECT booking_date, value_date, text1, amount, account, cost_centre, "
                       "cost_object, side, kind, origin FROM bookings WHERE fiscal_year_id = ?"),
                   {set_.target_fiscal_year_key.toLongLong()});
        std::vector<Booking> rows;
        while (query.next()) {
            rows.emplace_back(query.value(0).toString(), query.value(1).toString(),
                              query.value(2).toString(), cents(query.value(3).toDouble()),
                              query.value(4).toString(), query.value(5).toString(),
                              query.value(6).toString(), query.value(7).toString(),
                              query.value(8).toString(), query.value(9).toInt());
        }
        query.finish();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Every row of every table, in order: what a preview must leave as it was.
    QString dump() const {
        veluserver::ServerDatabase db = other_connection();
        QStringList tables;
        QSqlQuery& names = db.run(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (names.next()) {
            tables << names.value(0).toString();
        }
        names.finish();
        QString text;
        for (const QString& table : tables) {
            QSqlQuery& rows =
                db.run(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            while (rows.next()) {
                text += table;
                for (int i = 0; i < rows.record().count(); ++i) {
                    text += u'|' + rows.value(i).toString();
                }
                text += u'\n';
            }
            rows.finish();
        }
        return text;
    }

    std::vector<Booking> sorted_prediction() const {
        std::vector<Booking> rows = predicted_;
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<Booking> predicted_;
};

struct PreviewCase {
    const char* name;
    std::function<void(ConsolidationSet&)> change;
    bool booked_before = false;  // a real run first, so that the preview meets its bookings
    std::vector<Answer> answers; // replace the Mandant?, replace the fiscal year?
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.name;
}

class PreviewPredictsTheRun : public PreviewAndProof,
                              public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewPredictsTheRun, BookingForBookingAndChangesNothing) {
    const PreviewCase& c = GetParam();
    c.change(set_);
    ASSERT_TRUE(write_saveset(set_, file_path_));
    if (c.booked_before) {
        ASSERT_EQ(run(), RunOutcome::succeeded);
    }
    const std::size_t previous = c.booked_before ? booked().size() : 0;
    const ConsolidationSet before_set = set_;
    const QByteArray before_file = testing::read_file(file_path_);
    const std::optional<QByteArray> before_log = contents(set_.log_path);
    const QString before = dump();

    for (const Answer answer : c.answers) {
        front_end_->queue_answer(answer);
    }
    ASSERT_EQ(run(RunMode::preview), RunOutcome::succeeded);
    const std::vector<Booking> prediction = sorted_prediction();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(testing::read_file(file_path_), before_file);
    EXPECT_EQ(contents(set_.log_path), before_log);
    EXPECT_EQ(set_.target_mandant_key, before_set.target_mandant_key);
    EXPECT_EQ(set_.last_run_status, before_set.last_run_status);
    EXPECT_FALSE(modified_);
    ASSERT_FALSE(prediction.empty());
    // The report in the protocol: what is deleted, and how many bookings each source would get.
    const std::vector<QString>& rows = front_end_->protocol_rows;
    EXPECT_NE(std::find(rows.begin(), rows.end(), "L31/2"), rows.end());
    const bool keeps_the_year = c.answers.empty();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
        return row.startsWith(QStringLiteral("L31/9 %1, ").arg(keeps_the_year ? previous : 0));
    }));
    // A replaced Mandant or fiscal year is named, with the bookings it takes with it.
    if (!keeps_the_year) {
        const QString replaced = c.answers[0] == Answer::yes ? "L31/5 " : "L31/8 ";
        const auto named = std::find_if(
            rows.begin(), rows.end(), [&](const QString& row) { return row.startsWith(replaced); });
        ASSERT_NE(named, rows.end());
        EXPECT_TRUE(
            named->endsWith(" (" +
                            (c.answers[0] == Answer::yes ? before_set.target_mandant_key
                                                         : before_set.target_fiscal_year_key) +
                            ")"))
            << named->toStdString();
        ASSERT_LT(named + 3, rows.end());
        EXPECT_TRUE(named[1].startsWith(QStringLiteral("  L37/15 %1, L31/11 ").arg(previous)))
            << named[1].toStdString();
        EXPECT_TRUE(named[2].startsWith("  L37/16 ")) << named[2].toStdString();
        EXPECT_TRUE(named[3].startsWith("  L37/17 ")) << named[3].toStdString();
    }
    const auto source_count = std::find_if(
        rows.begin(), rows.end(), [](const QString& row) { return row.startsWith("  L31/13 "); });
    ASSERT_NE(source_count, rows.end());
    EXPECT_TRUE(source_count->startsWith(QStringLiteral("  L31/13 %1, ").arg(prediction.size())));

    for (const Answer answer : c.answers) {
        front_end_->queue_answer(answer);
    }
    ASSERT_EQ(run(), RunOutcome::succeeded);
    EXPECT_EQ(booked(), prediction);
}

INSTANTIATE_TEST_SUITE_P(
    EachOption, PreviewPredictsTheRun,
    ::testing::Values(
        PreviewCase{"NewMandant", [](ConsolidationSet&) {}, false, {}},
        PreviewCase{"RerunDeletesThePrevious", [](ConsolidationSet&) {}, true, {}},
        PreviewCase{"RerunReplacingTheMandant", [](ConsolidationSet&) {}, true, {Answer::yes}},
        PreviewCase{"RerunReplacingTheFiscalYear",
                    [](ConsolidationSet&) {},
                    true,
                    {Answer::no, Answer::yes}},
        PreviewCase{
            "CostCentres",
            [](ConsolidationSet& s) { s.source_mandants[0].consolidate_cost_centres = "1"; },
            false,
            {}},
        // Group rules: many accounts onto one, a revenue account onto another, cost objects
        // onto the group's, the source at 60 %; the sides and the rounding as the run books them.
        PreviewCase{"GroupRules",
                    [](ConsolidationSet& s) {
                        s.source_mandants[0].consolidate_cost_centres = "1";
                        MappingTable table;
                        table.mandant_keys = {s.source_mandants[0].mandant_key};
                        table.of(MappingKind::accounts) = {{"4000", "6000", "Sachkosten"},
                                                           {"4100", "6000", ""},
                                                           {"8000", "6800", "Erlöse Konzern"}};
                        table.of(MappingKind::cost_centres) = {{"100", "10", "Verwaltung Konzern"}};
                        s.rules.tables = {table};
                        s.rules.set_share(s.source_mandants[0].mandant_key, 6000);
                    },
                    true,
                    {}},
        // Translated at each period's rate, then at 60 %, combined after the mapping.
        PreviewCase{"Translated",
                    [](ConsolidationSet& s) {
                        SourceMandant& m = s.source_mandants[0];
                        m.consolidate_cost_centres = "1";
                        m.combine_cost_centres = "1";
                        m.combined_account = "9990";
                        translate_first_source(s);
                        s.rules.set_share(m.mandant_key, 6000);
                    },
                    true,
                    {}},
        PreviewCase{"CombinedCostCentres",
                    [](ConsolidationSet& s) {
                        SourceMandant& m = s.source_mandants[0];
                        m.consolidate_cost_centres = "1";
                        m.combine_cost_centres = "1";
                        m.combined_account = "9990";
                    },
                    true,
                    {}},
        // The yearly BAB: the combined cost centre books on the twelfth month's end, the others
        // on the fiscal year's end, in the run, its preview and its proof alike.
        PreviewCase{"YearlyCombinedCostCentres",
                    [](ConsolidationSet& s) {
                        s.periodicity_code = "4";
                        s.cutoff_period = "1";
                        SourceMandant& m = s.source_mandants[0];
                        m.bab_key = "2_40_4";
                        m.design_key = "40";
                        m.bab_text = "Ist Jahr";
                        m.consolidate_cost_centres = "1";
                        m.combine_cost_centres = "1";
                        m.combined_account = "9990";
                    },
                    false,
                    {}},
        PreviewCase{"MonthlyUpToTheCutOff",
                    [](ConsolidationSet& s) {
                        s.periodicity_code = "1";
                        s.cutoff_period = "7";
                        s.cutoff_date = "31.07.2026";
                        SourceMandant& m = s.source_mandants[0];
                        m.bab_key = "2_10_1";
                        m.design_key = "10";
                        m.bab_text = "Ist monatlich";
                        m.consolidate_cost_centres = "1";
                    },
                    false,
                    {}},
        PreviewCase{"ZeroBalanceEntries",
                    [](ConsolidationSet& s) {
                        s.zero_accounts = 1;
                        s.zero_totals = 1;
                        s.zero_allocations = 1;
                    },
                    false,
                    {}},
        PreviewCase{"TextsAndCutOff",
                    [](ConsolidationSet& s) {
                        s.source_mandants[0].booking_text = "Konzern";
                        s.source_mandants[0].mandant_in_text = "1";
                        s.cutoff_period = "2";
                        s.log_booking_detail = 1;
                    },
                    false,
                    {}}),
    [](const ::testing::TestParamInfo<PreviewCase>& param_info) { return param_info.param.name; });

// A preview of a run that fails in a source tells what it found up to there and where the run
// stops; the run then does what it said, and the preview wrote nothing.
TEST_F(PreviewAndProof, APreviewOfAFailingRunReportsUpToWhereTheRunStops) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const std::size_t previous = booked().size();
    SourceMandant without_bab = testing::demo_source_mandant();
    without_bab.mandant_text = "3 / Ohne BAB";
    without_bab.bab_key.clear();
    set_.source_mandants.push_back(without_bab);
    ASSERT_TRUE(write_saveset(set_, file_path_));
    const QByteArray before_file = testing::read_file(file_path_);
    const QString before = dump();
    const auto answer = [this] {
        front_end_->queue_answer(Answer::ok);  // the server cannot read the missing BAB
        front_end_->queue_answer(Answer::yes); // go on despite the misfit
        front_end_->queue_answer(Answer::no);  // keep the Mandant
        front_end_->queue_answer(Answer::no);  // keep the fiscal year
    };

    answer();
    front_end_->protocol_rows.clear();
    EXPECT_EQ(run(RunMode::preview), RunOutcome::stopped_while_booking);
    const std::size_t predicted = predicted_.size();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(testing::read_file(file_path_), before_file);
    const std::vector<QString> rows = front_end_->protocol_rows;
    const auto has = [&rows](const QString& start) {
        return std::any_of(rows.begin(), rows.end(),
                           [&start](const QString& row) { return row.startsWith(start); });
    };
    EXPECT_TRUE(has("L31/2"));
    EXPECT_TRUE(has(QStringLiteral("L31/9 %1, ").arg(previous)));
    EXPECT_TRUE(has(QStringLiteral("  L31/13 %1, ").arg(predicted)));
    EXPECT_TRUE(has("L37/18 3 / Ohne BAB: L36/11"));
    EXPECT_TRUE(front_end_->print_shown_rows); // the report prints, though no file holds it

    answer();
    front_end_->print_shown_rows = false;
    EXPECT_EQ(run(), RunOutcome::stopped_while_booking);
    EXPECT_EQ(booked().size(), predicted);
    EXPECT_FALSE(front_end_->print_shown_rows); // a run prints its log file
}

TEST_F(PreviewAndProof, StrictMappingStopsBeforeAnyChangeAndListsWhatIsMissing) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const std::vector<Booking> earlier = booked();
    set_.rules.strict = true;
    MappingTable table;
    table.mandant_keys = {set_.source_mandants[0].mandant_key};
    table.of(MappingKind::accounts) = {{"4000", "6000", ""}};
    set_.rules.tables = {table};
    for (const RunMode mode : {RunMode::preview, RunMode::real}) {
        EXPECT_EQ(run(mode), RunOutcome::stopped_before_booking);
        // Nothing created, nothing of the earlier run deleted.
        EXPECT_EQ(booked(), earlier);
        EXPECT_TRUE(std::find(front_end_->protocol_rows.begin(), front_end_->protocol_rows.end(),
                              "L39/4") != front_end_->protocol_rows.end());
        EXPECT_EQ(front_end_->messages.back().text, "L39/4");
    }
    const QString log = QString::fromLatin1(testing::read_file(set_.log_path));
    EXPECT_TRUE(log.contains("L39/3 " + set_.source_mandants[0].mandant_text + "\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("\r\n  L18/15: 4100\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("\r\n  L18/15: 4000\r\n"));
}

// A source at a share is proved against its BAB at the share, mapped: clean, with the rounding
// of its amounts to the cent shown per period and booked nowhere.
TEST_F(PreviewAndProof, AShareIsProvedCleanWithItsRoundingShownPerPeriod) {
    set_.rules.set_share(set_.source_mandants[0].mandant_key, 3333);
    EXPECT_EQ(run(), RunOutcome::succeeded);
    const QString log = QString::fromLatin1(testing::read_file(set_.log_path));
    const QString source = set_.source_mandants[0].mandant_text;
    EXPECT_TRUE(log.contains("\r\n" + source + ": L39/6 ")) << log.toStdString();
    const QStringList rounding = log.split("\r\n").filter(QRegularExpression("^  L39/8 "));
    ASSERT_EQ(rounding.size(), 1) << log.toStdString();
    EXPECT_TRUE(rounding[0].startsWith("  L39/8 L32/12 1 ")) << rounding[0].toStdString();
    EXPECT_TRUE(log.contains("L32/5\r\n"));
}

// A period the run books without a rate stops it, its preview and the check before anything is
// read or changed, naming currency and period; a rate for a period the run does not book is
// not needed.
TEST_F(PreviewAndProof, AMissingRateStopsBeforeAnyChangeNamingCurrencyAndPeriod) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const std::vector<Booking> earlier = booked();
    translate_first_source(set_);
    const QString period = rate_period_code(set_.periodicity_code.toInt(), 1);
    set_.rules.rates["EUR"].erase(period);
    for (const RunMode mode : {RunMode::preview, RunMode::real}) {
        EXPECT_EQ(run(mode), RunOutcome::stopped_before_booking);
        EXPECT_EQ(booked(), earlier);
        EXPECT_EQ(front_end_->messages.back().text, "L41/3\nL41/2 EUR " + period);
    }
    EXPECT_TRUE(testing::read_file(set_.log_path).contains(("L41/2 EUR " + period).toLatin1()));
    set_.rules.rates["EUR"][period] = 1.1;
    set_.rules.rates["EUR"].erase(rate_period_code(set_.periodicity_code.toInt(), 6));
    EXPECT_EQ(run(), RunOutcome::succeeded);
}

// A translated source is proved against its BAB at each period's rate and its share, with the
// rounding of both together shown per period.
TEST_F(PreviewAndProof, ATranslationIsProvedCleanWithItsRoundingShownPerPeriod) {
    translate_first_source(set_);
    set_.rules.set_share(set_.source_mandants[0].mandant_key, 3333);
    EXPECT_EQ(run(), RunOutcome::succeeded);
    const QString log = QString::fromLatin1(testing::read_file(set_.log_path));
    const QString source = set_.source_mandants[0].mandant_text;
    EXPECT_TRUE(log.contains("\r\n" + source + ": L41/4 ")) << log.toStdString();
    EXPECT_EQ(log.split("\r\n").filter(QRegularExpression("^  L41/9 L32/12 1 ")).size(), 1)
        << log.toStdString();
    EXPECT_TRUE(log.contains("L32/5\r\n"));
}

TEST_F(PreviewAndProof, AnHonestRunProvesClean) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QByteArray log = testing::read_file(set_.log_path);
    EXPECT_TRUE(log.contains("\r\nL32/5\r\n")) << log.toStdString();
    const QByteArray csv = testing::read_file(set_.log_path + ".abstimmung.csv");
    const qsizetype rows = csv.count("\r\n");
    EXPECT_GT(rows, 1);
    // One row per cell (account, cost centre or object, period), plus the heading.
    std::set<std::tuple<QString, QString, QString, QString>> cells;
    for (const Booking& b : booked()) {
        cells.emplace(std::get<4>(b), std::get<5>(b), std::get<6>(b), std::get<0>(b));
    }
    EXPECT_EQ(rows - 1, static_cast<qsizetype>(cells.size()));
    // A source's rows go by account, kind, entry, then by day (not by the date's text).
    using Order = std::tuple<QString, QString, QString, QString, QDate>;
    std::optional<Order> before;
    for (const QString& row : QString::fromLatin1(csv).split("\r\n").mid(1)) {
        const QStringList f = row.split(u';');
        if (f.size() < 6) {
            continue;
        }
        const Order order{f[0], f[1], f[2], f[3], QDate::fromString(f[5], "dd.MM.yyyy")};
        if (before && std::get<0>(*before) == f[0]) {
            EXPECT_LT(*before, order) << row.toStdString();
        }
        before = order;
    }
}

// A preview while another run holds the consolidation Mandant or the set ends as that run would
// (refused, the holder named) and takes no lock itself.
TEST_F(PreviewAndProof, APreviewMeetsTheLocksOfARunAndTakesNone) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    veluserver::ConnectionSpec connection;
    connection.path = folder_.filePath("velu.db");
    {
        veluserver::ServerDatabase other(connection);
        ASSERT_TRUE(other.try_lock_run(set_.target_mandant_key.toLongLong()));
        EXPECT_EQ(run(RunMode::preview), RunOutcome::locked_by_other_run);
        EXPECT_TRUE(front_end_->messages.back().text.startsWith("L26/4\n"));
        // Still the other run's: the preview took nothing.
        veluserver::ServerDatabase third(connection);
        EXPECT_FALSE(third.try_lock_run(set_.target_mandant_key.toLongLong()));
    }
    {
        QLockFile other_run(file_path_ + ".lock");
        ASSERT_TRUE(other_run.tryLock(0));
        EXPECT_EQ(run(RunMode::preview), RunOutcome::locked_by_other_run);
        EXPECT_TRUE(front_end_->messages.back().text.startsWith("L36/3\n" + file_path_));
    }
    EXPECT_EQ(run(RunMode::preview), RunOutcome::succeeded);
    EXPECT_FALSE(QFile::exists(file_path_ + ".lock"));
}

// What a faulty server does to the Nth booking while answering success.
enum class Fault { dropped, doubled, changed, regrouped };

void PrintTo(Fault fault, std::ostream* os) {
    *os << (fault == Fault::dropped   ? "dropped"
            : fault == Fault::doubled ? "doubled"
            : fault == Fault::changed ? "changed"
                                      : "regrouped");
}

class FaultyBookings : public AutomationObject {
public:
    FaultyBookings(Fault fault, int victim) : fault_(fault), victim_(victim) {}
    qint16 invoke(const QString& operation, AutomationArguments& a) override {
        if (operation == u"set_rohbuc_info" && fault_ == Fault::regrouped) {
            // Onto an account the server holds already, so that nothing is created and booked
            // again: the first booking's.
            if (first_account_.isEmpty()) {
                first_account_ = a.text(10);
            } else if (++count_ >= victim_ && !regrouped_ && a.text(10) != first_account_) {
                a.text(10) = first_account_;
                regrouped_ = true;
            }
        } else if (operation == u"set_rohbuc_info" && ++count_ == victim_) {
            switch (fault_) {
            case Fault::dropped:
                return 0;
            case Fault::doubled:
                inner_->invoke(operation, a);
                break;
            case Fault::changed:
                a.text(9) = number_to_text(parse_number(a.text(9)).value_or(0) + 1);
                break;
            case Fault::regrouped:
                break;
            }
        }
        return inner_->invoke(operation, a);
    }

private:
    Fault fault_;
    int victim_;
    int count_ = 0;
    QString first_account_;
    bool regrouped_ = false;
    std::unique_ptr<AutomationObject> inner_ = create_object("Velu.Server");
};

class ProofCatches : public PreviewAndProof, public ::testing::WithParamInterface<Fault> {
protected:
    void TearDown() override {
        unregister_progid("Velu.Server3");
        PreviewAndProof::TearDown();
    }
};

TEST_P(ProofCatches, ABookingTheServerGotWrongAtItsCell) {
    const Fault fault = GetParam();
    register_progid("Velu.Server3", [fault] { return std::make_unique<FaultyBookings>(fault, 5); });
    if (fault == Fault::regrouped) {
        // Under group rules the proof compares with the BAB translated, at its share, mapped: a
        // booking under another group number than its rule's is caught as well.
        MappingTable table;
        table.mandant_keys = {set_.source_mandants[0].mandant_key};
        table.of(MappingKind::accounts) = {{"4000", "6000", ""}, {"4100", "6000", ""}};
        set_.rules.tables = {table};
        set_.rules.set_share(set_.source_mandants[0].mandant_key, 6000);
        translate_first_source(set_);
    }
    EXPECT_EQ(run(), RunOutcome::proof_differs);
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(file_path_, stored));
    EXPECT_EQ(stored.last_run_status, "L32/10");
    const QString log = QString::fromUtf8(testing::read_file(set_.log_path));
    // A booking under another number leaves one cell short and another over.
    const int cells = fault == Fault::regrouped ? 2 : 1;
    EXPECT_TRUE(log.contains(QStringLiteral("L32/6 %1\r\n").arg(cells))) << log.toStdString();
    EXPECT_FALSE(log.contains("L30/10"));
    // Each cell is named: its line in the log and its row in the CSV file.
    const QStringList differences = log.split("\r\n").filter(QRegularExpression("^  L32/4: "));
    ASSERT_EQ(differences.size(), cells) << log.toStdString();
    const QString csv = QString::fromUtf8(testing::read_file(set_.log_path + ".abstimmung.csv"));
    QStringList differing;
    for (const QString& row : csv.split("\r\n").mid(1)) {
        if (!row.isEmpty() && !row.endsWith(";0,00")) {
            differing << row;
        }
    }
    ASSERT_EQ(differing.size(), cells) << csv.toStdString();
    for (const QString& row : differing) {
        const QStringList cell = row.split(u';');
        const QString named = "L31/14 " + cell[1] + ", L32/14 " + cell[2] + ", L32/15 " + cell[3] +
                              ", L37/5 " + cell[6];
        EXPECT_EQ(differences.filter(named).size(), 1) << row.toStdString();
    }
}

// A server that takes the bookings but cannot hand them back.
class UnreadableBookings : public AutomationObject {
public:
    qint16 invoke(const QString& operation, AutomationArguments& a) override {
        if (operation == u"create_rohbuc_amount_ds" || operation == u"create_rohbuc_ds") {
            return 99;
        }
        return inner_->invoke(operation, a);
    }

private:
    std::unique_ptr<AutomationObject> inner_ = create_object("Velu.Server");
};

TEST_F(PreviewAndProof, BookingsThatCannotBeReadBackAreNotProvedAndNamedNoDifferenceTheyMayNotBe) {
    register_progid("Velu.Server3", [] { return std::make_unique<UnreadableBookings>(); });
    EXPECT_EQ(run(), RunOutcome::proof_differs);
    unregister_progid("Velu.Server3");
    const QString log = QString::fromLatin1(testing::read_file(set_.log_path));
    EXPECT_TRUE(log.contains("\r\n  L32/7\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("\r\n  L32/4: ")) << log.toStdString();
    EXPECT_FALSE(log.contains("\r\nL32/5\r\n"));
    // The record keeps what the booking step booked.
    const std::vector<RunRecord> records = read_run_records(set_.log_path);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records.back().sources.size(), 1u);
    EXPECT_EQ(records.back().sources.front().bookings, static_cast<qint64>(booked().size()));
}

INSTANTIATE_TEST_SUITE_P(EachFault, ProofCatches,
                         ::testing::Values(Fault::dropped, Fault::doubled, Fault::changed,
                                           Fault::regrouped),
                         [](const ::testing::TestParamInfo<Fault>& param_info) {
                             std::ostringstream name;
                             PrintTo(param_info.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace velukons

namespace velukons {
namespace {

// A server without the range and sum operations and the voucher filter: the preview walks the
// previous bookings one by one, and the proof reads the whole fiscal year booking by booking.
class OlderServer : public AutomationObject {
public:
    qint16 invoke(const QString& operation, AutomationArguments& a) override {
        if (operation == u"get_rohbuc_range_info" || operation == u"del_rohbuc_range" ||
            operation == u"create_rohbuc_amount_ds" || operation == u"create_rohbuc_total_ds") {
            raise_error(error_number::operation_not_supported, "Velu.Server." + operation);
        }
        if (operation == u"create_rohbuc_ds" && !a.text(2).trimmed().isEmpty()) {
            return 1008;
        }
        return inner_.invoke(operation, a);
    }

private:
    veluserver::VeluServerObject inner_;
};

TEST_F(PreviewAndProof, AnOlderServerIsPreviewedAndProvenAllTheSame) {
    for (const char* progid :
         {"Velu.Server", "Velu.Server2", "Velu.Server3", "Velu.Server4", "Velu.Server5"}) {
        register_progid(progid, [] { return std::make_unique<OlderServer>(); });
    }
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const std::size_t previous = booked().size();
    ASSERT_EQ(run(RunMode::preview), RunOutcome::succeeded);
    const std::vector<Booking> prediction = sorted_prediction();
    const std::vector<QString>& rows = front_end_->protocol_rows;
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
        return row.startsWith(QStringLiteral("L31/9 %1, ").arg(previous));
    }));
    ASSERT_EQ(run(), RunOutcome::succeeded);
    EXPECT_EQ(booked(), prediction);
    EXPECT_TRUE(testing::read_file(set_.log_path).contains("\r\nL32/5\r\n"));
}

} // namespace
} // namespace velukons

namespace velukons {
namespace {

// The bookings stand when the run's record cannot be written in full, but the run is not called
// a success: its status and its last message say that the log is incomplete.
// The log's disk fills, a folder stands where the reconciliation goes, a link there points
// elsewhere, a file of someone else's stands where the change report goes.
enum class LostRecord { log_file, reconciliation_file, reconciliation_link, changes_foreign_file };

void PrintTo(LostRecord lost, std::ostream* os) {
    const char* names[] = {"log_file", "reconciliation_file", "reconciliation_link",
                           "changes_foreign_file"};
    *os << names[static_cast<int>(lost)];
}

class ARecordThatCannotBeWritten : public PreviewAndProof,
                                   public ::testing::WithParamInterface<LostRecord> {};

TEST_P(ARecordThatCannotBeWritten, IsNoSuccessAndNothingElseIsTouched) {
    const QString elsewhere = folder_.filePath("elsewhere.csv");
    testing::write_file(elsewhere, "Fremde;Zahlen\r\n");
    switch (GetParam()) {
    case LostRecord::log_file:
        // As a full disk fails the log file after the run has started writing it.
        front_end_->on_pending_events = [] {
            if (run_log_state().log_open) {
                run_log_state().file_failed = true;
            }
        };
        break;
    case LostRecord::reconciliation_file:
        ASSERT_TRUE(QDir().mkpath(set_.log_path + ".abstimmung.csv"));
        break;
    case LostRecord::reconciliation_link:
        ASSERT_TRUE(QFile::link(elsewhere, set_.log_path + ".abstimmung.csv"));
        break;
    case LostRecord::changes_foreign_file:
        ASSERT_EQ(run(), RunOutcome::succeeded); // a run to compare with
        front_end_->messages.clear();
        QFile::remove(set_.log_path + ".aenderungen.csv");
        ASSERT_TRUE(QFile::copy(elsewhere, set_.log_path + ".aenderungen.csv"));
        break;
    }
    EXPECT_EQ(run(), RunOutcome::record_incomplete);
    EXPECT_EQ(testing::read_file(elsewhere), "Fremde;Zahlen\r\n");
    if (GetParam() == LostRecord::changes_foreign_file) {
        EXPECT_EQ(testing::read_file(set_.log_path + ".aenderungen.csv"), "Fremde;Zahlen\r\n");
    }
    front_end_->on_pending_events = nullptr;
    EXPECT_FALSE(booked().empty());
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(file_path_, stored));
    EXPECT_EQ(stored.last_run_status, "L32/17");
    const std::vector<QString> texts = front_end_->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "L32/17\n\nL32/18\n" + set_.log_path),
              texts.end());
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const QString& text) { return text.startsWith("L30/10"); }));
}

INSTANTIATE_TEST_SUITE_P(Each, ARecordThatCannotBeWritten,
                         ::testing::Values(LostRecord::log_file, LostRecord::reconciliation_file,
                                           LostRecord::reconciliation_link,
                                           LostRecord::changes_foreign_file),
                         [](const ::testing::TestParamInfo<LostRecord>& param_info) {
                             std::ostringstream name;
                             PrintTo(param_info.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace velukons
