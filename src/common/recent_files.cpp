/*
 * Keeps recent paths inside the menu captions themselves, with no separate path field. Mode 0
 * loads them from the settings, mode 1 puts a path on top, and save_recent_files writes the
 * visible ones back.
 */
#include "common/recent_files.h"

#include "common/settings_store.h"

namespace velukons {
namespace {

// The number must stay a single digit, since path() cuts exactly three characters: "&2 /a/b" gives
// "/a/b".
QString caption_of(int number, const QString& path) {
    return QLatin1Char('&') + QString::number(number) + QLatin1Char(' ') + path;
}

QString value_name(int number) {
    return QStringLiteral("rcnt") + QString::number(number);
}

} // namespace

RecentFiles::RecentFiles() {
    for (int i = 0; i < recent_file_count; ++i) {
        items[i].caption = QLatin1Char('&') + QString::number(i + 1);
    }
}

void recent_files(RecentFiles& list, int mode, const QString& path) {
    auto& items = list.items;
    for (RecentFileItem& item : items) {
        // "&3" has two characters and is hidden; a path makes the caption longer than three.
        item.visible = item.caption.size() > 3;
    }
    if (mode == 0) {
        for (int i = 0; i < recent_file_count; ++i) {
            QString value;
            const QString stored = reg_get_value(RegistryRoot::current_user, recent_files_key,
                                                 value_name(i + 1), value, QString());
            if (!stored.isEmpty()) {
                items[i].caption = caption_of(i + 1, stored);
                items[i].visible = true;
            }
        }
    } else if (mode == 1) {
        // Relies on the bare "&1" the constructor sets. A path already on top changes nothing.
        if (items[0].caption == u"&1") {
            items[0].caption = caption_of(1, path);
            items[0].visible = true;
        } else if (items[0].path() != path) {
            // Runs from the bottom so each path moves down before it is overwritten: a, b becomes
            // new, a, b, and a full list loses its eighth.
            for (int i = recent_file_count - 1; i >= 1; --i) {
                if (items[i - 1].visible) {
                    items[i].caption = caption_of(i + 1, items[i - 1].path());
                    items[i].visible = true;
                }
            }
            items[0].caption = caption_of(1, path);
        }
    }
}

void save_recent_files(const RecentFiles& list) {
    for (int i = recent_file_count - 1; i >= 0; --i) {
        if (list.items[i].visible) {
            remember_setting(RegistryRoot::current_user, recent_files_key, value_name(i + 1),
                             list.items[i].path());
        }
    }
}

} // namespace velukons
