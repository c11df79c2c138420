#include "run/run_history.h"

#include "platform/atomic_file.h"
#include "platform/locale_format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sodium.h>

namespace velukons {
namespace {

const QString record_suffix = QStringLiteral(".json");

// The record as JSON text, written field by field: a run of a hundred thousand bookings keeps as
// many totals, and building them as JSON objects first cost a sixth of the run.
class JsonWriter {
public:
    JsonWriter& begin_object() { return open('{'); }
    JsonWriter& end_object() { return close('}'); }
    JsonWriter& begin_array(const char* key) { return name(key).open('[', false); }
    JsonWriter& name_object(const char* key) { return name(key).open('{', false); }
    JsonWriter& end_array() { return close(']'); }
    JsonWriter& field(const char* key, const QString& value) {
        name(key);
        text(value);
        return *this;
    }
    JsonWriter& field(const char* key, qint64 value) {
        name(key);
        out_ += QByteArray::number(value);
        first_ = false;
        return *this;
    }
    JsonWriter& field(const char* key, double value) {
        name(key);
        // The shortest form that reads back as the same double, as the reader takes it.
        out_ += std::isfinite(value)
                    ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest)
                    : QByteArray("null");
        first_ = false;
        return *this;
    }
    // An object as the next element of an array.
    JsonWriter& element() {
        separate();
        return open('{', false);
    }
    QByteArray take() { return std::move(out_); }

private:
    JsonWriter& open(char bracket, bool separated = true) {
        if (separated) {
            separate();
        }
        out_ += bracket;
        first_ = true;
        return *this;
    }
    JsonWriter& close(char bracket) {
        out_ += bracket;
        first_ = false;
        return *this;
    }
    void separate() {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
    }
    JsonWriter& name(const char* key) {
        separate();
        out_ += '"';
        out_ += key;
        out_ += "\":";
        first_ = true; // the value follows without a comma
        return *this;
    }
    void text(const QString& value) {
        out_ += '"';
        const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) {
            return c == u'"' || c == u'\\' || c.unicode() < 0x20;
        });
        if (plain) {
            out_ += value.toUtf8();
        } else {
            QString escaped;
            for (const QChar c : value) {
                if (c == u'"' || c == u'\\') {
                    escaped += u'\\';
                    escaped += c;
                } else if (c.unicode() < 0x20) {
                    escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
                } else {
                    escaped += c;
                }
            }
            out_ += escaped.toUtf8();
        }
        out_ += '"';
        first_ = false;
    }

    QByteArray out_;
    bool first_ = true;
};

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

QByteArray record_json(const RunRecord& record) {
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
    }
    json.end_array().end_object();
    return json.take();
}

// A record of this format or a later one that kept its fields; anything else is none.
std::optional<RunRecord> record_of(const QJsonObject& json, const QString& id) {
    if (json.value("format").toInt() < 1 || !json.value("sources").isArray()) {
        return std::nullopt;
    }
    RunRecord record;
    record.id = id;
    record.set_path = json.value("set").toString();
    record.started = json.value("started").toString();
    record.finished = json.value("finished").toString();
    record.outcome = json.value("outcome").toString();
    record.status = json.value("status").toString();
    record.mandant_key = json.value("mandant_key").toString();
    record.fiscal_year_key = json.value("fiscal_year_key").toString();
    record.mandant_name = json.value("mandant_name").toString();
    record.unproved_bookings = json.value("unproved_bookings").toInteger();
    record.unproved_total = json.value("unproved_total").toDouble();
    const QJsonObject options = json.value("options").toObject();
    for (auto option = options.begin(); option != options.end(); ++option) {
        record.options[option.key()] = option.value().toString();
    }
    for (const QJsonValue& value : json.value("sources").toArray()) {
        const QJsonObject s = value.toObject();
        HistorySource source;
        source.mandant_text = s.value("mandant").toString();
        source.mandant_key = s.value("mandant_key").toString();
        source.fiscal_year_key = s.value("fiscal_year_key").toString();
        source.bab_key = s.value("bab_key").toString();
        source.value_file_sha256 = s.value("value_file_sha256").toString();
        source.account_file_sha256 = s.value("account_file_sha256").toString();
        source.rules_sha256 = s.value("rules_sha256").toString();
        source.currency = s.value("currency").toString();
        const QJsonObject rates = s.value("rates").toObject();
        for (auto rate = rates.begin(); rate != rates.end(); ++rate) {
            bool whole = false;
            const int period = rate.key().toInt(&whole);
            if (whole && rate.value().isDouble()) {
                source.rates[period] = rate.value().toDouble();
            }
        }
        source.bookings = s.value("bookings").toInteger();
        source.booked_total = s.value("booked_total").toDouble();
        for (const QJsonValue& t : s.value("totals").toArray()) {
            const QJsonObject total = t.toObject();
            source.totals.push_back(
                {total.value("account").toString(), total.value("kind").toString(),
                 total.value("entry").toString(), total.value("period").toInt(),
                 total.value("date").toString(), total.value("amount").toDouble()});
        }
        record.sources.push_back(std::move(source));
    }
    return record;
}

// The files that may be records, by name (the time the run ended): regular files only, never a
// link.
QStringList record_files(const QDir& folder) {
    QStringList files;
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*") + record_suffix}, QDir::Files, QDir::Name)) {
        if (!file.isSymLink()) {
            files << file.fileName();
        }
    }
    return files;
}

std::optional<RunRecord> read_record(const QDir& folder, const QString& name) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return record_of(document.object(), QFileInfo(name).completeBaseName());
}

} // namespace

QString history_folder(const QString& log_path) {
    return log_path + QStringLiteral(".verlauf");
}

QString proof_csv_path(const QString& log_path) {
    return log_path + QStringLiteral(".abstimmung.csv");
}

QString change_csv_path(const QString& log_path) {
    return log_path + QStringLiteral(".aenderungen.csv");
}

bool booked_every_source(const RunRecord& record) {
    return record.outcome == u"succeeded" || record.outcome == u"proof_differs";
}

bool write_run_record(const QString& log_path, RunRecord& record, int keep, QString& error) {
    const QDir folder(history_folder(log_path));
    if (!make_private_folder(folder.path())) {
        error = folder.path();
        return false;
    }
    QString id = record.finished;
    id.remove(u'-').remove(u':').replace(u'T', u'-');
    QString name = id + record_suffix;
    const auto taken = [&folder](const QString& candidate) {
        const QFileInfo file(folder.filePath(candidate));
        return file.exists() || file.isSymLink();
    };
    for (int again = 2; taken(name); ++again) {
        name = id + u'_' + QString::number(again) + record_suffix;
    }
    record.id = QFileInfo(name).completeBaseName();
    if (!replace_own_file(folder.filePath(name), record_json(record), {QByteArray("{")})) {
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
    for (qsizetype i = 0; i + std::max(keep, 1) - 1 < own.size(); ++i) {
        QFile::remove(folder.filePath(own[i]));
    }
    return true;
}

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

std::optional<RunRecord> newest_run_record(const QString& log_path, const QString& before_id,
                                           const std::function<bool(const RunRecord&)>& matches,
                                           QStringList* skipped) {
    const QDir folder(history_folder(log_path));
    const QStringList names = record_files(folder);
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        if (!before_id.isEmpty() && QFileInfo(*name).completeBaseName() >= before_id) {
            continue;
        }
        std::optional<RunRecord> record = read_record(folder, *name);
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

QString shown_time(const QString& recorded) {
    const QDateTime time = QDateTime::fromString(recorded, Qt::ISODateWithMs);
    return time.isValid()
               ? format_date_time(time.toLocalTime(), QStringLiteral("dd.mm.yyyy hh:mm:ss"))
               : recorded;
}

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
