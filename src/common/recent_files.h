#pragma once

#include <QString>
#include <array>

// The recent-file list of the main window's file menu, kept apart from the menu so that its
// rules can be used and checked without a window. Item i's caption is "&i" while empty and
// "&i <path>" while in use.
namespace velukons {

inline constexpr int recent_file_count = 8;

struct RecentFileItem {
    QString caption;
    bool visible = false;

    QString path() const { return caption.mid(3); }
};

struct RecentFiles {
    std::array<RecentFileItem, recent_file_count> items;

    RecentFiles();
};

// Mode 0 fills the list from the settings; mode 1 puts path at the top after a set file was
// opened or saved.
void recent_files(RecentFiles& list, int mode, const QString& path = QString());

// Stores the paths of the items in use; the values of unused items stay as they are.
void save_recent_files(const RecentFiles& list);

} // namespace velukons
