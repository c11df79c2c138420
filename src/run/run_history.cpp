/*
 * Keeps one JSON record per run in a folder beside the log and reads the records back, either all
 * of them or back to the newest that passes a caller's test. Writing streams a record source by
 * source, then deletes the oldest own records beyond the number to keep. Reading descends from
 * record to source to total through nested callbacks on one reader, and each callback must consume
 * the value of its key. The file name supplies the record's id and thereby the order of the
 * history. Totals may stay in the file, behind a function that reopens it where they begin.
 */
#include "run/run_history.h"

#include "common/json_reader.h"
#include "common/json_writer.h"
#include "platform/atomic_file.h"
#include "platform/locale_format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sodium.h>

namespace velukons {
namespace {

// Shared by the writer, the folder listing and record_path, so that what is written is also found
// again.
const QString record_suffix = QStringLiteral(".json");

// Expects the array "sources" to be open in json and adds one object to it. The rules hash and the
// currency with its rates are left out when empty; source_of then leaves those members at their
// empty defaults.
void write_source(JsonWriter& json, const HistorySource& source) {
    json.element()
        .field("mandant", source.mandant_text)
        .field("mandant_key", source.mandant_key)
        .field("fiscal_year_key", source.fiscal_year_key)
        .field("bab_key", source.bab_key)
        .field("value_file_sha256", source.value_file_sha256)
        .field("account_file_sha256", source.account_file_sha256)
        .field("bookings", source.bookings)
        .field("booked_total", source.booked_total);
    if (!source.rules_sha256.isEmpty()) {
        json.field("rules_sha256", source.rules_sha256);
    }
    if (!source.currency.isEmpty()) {
        json.field("currency", source.currency).name_object("rates");
        // JSON names are strings, so period 3 is written as "3" and read_rates turns it back into
        // an int.
        for (const auto& [period, rate] : source.rates) {
            json.field(QByteArray::number(period).constData(), rate);
        }
        json.end_object();
    }
    json.begin_array("totals");
    for (const HistoryTotal& total : source.totals) {
        json.element()
            .field("account", total.account)
            .field("kind", total.kind)
            .field("entry", total.entry)
            .field("period", static_cast<qint64>(total.period))
            .field("date", total.date)
            .field("amount", total.amount)
            .end_object();
    }
    json.end_array().end_object();
}

// A short write counts as a failure, and so does the -1 of a write error: neither equals the size
// asked for.
bool write_all(QIODevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size();
}

// Source by source into the file: the text of a million totals is never held whole.
bool write_record(QIODevice& file, const RunRecord& record) {
    // One writer serves the whole record, because commas and closing brackets depend on what was
    // opened before, even after take() has handed over the text so far. The first piece holds the
    // header fields along with the first source; a record without sources goes out in one piece at
    // the end.
    JsonWriter json;
    json.begin_object()
        .field("format", static_cast<qint64>(run_record_format))
        .field("set", record.set_path)
        .field("started", record.started)
        .field("finished", record.finished)
        .field("outcome", record.outcome)
        .field("status", record.status)
        .field("mandant_key", record.mandant_key)
        .field("fiscal_year_key", record.fiscal_year_key)
        .field("mandant_name", record.mandant_name)
        .field("unproved_bookings", record.unproved_bookings)
        .field("unproved_total", record.unproved_total)
        .name_object("options");
    for (const auto& [name, value] : record.options) {
        json.field(name.toUtf8().constData(), value);
    }
    json.end_object().begin_array("sources");
    for (const HistorySource& source : record.sources) {
        write_source(json, source);
        if (!write_all(file, json.take())) {
            return false;
        }
    }
    json.end_array().end_object();
    return write_all(file, json.take());
}

// Makes a QString only where the reader has no plain view of the text to offer. This relies on
// plain_text() leaving the value unread when it returns nothing, since text() reads it next.
InternedText text_of(JsonReader& json) {
    const std::optional<QByteArrayView> plain = json.plain_text();
    return plain ? InternedText::from_utf8(*plain) : InternedText(json.text());
}

// Fields may come in any order, and one that is absent keeps its default. Unknown fields are
// skipped, so a record with additional ones still reads.
HistoryTotal total_of(JsonReader& json) {
    HistoryTotal total;
    json.object([&](QByteArrayView key) {
        if (key == "account") {
            total.account = text_of(json);
        } else if (key == "kind") {
            total.kind = text_of(json);
        } else if (key == "entry") {
            total.entry = text_of(json);
        } else if (key == "period") {
            total.period = static_cast<int>(json.integer());
        } else if (key == "date") {
            total.date = text_of(json);
        } else if (key == "amount") {
            total.amount = json.number();
        } else {
            json.skip();
        }
    });
    return total;
}

// Takes a rate when its name is a whole number and its value a number: "3": 1.25 gives rates[3] =
// 1.25, while "x": 1.25 and "3": "1.25" are passed over without failing the record.
void read_rates(JsonReader& json, std::map<int, double>& rates) {
    json.object([&](QByteArrayView key) {
        bool whole = false;
        const int period = QString::fromUtf8(key).toInt(&whole);
        if (whole && json.next_is_number()) {
            rates[period] = json.number();
        } else {
            json.skip();
        }
    });
}

// The totals of the array the reader stands before, in a file read from offset on.
// count: as many as the record held when it was read.
std::optional<std::vector<HistoryTotal>> totals_at(const QString& path, qint64 offset,
                                                   std::size_t count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        return std::nullopt;
    }
    std::vector<HistoryTotal> totals;
    totals.reserve(count);
    JsonReader json(file);
    const bool read = json.array([&] { totals.push_back(total_of(json)); });
    // The file is opened a second time here, possibly long after its record was read, and may have
    // changed since. A different number of totals therefore counts as a failure, just like a
    // broken array.
    if (!read || json.failed() || totals.size() != count) {
        return std::nullopt;
    }
    return totals;
}

// Whether a total kept its cost centre or cost object; nothing else of it is taken.
bool total_by_entry(JsonReader& json) {
    // Starting at false makes a total without any "kind" count the same as one whose kind is
    // empty.
    bool by_entry = false;
    json.object([&](QByteArrayView key) {
        if (key == "kind") {
            by_entry = !text_of(json).isEmpty();
        } else {
            json.skip();
        }
    });
    return by_entry;
}

// path: where the totals are left in the file (empty: read with the source).
HistorySource source_of(JsonReader& json, const QString& path) {
    HistorySource source;
    json.object([&](QByteArrayView key) {
        if (key == "mandant") {
            source.mandant_text = json.text();
        } else if (key == "mandant_key") {
            source.mandant_key = json.text();
        } else if (key == "fiscal_year_key") {
            source.fiscal_year_key = json.text();
        } else if (key == "bab_key") {
            source.bab_key = json.text();
        } else if (key == "value_file_sha256") {
            source.value_file_sha256 = json.text();
        } else if (key == "account_file_sha256") {
            source.account_file_sha256 = json.text();
        } else if (key == "rules_sha256") {
            source.rules_sha256 = json.text();
        } else if (key == "currency") {
            source.currency = json.text();
        } else if (key == "rates") {
            read_rates(json, source.rates);
        } else if (key == "bookings") {
            source.bookings = json.integer();
        } else if (key == "booked_total") {
            source.booked_total = json.number();
        } else if (key == "totals" && !path.isEmpty()) {
            // Must be taken before array() moves the reader on: totals_at starts a fresh reader at
            // this offset and expects the array there.
            const qint64 offset = json.offset();
            std::size_t count = 0;
            json.array([&] {
                // The call stands first on purpose. With the flag in front, && would skip the call
                // once the flag is false, and the remaining totals would not be consumed.
                source.totals_by_entry = total_by_entry(json) && source.totals_by_entry;
                ++count;
            });
            // Captures by value, so the function still works after this reader and its file are
            // gone. Each call reads the file anew.
            source.load_totals = [path, offset, count] { return totals_at(path, offset, count); };
        } else if (key == "totals") {
            json.array([&] { source.totals.push_back(total_of(json)); });
        } else {
            json.skip();
        }
    });
    return source;
}

// A record of this format or a later one that kept its fields; anything else is none.
std::optional<RunRecord> record_of(QIODevice& file, const QString& id, const QString& path) {
    JsonReader json(file);
    RunRecord record;
    // The id is taken from the file's name; the record's text holds no such field.
    record.id = id;
    // Stays 0 when the record names no format, which the check at the end rejects.
    qint64 format = 0;
    bool has_sources = false;
    json.object([&](QByteArrayView key) {
        if (key == "format") {
            format = json.integer();
        } else if (key == "set") {
            record.set_path = json.text();
        } else if (key == "started") {
            record.started = json.text();
        } else if (key == "finished") {
            record.finished = json.text();
        } else if (key == "outcome") {
            record.outcome = json.text();
        } else if (key == "status") {
            record.status = json.text();
        } else if (key == "mandant_key") {
            record.mandant_key = json.text();
        } else if (key == "fiscal_year_key") {
            record.fiscal_year_key = json.text();
        } else if (key == "mandant_name") {
            record.mandant_name = json.text();
        } else if (key == "unproved_bookings") {
            record.unproved_bookings = json.integer();
        } else if (key == "unproved_total") {
            record.unproved_total = json.number();
        } else if (key == "options") {
            json.object([&](QByteArrayView name) {
                // Creates the entry if need be; should a name occur twice, the later value
                // replaces the earlier.
                QString& option = record.options[QString::fromUtf8(name)];
                option = json.text();
            });
        } else if (key == "sources") {
            has_sources = json.array([&] { record.sources.push_back(source_of(json, path)); });
        } else {
            json.skip();
        }
    });
    // The reader must have come to the end of the text, so one object followed by something else
    // is no record. An empty "sources" array is accepted, a missing one is not.
    if (!json.at_end() || format < 1 || !has_sources) {
        return std::nullopt;
    }
    return record;
}

// The files that may be records, by name (the time the run ended): regular files only, never a
// link.
QStringList record_files(const QDir& folder) {
    QStringList files;
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*") + record_suffix}, QDir::Files, QDir::Name)) {
        // QDir::Files also lists links that lead to files, so they have to be sorted out here.
        if (!file.isSymLink()) {
            files << file.fileName();
        }
    }
    return files;
}

// completeBaseName() cuts off just the last suffix, so an id that contains a dot itself, as from a
// time with milliseconds, stays whole. The path passed on decides how source_of treats the totals:
// an empty one has them read at once.
std::optional<RunRecord> read_record(const QDir& folder, const QString& name,
                                     Totals totals = Totals::read) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return record_of(file, QFileInfo(name).completeBaseName(),
                     totals == Totals::left_in_file ? file.fileName() : QString());
}

} // namespace

// Appended to the full log name, extension included: "a/run.log" gives "a/run.log.verlauf".
QString history_folder(const QString& log_path) {
    return log_path + QStringLiteral(".verlauf");
}

// The reverse of read_record, which gets the id by cutting the suffix off the file name.
QString record_path(const QString& log_path, const QString& id) {
    return QDir(history_folder(log_path)).filePath(id + record_suffix);
}

QString proof_csv_path(const QString& log_path) {
    return log_path + QStringLiteral(".abstimmung.csv");
}

QString change_csv_path(const QString& log_path) {
    return log_path + QStringLiteral(".aenderungen.csv");
}

// A run whose proof differs has still booked everything, so it counts too. Any other outcome, an
// empty or unknown one included, does not.
bool booked_every_source(const RunRecord& record) {
    return record.outcome == u"succeeded" || record.outcome == u"proof_differs";
}

// Works in a fixed order: folder, free name, record, and only then the removal of old records, so
// a failed write costs no earlier record. On failure error holds the path concerned. record.id is
// set before the write and so changes even when that fails.
bool write_run_record(const QString& log_path, RunRecord& record, int keep, QString& error) {
    const QDir folder(history_folder(log_path));
    if (!make_private_folder(folder.path())) {
        error = folder.path();
        return false;
    }
    QString id = record.finished;
    // "2031-04-05T06:07:08" becomes "20310405-060708", which sorts by time and has no colon, a
    // character Windows forbids in file names. The dashes must go before the T turns into one, or
    // that one would be removed as well.
    id.remove(u'-').remove(u':').replace(u'T', u'-');
    QString name = id + record_suffix;
    // exists() follows links and is false for one whose target is gone, hence the second test.
    const auto taken = [&folder](const QString& candidate) {
        const QFileInfo file(folder.filePath(candidate));
        return file.exists() || file.isSymLink();
    };
    // A second run ending at the same time gets "_2". It sorts after the first, since '.' comes
    // before '_' in the file names.
    for (int again = 2; taken(name); ++again) {
        name = id + u'_' + QString::number(again) + record_suffix;
    }
    record.id = QFileInfo(name).completeBaseName();
    if (!replace_own_file(folder.filePath(name),
                          [&record](QIODevice& file) { return write_record(file, record); },
                          {QByteArray("{")})) {
        error = folder.filePath(name);
        return false;
    }
    // The oldest of the program's own records go once the newest is safe; the record just written
    // and whatever else lies in the folder stay. One that will not go is no reason to fail the
    // run.
    // Whose is a file is told by its beginning, as the writer tells it: read whole, every record
    // of the history would be parsed at every run.
    QStringList own;
    for (const QString& file : record_files(folder)) {
        if (file != name && is_own_file(folder.filePath(file), {QByteArray("{")})) {
            own << file;
        }
    }
    // own is sorted oldest first and lacks the new record, so keep - 1 of it may stay. With keep =
    // 3 and five older records, i runs from 0 to 2 and two remain beside the new one. A keep below
    // 1 is treated as 1.
    for (qsizetype i = 0; i + std::max(keep, 1) - 1 < own.size(); ++i) {
        QFile::remove(folder.filePath(own[i]));
    }
    return true;
}

// Loads the totals of all records into memory; newest_run_record is the cheaper way to a single
// one.
std::vector<RunRecord> read_run_records(const QString& log_path, QStringList* skipped) {
    const QDir folder(history_folder(log_path));
    std::vector<RunRecord> records;
    for (const QString& name : record_files(folder)) {
        if (std::optional<RunRecord> record = read_record(folder, name)) {
            records.push_back(std::move(*record));
        } else if (skipped) {
            skipped->append(folder.filePath(name));
        }
    }
    return records;
}

// Goes through the names backwards and stops at the first match, so skipped names just the
// unreadable files met on the way. With Totals::left_in_file, matches sees sources whose totals
// are empty and must use load_totals if it needs them.
std::optional<RunRecord> newest_run_record(const QString& log_path, const QString& before_id,
                                           const std::function<bool(const RunRecord&)>& matches,
                                           QStringList* skipped, Totals totals) {
    const QDir folder(history_folder(log_path));
    const QStringList names = record_files(folder);
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        // Ids compare as text in the order of time. The run before_id itself is passed over too,
        // and no file is opened for this test.
        if (!before_id.isEmpty() && QFileInfo(*name).completeBaseName() >= before_id) {
            continue;
        }
        std::optional<RunRecord> record = read_record(folder, *name, totals);
        if (!record) {
            if (skipped) {
                skipped->append(folder.filePath(*name));
            }
            continue;
        }
        if (matches(*record)) {
            return record;
        }
    }
    return std::nullopt;
}

// Text that is no valid ISO time is returned as it was recorded, so the user still sees something.
QString shown_time(const QString& recorded) {
    const QDateTime time = QDateTime::fromString(recorded, Qt::ISODateWithMs);
    return time.isValid()
               ? format_date_time(time.toLocalTime(), QStringLiteral("dd.mm.yyyy hh:mm:ss"))
               : recorded;
}

// Reads in pieces of 65536 bytes, so memory use does not grow with the file. An empty file gives a
// digest of 64 hex digits like any other; an empty result means that opening or reading failed.
QString file_sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // libsodium's hash runs at nearly twice the speed of Qt's, and every source of a run hashes
    // its working files.
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        // An error midway discards what was hashed so far: a digest of part of the file would pass
        // for that of the whole.
        if (read < 0) {
            return QString();
        }
        if (read == 0) {
            break;
        }
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                                  static_cast<unsigned long long>(read));
    }
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return QString::fromLatin1(digest.toHex());
}

} // namespace velukons
