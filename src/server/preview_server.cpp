#include "server/preview_server.h"

#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

#include <map>
#include <tuple>

namespace velukons {
namespace {

// The codes the real server answers in the states a preview meets.
namespace code {
constexpr qint16 ok = 0;
constexpr qint16 nothing_to_do = 99;
constexpr qint16 not_found = 1004;
constexpr qint16 bad_argument = 1005;
constexpr qint16 date_outside_fiscal_year = 1013;
constexpr qint16 entry_exists = 1419;
constexpr qint16 account_missing = 1426;
constexpr qint16 cost_centre_missing = 1427;
constexpr qint16 cost_object_missing = 1428;
} // namespace code

const QString simulated_prefix = QStringLiteral("preview-");

// Reads that change nothing on the server: they go to the real one as they are.
const QSet<QString>& plain_reads() {
    static const QSet<QString> reads{
        "get_ces_count",  "get_ces_info",  "set_act_ces",      "browse_ces",
        "get_act_ces",    "login",         "logout",           "get_man_count",
        "create_man_ds",  "get_man_info",  "release_man_ds",   "create_vts_ds",
        "get_vts_info2",  "get_vts_info3", "create_babdes_ds", "get_babdes_info2",
        "create_kkon_ds", "get_kkon_info", "release_kkon_ds",  "get_kkpl_count",
        "create_kkpl_ds", "get_kkpl_info", "create_rohbuc_ds", "get_rohbuc_held_info",
    };
    return reads;
}

QString entry_name(const QString& type, const QString& number) {
    return type + u':' + number;
}

} // namespace

// The state the run would have made, shared by the objects of all slots as the real server
// shares its own.
class PreviewServer {
public:
    explicit PreviewServer(std::unique_ptr<AutomationObject> lookup) : lookup_(std::move(lookup)) {}

    qint16 invoke(AutomationObject& real, const QString& operation, AutomationArguments& a);
    PreviewRecord record;

private:
    struct Deletable {
        qint32 remaining = 0;
        qint32 refused = 0;
    };

    qint16 pass(AutomationObject& real, const QString& operation, AutomationArguments& a) {
        const qint16 rc = real.invoke(operation, a);
        if (rc != code::ok) {
            own_error_.reset();
        }
        return rc;
    }
    qint16 fail(qint16 rc, const QString& message, const QString& detail) {
        own_error_ = {message, detail, rc};
        return rc;
    }
    QString new_key() { return simulated_prefix + QString::number(++keys_); }
    static bool is_simulated(const QString& key) { return key.startsWith(simulated_prefix); }

    qint16 set_act_man(AutomationObject& real, AutomationArguments& a);
    qint16 del_byr(AutomationObject& real, AutomationArguments& a);
    qint16 set_act_byr(AutomationObject& real, AutomationArguments& a);
    qint16 fiscal_year_read(AutomationObject& real, const QString& operation,
                            AutomationArguments& a);
    qint16 del_rohbuc_range(AutomationArguments& a);
    qint16 del_rohbuc(AutomationArguments& a);
    qint16 set_kkon_info(AutomationArguments& a);
    qint16 set_rohbuc_info(AutomationArguments& a);
    qint16 get_last_error(AutomationObject& real, AutomationArguments& a);
    QSet<QString>& entries_of_active_mandant();
    std::optional<std::pair<QDate, QDate>> active_year_bounds();

    std::unique_ptr<AutomationObject> lookup_;
    int keys_ = 0;
    QString mandant_;
    QString year_;
    std::map<QString, std::pair<QDate, QDate>> year_bounds_;
    std::map<QString, QSet<QString>> entries_;
    std::map<std::tuple<QString, QString, QString, qint32>, Deletable> deletable_;
    QHash<QString, double> read_amounts_;
    struct OwnError {
        QString message;
        QString detail;
        qint16 code = 0;
    };
    std::optional<OwnError> own_error_;
};

namespace {

class PreviewObject : public AutomationObject {
public:
    PreviewObject(std::shared_ptr<PreviewServer> server, AutomationObject& real)
        : server_(std::move(server)), real_(real) {}
    qint16 invoke(const QString& operation, AutomationArguments& arguments) override {
        return server_->invoke(real_, operation.toLower(), arguments);
    }

private:
    std::shared_ptr<PreviewServer> server_;
    AutomationObject& real_;
};

} // namespace

qint16 PreviewServer::invoke(AutomationObject& real, const QString& operation,
                             AutomationArguments& a) {
    if (plain_reads().contains(operation)) {
        return pass(real, operation, a);
    }
    if (operation == u"get_rohbuc_info") {
        const qint16 rc = pass(real, operation, a);
        // The walk that deletes booking by booking reads each booking before it deletes it.
        if (rc == code::ok) {
            read_amounts_.insert(a.text(2).trimmed(), parse_number(a.text(10)).value_or(0));
        }
        return rc;
    }
    if (operation == u"set_act_man") {
        return set_act_man(real, a);
    }
    if (operation == u"set_act_byr") {
        return set_act_byr(real, a);
    }
    if (operation == u"get_byr_count" || operation == u"create_byr_ds" ||
        operation == u"get_byr_info" || operation == u"release_byr_ds" ||
        operation == u"get_rohbuc_count" || operation == u"get_next_rbuc_belnum") {
        return fiscal_year_read(real, operation, a);
    }
    if (operation == u"set_man_info") {
        a.expect_count(6);
        record.created_mandants.append(a.text(3).trimmed());
        a.fill_text(2, new_key());
        return code::ok;
    }
    if (operation == u"set_byr_info") {
        a.expect_count(5);
        const auto begin = parse_date_time(a.text(3).trimmed());
        const auto end = parse_date_time(a.text(4).trimmed());
        if (!begin || !end) {
            return fail(code::bad_argument, QStringLiteral("set_byr_info: not a date"),
                        a.text(3).trimmed() + QStringLiteral(" - ") + a.text(4).trimmed());
        }
        const QString key = new_key();
        year_bounds_[key] = {begin->date(), end->date()};
        record.created_fiscal_years.append(a.text(3).trimmed() + QStringLiteral(" - ") +
                                           a.text(4).trimmed());
        a.fill_text(2, key);
        return code::ok;
    }
    if (operation == u"del_man") {
        a.expect_count(1);
        record.replaced.push_back({a.text(1).trimmed(), QString(), QString()});
        return code::ok;
    }
    if (operation == u"del_byr") {
        return del_byr(real, a);
    }
    if (operation == u"del_rohbuc_range") {
        return del_rohbuc_range(a);
    }
    if (operation == u"del_rohbuc") {
        return del_rohbuc(a);
    }
    if (operation == u"set_kkon_info") {
        return set_kkon_info(a);
    }
    if (operation == u"set_rohbuc_info") {
        return set_rohbuc_info(a);
    }
    if (operation == u"lock_man_run" || operation == u"unlock_man_run" ||
        operation == u"commit_writes") {
        return code::ok;
    }
    if (operation == u"test_man_run") {
        // Whether a run holds a Mandant only the server knows; nobody runs into one of the
        // preview's own.
        a.expect_count(2);
        return is_simulated(a.text(1).trimmed()) ? code::ok : pass(real, operation, a);
    }
    if (operation == u"get_last_error") {
        return get_last_error(real, a);
    }
    // Anything else might change the server: the run meets it as an operation this server lacks.
    raise_error(error_number::operation_not_supported, QStringLiteral("Velu.Server.") + operation);
}

qint16 PreviewServer::del_byr(AutomationObject& real, AutomationArguments& a) {
    a.expect_count(1);
    PreviewReplaced replaced{mandant_, a.text(1).trimmed(), QString()};
    if (!is_simulated(replaced.fiscal_year_key)) {
        QString key = replaced.fiscal_year_key;
        qint32 year = 0, origin = 0;
        QString begin(10, u' '), end(10, u' ');
        const qint16 rc =
            real.call(QStringLiteral("get_byr_info"), 0, key, year, begin, end, origin);
        if (rc != code::ok) {
            own_error_.reset();
            return rc;
        }
        replaced.fiscal_year = begin.trimmed() + QStringLiteral(" - ") + end.trimmed();
    }
    record.replaced.push_back(std::move(replaced));
    return code::ok;
}

qint16 PreviewServer::set_act_man(AutomationObject& real, AutomationArguments& a) {
    a.expect_count(1);
    const QString key = a.text(1).trimmed();
    if (!is_simulated(key)) {
        const qint16 rc = pass(real, QStringLiteral("set_act_man"), a);
        if (rc != code::ok) {
            return rc;
        }
    }
    if (key != mandant_) {
        year_.clear();
    }
    mandant_ = key;
    return code::ok;
}

qint16 PreviewServer::set_act_byr(AutomationObject& real, AutomationArguments& a) {
    a.expect_count(1);
    const QString key = a.text(1).trimmed();
    if (!is_simulated(key)) {
        const qint16 rc = pass(real, QStringLiteral("set_act_byr"), a);
        if (rc != code::ok) {
            return rc;
        }
    }
    year_ = key;
    return code::ok;
}

// A Mandant or fiscal year the preview created has nothing in it yet.
qint16 PreviewServer::fiscal_year_read(AutomationObject& real, const QString& operation,
                                       AutomationArguments& a) {
    const bool about_years = operation.contains(QStringLiteral("byr"));
    if (!(about_years ? is_simulated(mandant_) : is_simulated(year_))) {
        return pass(real, operation, a);
    }
    if (operation == u"get_byr_count" || operation == u"get_rohbuc_count" ||
        operation == u"create_byr_ds") {
        a.integer(1) = 0;
    } else if (operation == u"get_byr_info") {
        return fail(code::not_found, QStringLiteral("get_byr_info: no such fiscal year"),
                    a.text(2).trimmed());
    } else if (operation == u"get_next_rbuc_belnum") {
        a.integer(1) = 1;
        return fail(code::nothing_to_do, QStringLiteral("get_next_rbuc_belnum: no raw booking yet"),
                    QStringLiteral("The fiscal year starts with voucher 1"));
    }
    return code::ok;
}

qint16 PreviewServer::del_rohbuc_range(AutomationArguments& a) {
    a.expect_count(6);
    if (is_simulated(year_)) {
        a.integer(5) = 0;
        a.integer(6) = 0;
        return code::ok;
    }
    const auto range = std::tuple{year_, a.text(1).trimmed(), a.text(2).trimmed(), a.integer(3)};
    auto known = deletable_.find(range);
    if (known == deletable_.end()) {
        qint32 count = 0, refused = 0;
        double total = 0;
        // A server without the count answers 438 here, and the run walks booking by booking.
        const qint16 rc = lookup_->call(QStringLiteral("get_rohbuc_range_info"), a.text(1),
                                        a.text(2), a.integer(3), count, refused, total);
        if (rc != code::ok) {
            own_error_.reset();
            return rc;
        }
        record.deleted_bookings += count;
        record.refused_bookings += refused;
        record.deleted_total += total;
        known = deletable_.emplace(range, Deletable{count, refused}).first;
    }
    Deletable& left = known->second;
    const qint32 at_most = a.integer(4);
    const qint32 now = at_most > 0 ? std::min(left.remaining, at_most) : left.remaining;
    left.remaining -= now;
    const bool done = at_most == 0 || now < at_most;
    a.integer(5) = now;
    a.integer(6) = done ? left.refused : 0;
    return code::ok;
}

qint16 PreviewServer::del_rohbuc(AutomationArguments& a) {
    a.expect_count(1);
    const QString key = a.text(1).trimmed();
    ++record.deleted_bookings;
    record.deleted_total += read_amounts_.take(key);
    return code::ok;
}

QSet<QString>& PreviewServer::entries_of_active_mandant() {
    auto known = entries_.find(mandant_);
    if (known != entries_.end()) {
        return known->second;
    }
    QSet<QString> entries;
    if (!is_simulated(mandant_)) {
        qint32 rows = 0;
        if (lookup_->call(QStringLiteral("create_kkon_ds"), rows, QString(), QString()) ==
            code::ok) {
            for (qint32 row = 1; row <= rows; ++row) {
                QString key, number, description, group, text6, kind, type, text9;
                qint32 n10 = 0, n11 = 0, origin = 0;
                if (lookup_->call(QStringLiteral("get_kkon_info"), row, key, number, description,
                                  group, text6, kind, type, text9, n10, n11, origin) == code::ok) {
                    entries.insert(entry_name(type.trimmed().toLower(), number.trimmed()));
                }
            }
            lookup_->call(QStringLiteral("release_kkon_ds"));
        }
    }
    return entries_.emplace(mandant_, std::move(entries)).first->second;
}

qint16 PreviewServer::set_kkon_info(AutomationArguments& a) {
    a.expect_count(12);
    PreviewEntry entry{a.text(8).trimmed().toLower(), a.text(3).trimmed(), a.text(4).trimmed()};
    if (entry.type != u"kar" && entry.type != u"kst" && entry.type != u"ktr") {
        return fail(code::bad_argument, QStringLiteral("set_kkon_info: Unknown entry type"),
                    entry.type);
    }
    if (entry.number.isEmpty() || entry.number == u"0") {
        return fail(code::nothing_to_do, QStringLiteral("set_kkon_info: nothing to create"),
                    QStringLiteral("The entry has no number"));
    }
    QSet<QString>& entries = entries_of_active_mandant();
    const QString name = entry_name(entry.type, entry.number);
    if (entries.contains(name)) {
        return fail(code::entry_exists, QStringLiteral("set_kkon_info: the entry exists"), name);
    }
    entries.insert(name);
    a.fill_text(2, new_key());
    record.created_entries.push_back(std::move(entry));
    return code::ok;
}

std::optional<std::pair<QDate, QDate>> PreviewServer::active_year_bounds() {
    if (const auto known = year_bounds_.find(year_); known != year_bounds_.end()) {
        return known->second;
    }
    qint32 count = 0;
    QString key = year_, begin, end;
    qint32 number = 0, origin = 0;
    if (lookup_->call(QStringLiteral("create_byr_ds"), count, QString(), QString()) != code::ok ||
        lookup_->call(QStringLiteral("get_byr_info"), 0, key, number, begin, end, origin) !=
            code::ok) {
        return std::nullopt;
    }
    lookup_->call(QStringLiteral("release_byr_ds"));
    const auto first = parse_date_time(begin.trimmed());
    const auto last = parse_date_time(end.trimmed());
    if (!first || !last) {
        return std::nullopt;
    }
    return year_bounds_[year_] = {first->date(), last->date()};
}

qint16 PreviewServer::set_rohbuc_info(AutomationArguments& a) {
    a.expect_count(19);
    PreviewBooking b;
    b.date = a.text(5).trimmed();
    b.value_date = a.text(6).trimmed();
    b.text = a.text(7).trimmed();
    b.account = a.text(10).trimmed();
    b.cost_centre = a.text(11).trimmed();
    b.cost_object = a.text(12).trimmed();
    b.side = a.text(16).trimmed();
    b.kind = a.text(18).trimmed().toLower();
    b.origin = a.integer(19);
    const auto date = parse_date_time(b.date);
    if (!date) {
        return fail(code::bad_argument,
                    QStringLiteral("set_rohbuc_info: The booking date is not a date"), b.date);
    }
    if (const auto bounds = active_year_bounds();
        bounds && (date->date() < bounds->first || date->date() > bounds->second)) {
        return fail(
            code::date_outside_fiscal_year,
            QStringLiteral("set_rohbuc_info: The booking date lies outside the fiscal year"),
            b.date);
    }
    const auto amount = parse_number(a.text(9));
    if (!amount) {
        return fail(code::bad_argument,
                    QStringLiteral("set_rohbuc_info: The amount is not a number"),
                    a.text(9).trimmed());
    }
    b.amount = *amount;
    const QSet<QString>& entries = entries_of_active_mandant();
    const auto missing = [&](const QString& type, const QString& number, qint16 rc,
                             const char* what) -> std::optional<qint16> {
        if (entries.contains(entry_name(type, number))) {
            return std::nullopt;
        }
        return fail(rc,
                    QStringLiteral("set_rohbuc_info: The %1 does not exist in the Mandant")
                        .arg(QLatin1String(what)),
                    number);
    };
    if (const auto rc =
            missing(QStringLiteral("kar"), b.account, code::account_missing, "account")) {
        return *rc;
    }
    if (b.kind == u"kst") {
        if (const auto rc = missing(QStringLiteral("kst"), b.cost_centre, code::cost_centre_missing,
                                    "cost centre")) {
            return *rc;
        }
    } else if (b.kind == u"ktr") {
        if (!b.cost_object.isEmpty() && b.cost_object != u"0") {
            if (const auto rc = missing(QStringLiteral("ktr"), b.cost_object,
                                        code::cost_object_missing, "cost object")) {
                return *rc;
            }
        }
    } else {
        return fail(code::bad_argument, QStringLiteral("set_rohbuc_info: Unknown booking kind"),
                    b.kind);
    }
    a.fill_text(2, new_key());
    if (record.on_booking) {
        record.on_booking(b);
    }
    return code::ok;
}

qint16 PreviewServer::get_last_error(AutomationObject& real, AutomationArguments& a) {
    if (!own_error_) {
        return real.invoke(QStringLiteral("get_last_error"), a);
    }
    a.expect_count(3);
    a.fill_text(1, own_error_->message);
    a.fill_text(2, own_error_->detail);
    a.fill_text(3, QString::number(own_error_->code));
    return code::ok;
}

PreviewScope::PreviewScope() {
    for (const ServerSlot slot :
         {ServerSlot::session, ServerSlot::master_data, ServerSlot::bookings}) {
        check_velusvr(slot);
    }
    auto& objects = server_session().objects;
    if (!objects[0] || !objects[1] || !objects[2]) {
        server_ = std::make_shared<PreviewServer>(nullptr);
        return;
    }
    server_ = std::make_shared<PreviewServer>(create_object(server_progid(ServerSlot::session)));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]) {
            real_[i] = std::move(objects[i]);
            objects[i] = std::make_unique<PreviewObject>(server_, *real_[i]);
        }
    }
    active_ = true;
}

PreviewScope::~PreviewScope() {
    auto& objects = server_session().objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (real_[i]) {
            objects[i] = std::move(real_[i]);
        }
    }
}

PreviewRecord& PreviewScope::record() {
    return server_->record;
}

} // namespace velukons
