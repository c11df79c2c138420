/*
 * Moves settings between the program and two stores, registry values and INI files. Registry
 * writes turn a QVariant into text or a 32-bit number, and reads bring either back as text. The
 * query and write functions let a run-time error through, while reg_get_value and reg_set_value
 * catch it and hand its number back as the result. The named settings and remember_setting build
 * on those two.
 */
#include "common/settings_store.h"

#include "common/labels.h"
#include "platform/front_end.h"
#include "platform/ini_profile.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"

#include <QFileInfo>

namespace velukons {
namespace {

// The variant's type decides the stored form, not its content: the text "12" stays text, while
// true becomes -1. A date with a time loses the time. An empty QVariant has no number and raises
// the type mismatch.
RegistryValue registry_value_of(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
        return day_number(value.toDate());
    case QMetaType::QDateTime:
        return day_number(value.toDateTime().date());
    case QMetaType::Bool:
        return value.toBool() ? qint32{-1} : qint32{0};
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        raise_error(error_number::type_mismatch);
    }
    return to_int32(number);
}

QString text_of(const RegistryValue& value) {
    if (const auto* number = std::get_if<qint32>(&value)) {
        return QString::number(*number);
    }
    return std::get<QString>(value);
}

} // namespace

bool reg_query_value(RegistryRoot root, const QString& key, const QString& name, QString& value) {
    const auto stored = registry_read(root, key, name);
    if (!stored) {
        return false;
    }
    // Assigned just when something was found; otherwise the caller's value keeps what it held
    // before.
    value = text_of(*stored);
    return true;
}

bool reg_write_value(RegistryRoot root, const QString& key, const QString& name,
                     const QVariant& value) {
    return registry_write(root, key, name, registry_value_of(value));
}

bool reg_create_key(RegistryRoot root, const QString& key, const QString&) {
    return registry_create_key(root, key);
}

QString reg_get_value(RegistryRoot root, const QString& key, const QString& name, QString& value,
                      const QVariant& default_value) {
    try {
        if (reg_query_value(root, key, name, value)) {
            const qsizetype nul = value.indexOf(QChar(u'\0'));
            return nul < 0 ? value : value.left(nul);
        }
        // An empty QString passed as default is still a valid QVariant, so it comes back as empty
        // text and not as "False".
        if (!default_value.isValid()) {
            return QStringLiteral("False");
        }
        if (default_value.typeId() == QMetaType::Double) {
            return number_to_text(default_value.toDouble());
        }
        return default_value.toString();
    } catch (...) {
        return QString::number(current_exception_as_run_time_error().number());
    }
}

qint16 reg_set_value(RegistryRoot root, const QString& key, const QString& name,
                     const QVariant& value) {
    try {
        // The key is created only after a first write has failed, and the write is then tried once
        // more.
        if (reg_write_value(root, key, name, value)) {
            return vb_true;
        }
        if (reg_create_key(root, key) && reg_write_value(root, key, name, value)) {
            return vb_true;
        }
        return vb_false;
    } catch (...) {
        // An error number is not zero either, so a caller must compare the result with vb_true
        // instead of testing it for non-zero.
        return static_cast<qint16>(current_exception_as_run_time_error().number());
    }
}

QString debug_setting() {
    QString value;
    return reg_get_value(RegistryRoot::current_user, basedata_key, QStringLiteral("debug"), value,
                         0);
}

int history_runs_setting() {
    QString value;
    bool ok = false;
    const int runs = reg_get_value(RegistryRoot::current_user, basedata_key,
                                   QStringLiteral("HistoryRuns"), value, QStringLiteral("20"))
                         .trimmed()
                         .toInt(&ok);
    // A text such as " 5 " gives 5; "0", "-3" and "abc" give 20.
    return ok && runs >= 1 ? runs : 20;
}

void remember_setting(RegistryRoot root, const QString& key, const QString& name,
                      const QVariant& value) {
    static bool told = false;
    // The write stands first in the condition, so it is tried on each call, also after the message
    // has been shown.
    if (reg_set_value(root, key, name, value) != vb_true && !told) {
        told = true;
        show_message(get_label(label::settings_not_saved) + u'\n' + registry_folder(),
                     Buttons::ok_only, Icon::exclamation);
    }
}

QString ini_get(const QString& section, const QString& key, const QString& file) {
    const QString value = profile_read(file, section, key, QString(), 400);
    return value.isEmpty() ? QStringLiteral("?") : value;
}

QString ini_set(const QString& section, const QString& key, const QString& value,
                const QString& file) {
    return profile_write(file, section, key, value) ? QStringLiteral("1") : QStringLiteral("?");
}

bool file_exists(const QString& path) {
    // QFileInfo follows links, so a link whose target is gone counts as missing.
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool dir_exists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace velukons
