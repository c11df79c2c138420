/*
 * Stands between a run and the real server so that the run can be played through: reads go to the
 * server, while creations, deletions and bookings are answered from memory and noted in a record.
 * PreviewScope swaps the session's server objects for wrappers, which hand their calls to one
 * shared PreviewServer, whose invoke picks the answer. What the run creates gets a made-up key, by
 * which later calls tell it from the server's own. The active Mandant and year are tracked here,
 * so the run must set them before it asks for entries, deletions or bookings. Leaving the scope
 * puts the real objects back.
 */
#include "server/preview_server.h"

#include "contract/booking_operations.h"
#include "contract/mandant_operations.h"
#include "contract/master_data_operations.h"
#include "contract/run_lock_operations.h"
#include "contract/server_codes.h"
#include "contract/session_operations.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

#include <QDate>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace velukons {
namespace {

namespace code = server_code;

const QString simulated_prefix = QStringLiteral("preview-");

// Reads that change nothing on the server: they go to the real one as they are.
const QSet<QString>& plain_reads() {
    using namespace contract;
    // Operations arrive in lower case, so the set must hold lower-case names; Login and Logout are
    // lowered for that. An operation listed here goes past the preview's bookkeeping straight to
    // the server, so one that writes must not be added.
    static const QSet<QString> reads{
        GetCesCount::name(),      GetCesInfo::name(),     SetActCes::name(),
        BrowseCes::name(),        GetActCes::name(),      Login::name().toLower(),
        Logout::name().toLower(), GetManCount::name(),    CreateManDs::name(),
        GetManInfo::name(),       ReleaseManDs::name(),   CreateVtsDs::name(),
        GetVtsInfo2::name(),      GetVtsInfo3::name(),    CreateBabdesDs::name(),
        GetBabdesInfo2::name(),   CreateKkonDs::name(),   GetKkonInfo::name(),
        ReleaseKkonDs::name(),    GetKkplCount::name(),   CreateKkplDs::name(),
        GetKkplInfo::name(),      CreateRohbucDs::name(), GetRohbucHeldInfo::name(),
    };
    return reads;
}

// Type and number together make the name, such as kar:4000, so that an account and a cost centre
// with the same number stay apart.
QString entry_name(const QString& type, const QString& number) {
    return type + u':' + number;
}

// The range in calendar months (the first and the last may be partial), as the server takes
// dates. Dates that are not dates stay one range: the server answers for them.
std::vector<std::pair<QString, QString>> month_ranges(const QString& first_date,
                                                      const QString& last_date) {
    const std::optional<QDateTime> first_parsed = parse_date_time(first_date);
    const std::optional<QDateTime> last_parsed = parse_date_time(last_date);
    if (!first_parsed || !last_parsed || last_parsed->date() < first_parsed->date()) {
        return {{first_date, last_date}};
    }
    const QDate last = last_parsed->date();
    const QString format = QStringLiteral("dd.MM.yyyy");
    std::vector<std::pair<QString, QString>> months;
    // A range from 15 January to 10 March gives three parts: 15 to 31 January, the whole of
    // February, and 1 to 10 March. The month's end is the day before the first of the next month,
    // which gets leap years right. The next part starts the day after, so no day is counted twice
    // or left out.
    for (QDate begin = first_parsed->date(); begin <= last;) {
        const QDate month_end = QDate(begin.year(), begin.month(), 1).addMonths(1).addDays(-1);
        const QDate end = std::min(month_end, last);
        months.emplace_back(begin.toString(format), end.toString(format));
        begin = end.addDays(1);
    }
    return months;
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

    // A failure of the server must be explained by the server, so an error kept from an earlier
    // refusal by the preview is dropped; otherwise get_last_error would give the old text for the
    // new failure. A success leaves it in place.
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
    // The active Mandant and year as the run sees them, changed only once the server, where it is
    // asked, has accepted the key.
    QString mandant_;
    QString year_;
    // First and last day by fiscal year key: filled at once for years the preview creates and on
    // first use for those of the server.
    std::map<QString, std::pair<QDate, QDate>> year_bounds_;
    // Entry names by Mandant key: the server's, loaded on first use, and those the preview has
    // added since.
    std::map<QString, QSet<QString>> entries_;
    // By year, first date, last date and origin, so that a month counted before is not added to
    // the record again.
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

// The real object is held by reference and owned by the PreviewScope, so a wrapper must not be
// used after its scope has ended. Moving the owning pointer into the scope does not move the
// object itself, so the reference stays good.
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
    using namespace contract;
    if (operation == GetRohbucInfo::name()) {
        const qint16 rc = pass(real, operation, a);
        // The walk that deletes booking by booking reads each booking before it deletes it.
        if (rc == code::ok) {
            const auto read = arguments_of<GetRohbucInfo>(a);
            // An amount that cannot be read counts as 0, and reading the same booking again
            // replaces its amount instead of adding to it.
            read_amounts_.insert(read.key.trimmed(), parse_number(read.booking.amount).value_or(0));
        }
        return rc;
    }
    if (operation == SetActMan::name()) {
        return set_act_man(real, a);
    }
    if (operation == SetActByr::name()) {
        return set_act_byr(real, a);
    }
    if (operation == GetByrCount::name() || operation == CreateByrDs::name() ||
        operation == GetByrInfo::name() || operation == ReleaseByrDs::name() ||
        operation == GetRohbucCount::name() || operation == GetNextRbucBelnum::name()) {
        return fiscal_year_read(real, operation, a);
    }
    if (operation == SetManInfo::name()) {
        auto call = arguments_of<SetManInfo>(a);
        record.created_mandants.append(call.description.trimmed());
        call.key = new_key();
        answer(a, call);
        return code::ok;
    }
    if (operation == SetByrInfo::name()) {
        auto call = arguments_of<SetByrInfo>(a);
        const QString period = call.begin.trimmed() + QStringLiteral(" - ") + call.end.trimmed();
        const auto begin = parse_date_time(call.begin.trimmed());
        const auto end = parse_date_time(call.end.trimmed());
        if (!begin || !end) {
            return fail(code::bad_argument, QStringLiteral("set_byr_info: not a date"), period);
        }
        call.key = new_key();
        // Kept because set_rohbuc_info checks booking dates against these bounds, and the server
        // does not know this year.
        year_bounds_[call.key] = {begin->date(), end->date()};
        record.created_fiscal_years.append(period);
        answer(a, call);
        return code::ok;
    }
    if (operation == DelMan::name()) {
        // Empty year fields mark the whole Mandant as replaced; del_byr fills in the key of a
        // single year.
        record.replaced.push_back({arguments_of<DelMan>(a).key.trimmed(), QString(), QString()});
        return code::ok;
    }
    if (operation == DelByr::name()) {
        return del_byr(real, a);
    }
    if (operation == contract::DelRohbucRange::name()) {
        return del_rohbuc_range(a);
    }
    if (operation == contract::DelRohbuc::name()) {
        return del_rohbuc(a);
    }
    if (operation == SetKkonInfo::name()) {
        return set_kkon_info(a);
    }
    if (operation == contract::SetRohbucInfo::name()) {
        return set_rohbuc_info(a);
    }
    // Answered as done without asking the server: as nothing is written, there is nothing to lock
    // or to commit.
    if (operation == LockManRun::name() || operation == UnlockManRun::name() ||
        operation == CommitWrites::name()) {
        return code::ok;
    }
    if (operation == TestManRun::name()) {
        // Whether a run holds a Mandant only the server knows; nobody runs into one of the
        // preview's own.
        return is_simulated(arguments_of<TestManRun>(a).mandant_key.trimmed())
                   ? qint16{code::ok}
                   : pass(real, operation, a);
    }
    if (operation == GetLastError::name()) {
        return get_last_error(real, a);
    }
    // Anything else might change the server: the run meets it as an operation this server lacks.
    raise_error(error_number::operation_not_supported, QStringLiteral("Velu.Server.") + operation);
}

// Notes the year as replaced and leaves it on the server. The dates of a server's year are read
// first, through the run's own object; if that fails, its code is returned and nothing is
// recorded. A year the preview created is recorded without dates.
qint16 PreviewServer::del_byr(AutomationObject& real, AutomationArguments& a) {
    PreviewReplaced replaced{mandant_, contract::arguments_of<contract::DelByr>(a).key.trimmed(),
                             QString()};
    if (!is_simulated(replaced.fiscal_year_key)) {
        contract::GetByrInfo year;
        contract::blank_texts(year, 10);
        year.key = replaced.fiscal_year_key;
        const qint16 rc = contract::call(real, year);
        if (rc != code::ok) {
            own_error_.reset();
            return rc;
        }
        replaced.fiscal_year = year.begin.trimmed() + QStringLiteral(" - ") + year.end.trimmed();
    }
    record.replaced.push_back(std::move(replaced));
    return code::ok;
}

qint16 PreviewServer::set_act_man(AutomationObject& real, AutomationArguments& a) {
    const QString key = contract::arguments_of<contract::SetActMan>(a).key.trimmed();
    // The server would not know a made-up key, so it is only noted. The server then still has the
    // earlier Mandant active, which is why later calls check is_simulated before they ask it.
    if (!is_simulated(key)) {
        const qint16 rc = pass(real, contract::SetActMan::name(), a);
        if (rc != code::ok) {
            return rc;
        }
    }
    // A year belongs to its Mandant, so the old one must not stay active under another Mandant;
    // choosing the same Mandant again keeps it.
    if (key != mandant_) {
        year_.clear();
    }
    mandant_ = key;
    return code::ok;
}

qint16 PreviewServer::set_act_byr(AutomationObject& real, AutomationArguments& a) {
    const QString key = contract::arguments_of<contract::SetActByr>(a).key.trimmed();
    if (!is_simulated(key)) {
        const qint16 rc = pass(real, contract::SetActByr::name(), a);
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
    using namespace contract;
    // Operations with byr in their name ask about the Mandant's years, so the Mandant decides who
    // answers; the others ask about bookings, so the year decides. For a new year in an existing
    // Mandant the server therefore still lists the years, while the count of raw bookings is
    // answered here with 0.
    const bool about_years = operation.contains(QStringLiteral("byr"));
    if (!(about_years ? is_simulated(mandant_) : is_simulated(year_))) {
        return pass(real, operation, a);
    }
    if (operation == GetByrCount::name()) {
        auto call = arguments_of<GetByrCount>(a);
        call.count = 0;
        answer(a, call);
    } else if (operation == GetRohbucCount::name()) {
        auto call = arguments_of<GetRohbucCount>(a);
        call.count = 0;
        answer(a, call);
    } else if (operation == CreateByrDs::name()) {
        auto call = arguments_of<CreateByrDs>(a);
        call.dataset.rows = 0;
        answer(a, call);
    } else if (operation == GetByrInfo::name()) {
        return fail(code::no_such_record, QStringLiteral("get_byr_info: no such fiscal year"),
                    arguments_of<GetByrInfo>(a).key.trimmed());
    } else if (operation == GetNextRbucBelnum::name()) {
        auto call = arguments_of<GetNextRbucBelnum>(a);
        call.next = 1;
        // The number is written back although a refusal is returned as well: the caller gets 1 as
        // the next voucher together with the code nothing_to_do and its text.
        answer(a, call);
        return fail(code::nothing_to_do, QStringLiteral("get_next_rbuc_belnum: no raw booking yet"),
                    QStringLiteral("The fiscal year starts with voucher 1"));
    }
    return code::ok;
}

qint16 PreviewServer::del_rohbuc_range(AutomationArguments& a) {
    auto call = contract::arguments_of<contract::DelRohbucRange>(a);
    call.deleted_total = 0;
    if (is_simulated(year_)) {
        call.deleted = call.posted = 0;
        contract::answer(a, call);
        return code::ok;
    }
    // Counted a month a call, each month in a query of its own, so that the window answers
    // between them as between a real deletion's calls; the call tells the next month where a
    // server tells the next voucher.
    const std::vector<std::pair<QString, QString>> months =
        month_ranges(call.range.first_date.trimmed(), call.range.last_date.trimmed());
    // next_voucher carries the month's position, counted from 0. With three months, the first call
    // comes with it empty and takes month 0; the answers then give 1, 2 and at last an empty text,
    // which ends the walk. A text that is no number, a negative number or 3 is refused.
    const QString asked = call.next_voucher.trimmed();
    bool number = asked.isEmpty();
    const qlonglong month = number ? 0 : asked.toLongLong(&number);
    if (!number || month < 0 || month >= static_cast<qlonglong>(months.size())) {
        return fail(code::bad_argument,
                    QStringLiteral("del_rohbuc_range: not a month of the range"), asked);
    }
    const auto& [first, last] = months[static_cast<std::size_t>(month)];
    const auto range = std::tuple{year_, first, last, call.range.origin};
    auto known = deletable_.find(range);
    if (known == deletable_.end()) {
        contract::GetRohbucRangeInfo info;
        info.range = {first, last, call.range.origin};
        // A server without the count answers 438 here, and the run walks booking by booking.
        const qint16 rc = contract::call(*lookup_, info);
        if (rc != code::ok) {
            own_error_.reset();
            return rc;
        }
        record.deleted_bookings += info.deletable;
        record.refused_bookings += info.posted;
        record.deleted_total += info.deletable_total;
        call.deleted_total = info.deletable_total;
        known = deletable_.emplace(range, Deletable{info.deletable, info.posted}).first;
    }
    // Nothing is deleted: a month asked for again has nothing left to delete.
    Deletable& left = known->second;
    // With 40 deletable and 2 posted bookings the first call answers 40 and 2. A repeat answers 0
    // and 2 with a total of 0, and the record keeps the 40 once.
    call.deleted = std::exchange(left.remaining, 0);
    call.posted = left.refused;
    call.next_voucher =
        month + 1 < static_cast<qlonglong>(months.size()) ? QString::number(month + 1) : QString();
    contract::answer(a, call);
    return code::ok;
}

qint16 PreviewServer::del_rohbuc(AutomationArguments& a) {
    const QString key = contract::arguments_of<contract::DelRohbuc>(a).key.trimmed();
    ++record.deleted_bookings;
    // take also removes the amount, so it enters the total once; a key that was not read before
    // adds 0.
    record.deleted_total += read_amounts_.take(key);
    return code::ok;
}

// Loads a Mandant's entries once and works on that copy from then on. The reference stays valid
// while other Mandants are added, because a std::map does not move its elements.
QSet<QString>& PreviewServer::entries_of_active_mandant() {
    auto known = entries_.find(mandant_);
    if (known != entries_.end()) {
        return known->second;
    }
    QSet<QString> entries;
    // For a made-up Mandant the server would list the entries of whichever Mandant it still has
    // active, so the set starts empty.
    if (!is_simulated(mandant_)) {
        contract::CreateKkonDs dataset;
        if (contract::call(*lookup_, dataset) == code::ok) {
            for (qint32 row = 1; row <= dataset.dataset.rows; ++row) {
                contract::GetKkonInfo read;
                read.row = row;
                if (contract::call(*lookup_, read) == code::ok) {
                    entries.insert(entry_name(read.entry.entry_type.trimmed().toLower(),
                                              read.entry.number.trimmed()));
                }
            }
            contract::call(*lookup_, contract::ReleaseKkonDs{});
        }
    }
    return entries_.emplace(mandant_, std::move(entries)).first->second;
}

// Refuses an unknown type, then a missing number, then an entry that is already there, and only
// after that creates. Type and number are brought to the same form as when the entries are loaded,
// so that KAR and kar count as one type.
qint16 PreviewServer::set_kkon_info(AutomationArguments& a) {
    auto call = contract::arguments_of<contract::SetKkonInfo>(a);
    PreviewEntry entry{call.entry.entry_type.trimmed().toLower(), call.entry.number.trimmed(),
                       call.entry.description.trimmed()};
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
    // set_rohbuc_info looks up accounts, cost centres and cost objects in this set. Without this
    // line bookings on the new entry would be refused, and creating it a second time would
    // succeed.
    entries.insert(name);
    call.key = new_key();
    contract::answer(a, call);
    record.created_entries.push_back(std::move(entry));
    return code::ok;
}

std::optional<std::pair<QDate, QDate>> PreviewServer::active_year_bounds() {
    if (const auto known = year_bounds_.find(year_); known != year_bounds_.end()) {
        return known->second;
    }
    contract::GetByrInfo year;
    year.key = year_;
    // The year is not asked for when the dataset does not open. A failure is not remembered, so
    // the next booking tries again.
    if (contract::call(*lookup_, contract::CreateByrDs{}) != code::ok ||
        contract::call(*lookup_, year) != code::ok) {
        return std::nullopt;
    }
    contract::call(*lookup_, contract::ReleaseByrDs{});
    const auto first = parse_date_time(year.begin.trimmed());
    const auto last = parse_date_time(year.end.trimmed());
    if (!first || !last) {
        return std::nullopt;
    }
    return year_bounds_[year_] = {first->date(), last->date()};
}

// Checks the date, the fiscal year, the amount, the account and then the cost centre or cost
// object; the first failure decides the code the run gets. The key and the callback come last, so
// that on_booking sees only bookings that passed these checks.
qint16 PreviewServer::set_rohbuc_info(AutomationArguments& a) {
    auto call = contract::arguments_of<contract::SetRohbucInfo>(a);
    const contract::RawBooking& asked = call.booking;
    PreviewBooking b;
    b.date = asked.booking_date.trimmed();
    b.value_date = asked.value_date.trimmed();
    b.text = asked.text.trimmed();
    b.account = asked.account.trimmed();
    b.cost_centre = asked.cost_centre.trimmed();
    b.cost_object = asked.cost_object.trimmed();
    b.side = asked.side.trimmed();
    b.kind = asked.kind.trimmed().toLower();
    b.origin = asked.origin;
    const auto date = parse_date_time(b.date);
    if (!date) {
        return fail(code::bad_argument,
                    QStringLiteral("set_rohbuc_info: The booking date is not a date"), b.date);
    }
    // The first and the last day belong to the year. Where the bounds cannot be found, the date
    // goes through without this check.
    if (const auto bounds = active_year_bounds();
        bounds && (date->date() < bounds->first || date->date() > bounds->second)) {
        return fail(
            code::date_outside_fiscal_year,
            QStringLiteral("set_rohbuc_info: The booking date lies outside the fiscal year"),
            b.date);
    }
    const auto amount = parse_number(asked.amount);
    if (!amount) {
        return fail(code::bad_argument,
                    QStringLiteral("set_rohbuc_info: The amount is not a number"),
                    asked.amount.trimmed());
    }
    b.amount = *amount;
    const QSet<QString>& entries = entries_of_active_mandant();
    // Gives nullopt when the entry exists and otherwise the code, after fail has kept the text for
    // get_last_error.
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
        // A cost object is optional: empty or 0 means none, and only another number is looked up.
        // A kst booking has no such exception, so its cost centre must exist.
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
    call.key = new_key();
    contract::answer(a, call);
    if (record.on_booking) {
        record.on_booking(b);
    }
    return code::ok;
}

qint16 PreviewServer::get_last_error(AutomationObject& real, AutomationArguments& a) {
    // Reading the preview's error does not clear it, so asking twice gives the same text. The
    // server is asked only when the preview has kept no refusal.
    if (!own_error_) {
        return real.invoke(contract::GetLastError::name(), a);
    }
    auto call = contract::arguments_of<contract::GetLastError>(a);
    call.message = own_error_->message;
    call.detail = own_error_->detail;
    call.code = QString::number(own_error_->code);
    contract::answer(a, call);
    return code::ok;
}

PreviewScope::PreviewScope() {
    for (const ServerSlot slot :
         {ServerSlot::session, ServerSlot::master_data, ServerSlot::bookings}) {
        check_velusvr(slot);
    }
    auto& objects = server_session().objects;
    // All three slots are needed. If one is empty, nothing is swapped, and the PreviewServer made
    // without a lookup object is there only so that record() has something to return.
    if (!objects[0] || !objects[1] || !objects[2]) {
        server_ = std::make_shared<PreviewServer>(nullptr);
        return;
    }
    // The lookup object is apart from the three the run works with, and it is made before the
    // first swap, so that a failure here finds the real objects still in place.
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
        // A slot that was not swapped has no real object here and is left as it is. For the others
        // the assignment also destroys the wrapper.
        if (real_[i]) {
            objects[i] = std::move(real_[i]);
        }
    }
}

PreviewRecord& PreviewScope::record() {
    return server_->record;
}

} // namespace velukons
