#include "app/cli_demo.h"

#include "app/cli_set_commands.h"
#include "common/labels.h"
#include "common/periodicity.h"
#include "demo_data.h"
#include "platform/console_front_end.h"
#include "profiles.h"
#include "server_database.h"
#include "server_failure.h"
#include "set/set_file.h"
#include "store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdio>

namespace velukons {
namespace {

// Each demo folder gets a profile of its own, so that several demos can live side by side.
QString demo_profile(const QString& folder) {
    // The first 8 hex digits of the path's SHA-1 keep the name short and the same for the same
    // path. The hash sees only the spelling, so the folder has to be absolute before it comes
    // here.
    const QByteArray digest =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("velukons-demo-") + QString::fromLatin1(digest);
}
const QString demo_user = QStringLiteral("demo");

// GenericDataLocation belongs to the user but to no single application, so the path brings its own
// velukons folder.
QString default_demo_folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("velukons/demo"));
}

// A new password for the demo user whenever its set is written anew; it lives only in the set.
QString new_password() {
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 20; ++i) {
        // The bound is exclusive, so the index stays inside the alphabet; system() draws from the
        // operating system's random source.
        password += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    }
    return password;
}

// The company that keeps its own chart books under the group's numbers, at the group's share.
void add_own_chart_rules(GroupRules& rules, const QString& mandant_key) {
    // The table gets no name, the same form in which the rules command creates a source's own
    // table.
    MappingTable table;
    table.mandant_keys = {mandant_key};
    for (const veluserver::ChartMapping& mapping : veluserver::own_chart_mapping()) {
        table.of(MappingKind::accounts)
            .push_back({mapping.own_number, mapping.group_number, mapping.group_description});
    }
    rules.tables.push_back(std::move(table));
    // Shares are kept in hundredths of a percent: 60 percent would be stored as 6000.
    rules.set_share(mandant_key, veluserver::own_chart_share_percent * 100);
}

// The group keeps francs; one company keeps its books in euros, at the rates of the demo's year:
// the month's average, and for the longer periods the average of their months.
constexpr double demo_euro_rates[] = {0.9412, 0.9388, 0.9431, 0.9467, 0.9502, 0.9479,
                                      0.9455, 0.9420, 0.9398, 0.9376, 0.9351, 0.9334};
const QString demo_group_currency = QStringLiteral("CHF");
const QString demo_euro_company = QStringLiteral("Südhaus AG");

void add_currency_rules(GroupRules& rules, const QString& mandant_key) {
    rules.group_currency = demo_group_currency;
    rules.set_currency(mandant_key, QStringLiteral("EUR"));
    std::map<QString, double>& rates = rules.rates[QStringLiteral("EUR")];
    for (int periodicity = 1; periodicity <= 4; ++periodicity) {
        const int months = months_per_period(periodicity);
        // The inner loop reads up to first + months - 1, so months_per_period has to answer a
        // divisor of 12, or the table of twelve rates would be overrun.
        for (int first = 0; first < 12; first += months) {
            double sum = 0;
            for (int month = first; month < first + months; ++month) {
                sum += demo_euro_rates[month];
            }
            rates[rate_period_code(periodicity, first / months + 1)] = kept_rate(sum / months);
        }
    }
}

// What one company of the demo group charges another, taken out of the group's figures.
void add_elimination(GroupRules& rules, const std::map<QString, QString>& keys,
                     const veluserver::IntercompanyCharge& charge) {
    const auto provider = keys.find(charge.provider);
    const auto receiver = keys.find(charge.receiver);
    if (provider == keys.end() || receiver == keys.end()) {
        return;
    }
    rules.eliminations.rules.push_back({{provider->second, charge.revenue_account, {}, {}},
                                        {receiver->second, charge.cost_account, {}, {}}});
}

// The demo's two sets: the group with the charge that offsets eliminated, and the same with the
// charge that does not eliminated too.
struct DemoSets {
    ConsolidationSet plain;
    ConsolidationSet with_difference;
};

// The second set: the difference goes to an account of its own, and the run's log names it per
// quarter.
ConsolidationSet with_difference(ConsolidationSet set, const std::map<QString, QString>& keys) {
    add_elimination(set.rules, keys, veluserver::intercompany_charges().back());
    set.rules.eliminations.treatment = DifferenceTreatment::booked;
    set.rules.eliminations.difference_account = QStringLiteral("8990");
    set.rules.eliminations.tolerance_cents = 100;
    set.log_path = set.log_path.replace(QStringLiteral("VELUKons.log"),
                                        QStringLiteral("VELUKons-Differenz.log"));
    return set;
}

// The consolidation of every source Mandant of the demo group into a new consolidation Mandant,
// quarterly up to the year's end; the third source combines its cost centres, the company with a
// chart of its own books by the group's rules, and the one that keeps euros is translated.
DemoSets demo_sets(veluserver::ServerDatabase& db, const QString& folder, const QString& password) {
    ConsolidationSet set;
    set.target_name1 = QStringLiteral("Konzern Demo");
    set.target_name2 = QStringLiteral("Konsolidierung");
    set.fiscal_year_begin = QStringLiteral("01.01.2026");
    set.fiscal_year_end = QStringLiteral("31.12.2026");
    set.cutoff_date = QStringLiteral("31.12.2026");
    set.cutoff_period = QStringLiteral("4");
    set.periodicity_code = QStringLiteral("2");
    set.periodicity_text = get_label(label::quarterly);
    set.write_log_file = 1;
    set.show_log_window = 1;
    set.log_booking_detail = 0;
    set.log_path = QDir(folder).filePath(QStringLiteral("VELUKons.log"));
    set.store_login = 1;
    set.store_password = 1;
    set.stored_user = demo_user;
    set.stored_password = password;
    set.store_profile = 1;
    set.profile_name = demo_profile(folder);
    QSqlQuery& rows = db.run(QStringLiteral(
        "SELECT m.id, m.number, m.name1, f.id, b.bab_number, b.design_key, b.description "
        "FROM mandants m JOIN fiscal_years f ON f.mandant_id = m.id "
        "JOIN bab_versions b ON b.fiscal_year_id = f.id "
        "WHERE f.begin_date = '2026-01-01' AND b.design_key = 20 ORDER BY m.number"));
    int index = 0;
    std::map<QString, QString> keys; // by the company's name
    while (rows.next()) {
        SourceMandant source;
        source.mandant_text =
            QStringLiteral("%1 / %2").arg(rows.value(1).toInt()).arg(rows.value(2).toString());
        source.fiscal_year_text = QStringLiteral("1 / 01.01.2026 - 31.12.2026");
        source.bab_text = rows.value(6).toString();
        source.mandant_key = rows.value(0).toString();
        source.fiscal_year_key = rows.value(3).toString();
        source.bab_key =
            QStringLiteral("%1_%2_%3")
                .arg(rows.value(0).toString(), rows.value(5).toString(), rows.value(4).toString());
        source.design_key = rows.value(5).toString();
        source.mandant_in_text = QStringLiteral("1");
        source.consolidate_cost_centres = QStringLiteral("1");
        source.consolidate_cost_units = QStringLiteral("1");
        const bool combined = ++index % 3 == 0;
        source.combine_cost_centres = combined ? QStringLiteral("1") : QStringLiteral("0");
        source.combined_account =
            combined ? QStringLiteral("9%1").arg(index, 3, 10, QChar(u'0')) : QString();
        source.booking_text = QStringLiteral("Konzernkonsolidierung");
        source.period_basis = get_label(label::quarterly);
        if (rows.value(2).toString() == veluserver::own_chart_company()) {
            add_own_chart_rules(set.rules, source.mandant_key);
        }
        if (rows.value(2).toString() == demo_euro_company) {
            add_currency_rules(set.rules, source.mandant_key);
        }
        keys.emplace(rows.value(2).toString(), source.mandant_key);
        set.source_mandants.push_back(source);
    }
    rows.finish();
    add_elimination(set.rules, keys, veluserver::intercompany_charges().front());
    ConsolidationSet second = with_difference(set, keys);
    return {std::move(set), std::move(second)};
}

const CommandOption scale_option{
    QStringLiteral("scale"), QStringLiteral("the size of a new demo group, 1 or more (default 1)"),
    CommandOption::Value::number, QStringLiteral("N")};

// Named with its default, which is known only once the program runs.
CommandOption dir_option() {
    return {QStringLiteral("dir"),
            QStringLiteral("the demo's folder (default: %1)").arg(default_demo_folder()),
            CommandOption::Value::folder, QStringLiteral("DIR")};
}

class DemoCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("demo"); }
    QString summary() const override {
        return QStringLiteral("create (where absent) and run the demo consolidation");
    }
    std::vector<CommandOption> options() const override { return {dir_option(), scale_option}; }

    int execute(const QCommandLineParser& parser) override {
        const CommandOption dir = dir_option();
        QString folder = dir.is_set(parser) ? dir.value_in(parser) : default_demo_folder();
        int scale = 1;
        const bool scale_given = scale_option.is_set(parser);
        if (scale_given) {
            bool ok = false;
            scale = scale_option.value_in(parser).toInt(&ok);
            if (!ok || scale < 1) {
                return cli_fail(scale_option.dashed() +
                                    QStringLiteral(" takes a whole number of at least 1"),
                                exit_usage);
            }
        }
        folder = QDir(folder).absolutePath();
        if (!QDir().mkpath(folder)) {
            return cli_fail(QStringLiteral("cannot create the folder %1").arg(folder));
        }
        const QString database_path = QDir(folder).filePath(QStringLiteral("demo.db"));
        const QString set_path = QDir(folder).filePath(QStringLiteral("demo.kno"));
        // A scale asked for a group that is already there would be silently ignored.
        const auto say_group_kept = [&] {
            if (scale_given) {
                std::fprintf(stderr,
                             "velukons-cli: the demo group in %s exists and is used as it is; "
                             "--scale makes a new group only (--dir another folder, or remove this "
                             "one)\n",
                             qUtf8Printable(folder));
            }
        };
        try {
            veluserver::ConnectionSpec connection;
            connection.path = database_path;
            veluserver::write_profile({demo_profile(folder), connection});
            if (QFileInfo::exists(set_path)) {
                say_group_kept();
            } else {
                veluserver::ServerDatabase db(connection);
                if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM mandants")).toInt() == 0) {
                    std::fprintf(stderr, "velukons-cli: creating the demo group in %s\n",
                                 qUtf8Printable(database_path));
                    veluserver::create_demo_group(db, scale);
                } else {
                    say_group_kept();
                }
                const QString password = new_password();
                veluserver::set_user(db, demo_user, password);
                db.flush();
                const DemoSets sets = demo_sets(db, folder, password);
                const QString variant_path =
                    QDir(folder).filePath(QStringLiteral("demo-differenz.kno"));
                if (!write_saveset(sets.with_difference, variant_path)) {
                    return cli_fail(QStringLiteral("cannot write %1").arg(variant_path));
                }
                if (!write_saveset(sets.plain, set_path)) {
                    return cli_fail(QStringLiteral("cannot write %1").arg(set_path));
                }
                std::fprintf(stderr,
                             "velukons-cli: demo set %s (with an intercompany difference: %s)\n",
                             qUtf8Printable(set_path), qUtf8Printable(variant_path));
            }
        } catch (const veluserver::ServerFailure& failure) {
            return cli_fail(failure.message + QStringLiteral(": ") + failure.detail);
        }
        install_front_end(std::make_unique<ConsoleFrontEnd>());
        return run_set_file(set_path);
    }
};

} // namespace

std::unique_ptr<Command> demo_command() {
    return std::make_unique<DemoCommand>();
}

} // namespace velukons
