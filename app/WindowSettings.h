// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "app/WindowOptions.h"

#include <QSettings>
#include <QString>

namespace pairsheet {

// What the window remembers from one start to the next, in an INI file: the folders of the last
// open and save, the last save type, each table's header check, the options. Loaded files are
// not remembered. Every value reads as its default when it is missing or unreadable.
class WindowSettings {
public:
    explicit WindowSettings(const QString& fileName);

    // "$XDG_CONFIG_HOME/morvalent/pairsheet.conf", ~/.config when it is not set.
    static QString defaultFileName();

    WindowOptions options() const;
    void setOptions(const WindowOptions& options);
    // tableNumber is 1 or 2.
    bool headerRow(int tableNumber) const;
    void setHeaderRow(int tableNumber, bool on);
    QString openFolder() const;
    void setOpenFolder(const QString& folder);
    QString saveFolder() const;
    void setSaveFolder(const QString& folder);
    QString saveFilter() const;
    void setSaveFilter(const QString& filter);

    // Forgets everything.
    void clear();

private:
    QSettings settings_;
};

} // namespace pairsheet
