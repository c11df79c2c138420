/*
 * Writes a synthetic consolidation group into a database: for each company its fiscal year,
 * accounts, BAB versions and their lines. The constant tables supply names and numbers, scaled()
 * multiplies cost centres and objects, and bab_lines() crosses them with a chart's cost types. One
 * generator with a fixed seed runs through all companies in turn, so the order of the draws
 * decides the figures. create_demo_group() holds the commits around the whole fill, so that it is
 * either flushed at the end or discarded. The other public functions read the same tables and tell
 * a caller what the data contains without a query.
 */
#include "demo_data.h"

#include "program_contract.h"
#include "records.h"
#include "server_failure.h"
#include "store.h"

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

namespace veluserver {
namespace {

const QDate year_begin(2026, 1, 1);
const QDate year_end(2026, 12, 31);

// Shared by cost types, cost centres and cost objects; kind stays empty for the latter two.
struct Entry {
    QString number;
    QString description;
    QString kind;
};

// Cost types; "e" marks the credit side.
const std::vector<Entry> cost_types = {
    {"4000", "Materialkosten", "a"},    {"4100", "Löhne", "a"},
    {"4200", "Gehälter", "a"},          {"4300", "Sozialabgaben", "a"},
    {"4400", "Energie", "a"},           {"4500", "Mieten", "a"},
    {"4600", "Abschreibungen", "a"},    {"4700", "Reisekosten", "a"},
    {"8000", "Umsatzerlöse", "e"},      {"8100", "Sonstige Erträge", "e"},
    {"9100", "Umlage Verwaltung", "a"}, {"9900", "Summe Gemeinkosten", "a"},
};

// The own chart of the company that keeps one, and the group cost type each of its cost types
// is consolidated under.
struct OwnEntry {
    Entry entry;
    // Must be a number from cost_types: own_chart_mapping() looks its description up there and
    // leaves it empty when there is no match.
    const char* group_number;
};
// 6100 and 6110 both map to 4100, so thirteen own cost types fall onto the twelve of the group.
const std::vector<OwnEntry> own_cost_types = {
    {{"6000", "Materialaufwand", "a"}, "4000"},    {{"6100", "Fertigungslöhne", "a"}, "4100"},
    {{"6110", "Hilfslöhne", "a"}, "4100"},         {{"6200", "Gehälter", "a"}, "4200"},
    {{"6300", "Soziale Abgaben", "a"}, "4300"},    {{"6400", "Energie und Wasser", "a"}, "4400"},
    {{"6500", "Raumkosten", "a"}, "4500"},         {{"6600", "Abschreibungen", "a"}, "4600"},
    {{"6700", "Reisekosten", "a"}, "4700"},        {{"6800", "Umsatzerlöse", "e"}, "8000"},
    {{"6810", "Übrige Erträge", "e"}, "8100"},     {{"6910", "Umlage Verwaltung", "a"}, "9100"},
    {{"6990", "Summe Gemeinkosten", "a"}, "9900"},
};

// A chart as the BAB lines use it: its cost types, the line accounts of its allocations and
// totals, and the cost type of its total line of material.
struct Chart {
    // Includes the allocation and total accounts: they are inserted as accounts like the rest, but
    // bab_lines() makes no ordinary lines for them.
    std::vector<Entry> cost_types;
    QString allocation_account;
    QString total_account;
    QString material_account;
};

Chart group_chart() {
    return {cost_types, QStringLiteral("9100"), QStringLiteral("9900"), QStringLiteral("4000")};
}

// Same roles as in group_chart(), filled with the 6000 series; these three numbers must stay in
// step with own_cost_types.
Chart own_chart() {
    Chart chart{{}, QStringLiteral("6910"), QStringLiteral("6990"), QStringLiteral("6000")};
    for (const OwnEntry& own : own_cost_types) {
        chart.cost_types.push_back(own.entry);
    }
    return chart;
}

// 900 is the total cost centre: it gets an account but no ordinary lines, and serves as the
// substitute of a total line. bab_lines() recognises it by the ending "900", so no ordinary centre
// may end that way.
const std::vector<Entry> base_cost_centres = {
    {"100", "Verwaltung", ""}, {"200", "Vertrieb", ""},           {"300", "Fertigung", ""},
    {"400", "Lager", ""},      {"900", "Gesamtkostenstelle", ""},
};

// 790 plays the same part among the cost objects, recognised by the ending "790".
const std::vector<Entry> base_cost_objects = {
    {"700", "Produkt A", ""},
    {"710", "Produkt B", ""},
    {"720", "Dienstleistungen", ""},
    {"790", "Summe Kostenträger", ""},
};

// The ones in mask mark the periods covered, counted in units of periodicity: twelve for "M", four
// for "Q", two for "S", one for "J". "Quartal bis Juni" is quarterly too but sets only the first
// two.
struct Version {
    qint32 design_key;
    const char* description;
    const char* periodicity;
    const char* mask;
};

// Named as a cost accountant names them: the run's log says "BAB" before the name itself.
const std::vector<Version> versions = {
    {10, "Ist monatlich", "M", "111111111111000000"},
    {20, "Ist Quartal", "Q", "111100000000000000"},
    {30, "Ist Halbjahr", "S", "110000000000000000"},
    {40, "Ist Jahr", "J", "100000000000000000"},
    {50, "Quartal bis Juni", "Q", "110000000000000000"},
};

// The order matters: MonthlyCharge::company and intercompany_charges() refer to these names by
// index.
const std::vector<QString> mandant_names = {"Nordwerk GmbH", "Südhaus AG", "Westlicht KG"};

// The accounts of what the group's companies charge each other, in the charts of the first
// three only, so that the other companies' figures stay as they were.
const Entry intercompany_revenue{"8200", "Konzernleistungen", "e"};
const Entry intercompany_cost{"4800", "Konzernaufwand", "a"};

// A charge in whole amounts per month: a combined cost centre sums whole numbers.
struct MonthlyCharge {
    int company; // in mandant_names
    const Entry* account;
    // "0" puts the charge on cost_object; otherwise it goes on this centre and cost_object is
    // empty.
    const char* cost_centre;
    const char* cost_object;
    double monthly; // credit negative
};
// Rows one and two form the first charge, rows three and four the second; intercompany_charges()
// names the same pairs, so change both together. The first nets to -1500 + 1500 = 0 a month, the
// second to -1000 + 950 = -50.
const std::vector<MonthlyCharge> monthly_charges = {
    {0, &intercompany_revenue, "0", "720", -1500}, // Nordwerk's service to Westlicht
    {2, &intercompany_cost, "100", "", 1500},
    {1, &intercompany_revenue, "0", "720", -1000}, // Südhaus's, in euros, to Nordwerk
    {0, &intercompany_cost, "300", "", 950},       // which books it at 0.95 francs a euro
};

// Uses the same slots as amounts(): months in 0 to 11, quarters in 18 to 21, half-years in 24 and
// 25, the year in 27; the rest stay zero. For -1500 a month that gives -4500, -9000 and -18000. It
// draws nothing from the generator, so adding a charge leaves the random figures alone.
std::array<double, bab_amount_count> monthly_amounts(double monthly) {
    std::array<double, bab_amount_count> result{};
    for (int m = 0; m < 12; ++m) {
        result[m] = monthly;
    }
    for (int q = 0; q < 4; ++q) {
        result[18 + q] = 3 * monthly;
    }
    result[24] = result[25] = 6 * monthly;
    result[27] = 12 * monthly;
    return result;
}

// Twelve monthly amounts in cents; quarters, half-years and the year are their sums.
std::array<double, bab_amount_count> amounts(QRandomGenerator& random, int size, bool credit) {
    std::array<qint64, 12> cents{};
    for (qint64& c : cents) {
        // The upper bounds are exclusive: size 1 gives 100 to 999 whole units plus 0 to 99 cents,
        // so 100.00 to 999.99; size 3 gives 300.00 to 2999.99. The company's position is passed as
        // size, so later companies have larger figures.
        c = random.bounded(size * 100, size * 1000) * 100 + random.bounded(100);
        if (credit) {
            c = -c;
        }
    }
    std::array<double, bab_amount_count> result{};
    // Sums are built from whole cents and divided only at the end; adding the doubles instead
    // could let rounding errors creep into the quarters, half-years and year.
    qint64 year = 0;
    for (int m = 0; m < 12; ++m) {
        result[m] = static_cast<double>(cents[m]) / 100.0;
        year += cents[m];
    }
    for (int q = 0; q < 4; ++q) {
        // Quarter q covers months 3q to 3q + 2: q = 1 adds months 3, 4 and 5 and lands in slot 19.
        result[18 + q] =
            static_cast<double>(cents[3 * q] + cents[3 * q + 1] + cents[3 * q + 2]) / 100.0;
    }
    for (int h = 0; h < 2; ++h) {
        qint64 half = 0;
        for (int m = 6 * h; m < 6 * h + 6; ++m) {
            half += cents[m];
        }
        result[24 + h] = static_cast<double>(half) / 100.0;
    }
    result[27] = static_cast<double>(year) / 100.0;
    return result;
}

// Returns the base entries followed by scale - 1 copies, each shifted by a further 1000. With
// scale 2, "100 Verwaltung" is joined by "1100 Verwaltung Bereich 2". Base numbers below 1000 keep
// the copies distinct, and the shift preserves the last three digits by which total entries are
// recognised.
std::vector<Entry> scaled(const std::vector<Entry>& base, int scale, const QString& suffix) {
    std::vector<Entry> entries = base;
    for (int copy = 1; copy < scale; ++copy) {
        for (const Entry& e : base) {
            entries.push_back({QString::number(e.number.toInt() + copy * 1000),
                               QStringLiteral("%1 %2 %3").arg(e.description, suffix).arg(copy + 1),
                               e.kind});
        }
    }
    return entries;
}

// The number given here is provisional: callers pass 0 and set line_no once the line's place in
// the list is known.
BabLine line(qint32 number, const QString& type, const QString& description, const QString& centre,
             const QString& object, const QString& centre_text,
             std::array<double, bab_amount_count> values, qint32 type1, qint32 type2,
             qint32 mark = 0, const QString& line_account = {}, const QString& substitute = {}) {
    BabLine l;
    l.line_no = number;
    l.cost_type_number = type;
    l.cost_type_description = description;
    l.cost_centre = centre;
    l.cost_object = object;
    l.centre_description = centre_text;
    l.amounts = values;
    l.type1 = type1;
    l.type2 = type2;
    l.consolidation_mark = mark;
    l.line_account = line_account;
    l.substitute = substitute;
    return l;
}

// With scale 1 the group chart gives 10 cost types on 4 centres and 3 objects, 70 ordinary lines,
// plus 11 fixed allocation and total lines: 81. The own chart has 11 such types and gives 88. The
// fixed lines name unscaled centres and objects, so a larger scale does not multiply them. Adding
// or moving a line that draws amounts changes the figures of those after it, in later companies
// too.
std::vector<BabLine> bab_lines(QRandomGenerator& random, const Chart& chart,
                               const std::vector<Entry>& centres, const std::vector<Entry>& objects,
                               int size) {
    const QString& allocation = chart.allocation_account;
    const QString& total = chart.total_account;
    std::vector<BabLine> lines;
    qint32 n = 0;
    // Numbers lines from 1 without gaps, which fill_demo_group() relies on when it appends
    // charges.
    const auto add = [&](BabLine l) {
        l.line_no = ++n;
        lines.push_back(std::move(l));
    };
    // Ordinary lines: every cost type on every cost centre (but the total one) and object.
    for (const Entry& type : chart.cost_types) {
        if (type.number == allocation || type.number == total) {
            continue;
        }
        const bool credit = type.kind == u"e";
        for (const Entry& centre : centres) {
            if (centre.number.endsWith(QStringLiteral("900"))) {
                continue;
            }
            add(line(0, type.number, type.description, centre.number, QString(), centre.description,
                     amounts(random, size, credit), 3, 3));
        }
        for (const Entry& object : objects) {
            if (object.number.endsWith(QStringLiteral("790"))) {
                continue;
            }
            add(line(0, type.number, type.description, QStringLiteral("0"), object.number,
                     object.description, amounts(random, size, credit), 3, 3));
        }
    }
    // Allocation lines, one of them without consolidation mark.
    add(line(0, "uml100", "Umlage Verwaltung", "200", QString(), "Vertrieb",
             amounts(random, size, false), 3, 5, 1, allocation));
    // "uml100" stands in the cost type field but is no account of the chart; the real account
    // travels as line_account. That is the allocation account wherever type1 or type2 is 5, and
    // the total account on the other lines that have a 7.
    add(line(0, "uml100", "Umlage Verwaltung", "300", QString(), "Fertigung",
             amounts(random, size, false), 5, 3, 1, allocation));
    add(line(0, "uml400", "Umlage Lager", "300", QString(), "Fertigung",
             amounts(random, size, false), 5, 3, 0, allocation));
    // Total lines of every pair the booking rules know, and one they pass over.
    add(line(0, "tot100", "Summe Verwaltung", "100", QString(), "Verwaltung",
             amounts(random, size, false), 3, 7, 1, total));
    // Unlike its neighbours, this total line carries a real cost type number, so it shares that
    // number with ordinary lines on centre 100.
    add(line(0, chart.material_account, "Materialkosten gesamt", "100", QString(), "Verwaltung",
             amounts(random, size, false), 3, 7, 1, total));
    // The last argument is the substitute: the total centre 900 here, the total object 790 on the
    // object lines below.
    add(line(0, "tot300", "Summe Fertigung", "300", QString(), "Fertigung",
             amounts(random, size, false), 7, 3, 1, total, "900"));
    add(line(0, "tot700", "Summe Produkte", "0", "700", "Produkt A", amounts(random, size, false),
             7, 7, 2, total, "790"));
    add(line(0, "totuml", "Summe Umlagen", "0", "710", "Produkt B", amounts(random, size, false), 5,
             7, 1, allocation, "790"));
    add(line(0, "totuml", "Summe Umlagen", "0", "720", "Dienstleistungen",
             amounts(random, size, false), 7, 5, 1, allocation, "790"));
    add(line(0, "uml900", "Umlage intern", "400", QString(), "Lager", amounts(random, size, false),
             5, 5, 1, allocation));
    // A total line with no values, for the zero-balance options.
    add(line(0, "tot400", "Summe Lager", "400", QString(), "Lager", {}, 3, 7, 1, total));
    return lines;
}

} // namespace

namespace {

// Must run with commits held, as create_demo_group() does, because it writes row by row and may
// throw midway.
DemoSummary fill_demo_group(ServerDatabase& db, int scale) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM mandants")).toInt() > 0) {
        throw ServerFailure(code::bad_argument,
                            QStringLiteral("The database already holds Mandanten"));
    }
    // Zero or a negative scale counts as 1, which still gives the three named companies and the
    // one with its own chart.
    scale = std::max(scale, 1);
    // The fixed seed makes the figures repeat at every creation; one generator serves all
    // companies, so they differ from each other.
    QRandomGenerator random(4711);
    const std::vector<Entry> centres = scaled(base_cost_centres, scale, QStringLiteral("Bereich"));
    const std::vector<Entry> objects = scaled(base_cost_objects, scale, QStringLiteral("Linie"));

    DemoSummary summary;
    // The companies of the group's chart, and after them the one that keeps its own.
    const int group_mandants = 3 * scale;
    // The bound is inclusive: the extra pass is the company with its own chart, so scale 2 creates
    // seven.
    for (int m = 0; m <= group_mandants; ++m) {
        QString name = own_chart_company();
        if (m < 3) {
            name = mandant_names[static_cast<std::size_t>(m)];
        } else if (m < group_mandants) {
            // With scale 2, m = 3 becomes "Nordwerk GmbH 2" and m = 5 "Westlicht KG 2". Charges
            // match on m, so these copies have none.
            name = QStringLiteral("%1 %2")
                       .arg(mandant_names[static_cast<std::size_t>(m % 3)])
                       .arg(m / 3 + 1);
        }
        const qint64 mandant = insert_mandant(db, m + 1, name, QStringLiteral("Konzern Demo"),
                                              QStringLiteral("Demo"), 0);
        // Only the first company also has a preceding year. Its key is left out of the summary,
        // which keeps mandant_keys and fiscal_year_keys parallel, one entry per company.
        if (m == 0) {
            insert_fiscal_year(db, mandant, year_begin.addYears(-1), year_end.addYears(-1), 0);
        }
        const qint64 year = insert_fiscal_year(db, mandant, year_begin, year_end, 0);
        summary.mandant_keys << QString::number(mandant);
        summary.fiscal_year_keys << QString::number(year);

        const Chart chart = m < group_mandants ? group_chart() : own_chart();
        for (const Entry& e : chart.cost_types) {
            insert_account(db, mandant,
                           {e.number, e.description, QString(), QString(), e.kind,
                            QStringLiteral("kar"), QString(), 1, 0, 0});
        }
        for (const Entry& e : centres) {
            insert_account(db, mandant,
                           {e.number, e.description, QString(), QStringLiteral("2"), QString(),
                            QStringLiteral("kst"), QString(), 1, 0, 0});
        }
        for (const Entry& e : objects) {
            insert_account(db, mandant,
                           {e.number, e.description, QString(), QString(), QString(),
                            QStringLiteral("ktr"), QString(), 1, 0, 0});
        }

        std::vector<BabLine> lines = bab_lines(random, chart, centres, objects, m + 1);
        // Accounts already inserted for this company's charges, so that two charges on one account
        // do not insert it twice. Comparing addresses is enough, since the charges point at the
        // shared constants.
        std::vector<const Entry*> charged;
        for (const MonthlyCharge& charge : monthly_charges) {
            if (charge.company != m) {
                continue;
            }
            const Entry& account = *charge.account;
            const QString centre = QString::fromLatin1(charge.cost_centre);
            const QString object = QString::fromLatin1(charge.cost_object);
            const bool on_object = centre == u"0";
            const std::vector<Entry>& entries = on_object ? objects : centres;
            const auto described =
                std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
                    return e.number == (on_object ? object : centre);
                });
            BabLine charged_line =
                line(0, account.number, account.description, centre, object,
                     described == entries.end() ? QString() : described->description,
                     monthly_amounts(charge.monthly), 3, 3);
            charged_line.line_no = static_cast<qint32>(lines.size()) + 1;
            lines.push_back(std::move(charged_line));
            if (std::find(charged.begin(), charged.end(), &account) == charged.end()) {
                charged.push_back(&account);
                insert_account(db, mandant,
                               {account.number, account.description, QString(), QString(),
                                account.kind, QStringLiteral("kar"), QString(), 1, 0, 0});
            }
        }
        qint32 bab_number = 0;
        // The versions all receive the same lines, drawn once per company, so they differ only in
        // header data such as periodicity and mask.
        for (const Version& v : versions) {
            BabVersion version;
            version.mandant_id = mandant;
            version.fiscal_year_id = year;
            version.design_key = v.design_key;
            version.bab_number = ++bab_number;
            version.description = QString::fromUtf8(v.description);
            version.date = year_end;
            version.file_name = QStringLiteral("bab%1_%2.vts").arg(mandant).arg(v.design_key);
            version.type = QStringLiteral("IST");
            version.periodicity = QString::fromLatin1(v.periodicity);
            version.period_mask = QString::fromLatin1(v.mask);
            version.vts_number = bab_number;
            const qint64 bab = insert_bab_version(db, version);
            for (const BabLine& l : lines) {
                insert_bab_line(db, bab, l);
            }
            // Counts a line once per version: at scale 1 the companies have 83, 82, 82 and 88
            // lines, so five versions give 1675.
            summary.bab_lines += static_cast<int>(lines.size());
        }
    }
    return summary;
}

} // namespace

std::vector<IntercompanyCharge> intercompany_charges() {
    return {
        {mandant_names[0], mandant_names[2], intercompany_revenue.number, intercompany_cost.number},
        {mandant_names[1], mandant_names[0], intercompany_revenue.number,
         intercompany_cost.number}};
}

QString own_chart_company() {
    return QStringLiteral("Ostmark SE");
}

// Keeps the order of own_cost_types, with one mapping per own cost type; both 6100 and 6110 give
// 4100 "Löhne".
std::vector<ChartMapping> own_chart_mapping() {
    std::vector<ChartMapping> mapping;
    for (const OwnEntry& own : own_cost_types) {
        const QString group = QString::fromLatin1(own.group_number);
        const auto described = std::find_if(cost_types.begin(), cost_types.end(),
                                            [&](const Entry& e) { return e.number == group; });
        mapping.push_back({own.entry.number, group,
                           described == cost_types.end() ? QString() : described->description});
    }
    return mapping;
}

// Commits are held before the first write so that a failure, the final flush included, can drop
// the whole group. A partly written one would leave Mandanten behind, and the check in
// fill_demo_group() would then refuse the next attempt.
DemoSummary create_demo_group(ServerDatabase& db, int scale) {
    db.hold_commits();
    try {
        DemoSummary summary = fill_demo_group(db, scale);
        db.flush();
        return summary;
    } catch (...) {
        // Discards first, then rethrows the original exception, so the caller still learns why
        // creation failed.
        db.discard_pending();
        throw;
    }
}

} // namespace veluserver
