/*
 * Keeps registry-style keys and values in INI files through QSettings. Each call opens the store
 * anew, turns the key path into a group and the value name into an entry, and syncs after a
 * change, so no open store is held between calls. A key exists once its group holds an entry or a
 * subgroup, which is why creating a key writes its unnamed value and a write needs the key to be
 * there first.
 */
#include "platform/registry_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace velukons {
namespace {

// A registry key always has its unnamed value; writing it marks a key that holds nothing else.
const QString unnamed_value = QStringLiteral("@");
// Numbers carry a prefix in the file so that a read gives back the type that was written.
const QString number_prefix = QStringLiteral("dword:");

QString root_file(RegistryRoot root) {
    const QString name = root == RegistryRoot::current_user ? QStringLiteral("current_user.ini")
                                                            : QStringLiteral("local_machine.ini");
    return QDir(registry_folder()).filePath(name);
}

// QSettings separates groups with "/", so "\Software\\quiro\" becomes "Software/quiro". Spellings
// of a key that differ only in their separators reach the same group.
QString group_of(const QString& key) {
    QString group = key;
    group.replace(u'\\', u'/');
    // One pass turns "////" into "//", so it repeats until no pair is left.
    while (group.contains(QStringLiteral("//"))) {
        group.replace(QStringLiteral("//"), QStringLiteral("/"));
    }
    while (group.startsWith(u'/')) {
        group.remove(0, 1);
    }
    while (group.endsWith(u'/')) {
        group.chop(1);
    }
    return group;
}

// Value names may hold characters that QSettings treats as separators.
QString entry_of(const QString& name) {
    if (name.isEmpty()) {
        return unnamed_value;
    }
    // A name "a/b" becomes "a%2Fb" and stays one entry instead of opening a subgroup; a name "@"
    // becomes "%40" and cannot collide with the unnamed value.
    return QString::fromLatin1(QUrl::toPercentEncoding(name, " .#$()_-"));
}

std::unique_ptr<QSettings> open_store(RegistryRoot root) {
    return std::make_unique<QSettings>(root_file(root), QSettings::IniFormat);
}

bool exists_in(QSettings& store, const QString& group) {
    store.beginGroup(group);
    // A parent key exists as soon as a key below it does, even without values of its own.
    const bool exists = !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
    store.endGroup();
    return exists;
}

} // namespace

QString registry_folder() {
    const QString configured = qEnvironmentVariable("VELUKONS_REGISTRY_DIR");
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("velukons"));
}

bool registry_create_key(RegistryRoot root, const QString& key) {
    auto store = open_store(root);
    const QString group = group_of(key);
    // False is also the result when the file cannot be written, so it does not prove that the key
    // exists.
    if (exists_in(*store, group)) {
        return false;
    }
    QDir().mkpath(registry_folder());
    store->setValue(group + QLatin1Char('/') + unnamed_value, QString());
    // setValue changes only memory; the status tells about the file only after the sync.
    store->sync();
    return store->status() == QSettings::NoError;
}

std::optional<RegistryValue> registry_read(RegistryRoot root, const QString& key,
                                           const QString& name) {
    auto store = open_store(root);
    const QString path = group_of(key) + QLatin1Char('/') + entry_of(name);
    if (!store->contains(path)) {
        return std::nullopt;
    }
    const QString stored = store->value(path).toString();
    if (stored.startsWith(number_prefix)) {
        bool ok = false;
        const qint32 number = stored.mid(number_prefix.size()).toInt(&ok);
        // An entry such as "dword:abc" holds no 32-bit number and falls through to be returned as
        // text.
        if (ok) {
            return number;
        }
    }
    // Takes off just one backslash: the text "dword:7" is stored as "\dword:7" and comes back as
    // written.
    if (stored.startsWith(QLatin1Char('\\'))) {
        return stored.mid(1);
    }
    return stored;
}

bool registry_write(RegistryRoot root, const QString& key, const QString& name,
                    const RegistryValue& value) {
    auto store = open_store(root);
    const QString group = group_of(key);
    if (!exists_in(*store, group)) {
        return false;
    }
    QString stored;
    if (const auto* number = std::get_if<qint32>(&value)) {
        stored = number_prefix + QString::number(*number);
    } else {
        const QString& text = std::get<QString>(value);
        // A text that looks like a number entry keeps an escape so it reads back as text.
        stored = text.startsWith(number_prefix) || text.startsWith(QLatin1Char('\\'))
                     ? QLatin1Char('\\') + text
                     : text;
    }
    store->setValue(group + QLatin1Char('/') + entry_of(name), stored);
    store->sync();
    return store->status() == QSettings::NoError;
}

} // namespace velukons
