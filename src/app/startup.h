#pragma once

#include <QApplication>

/// Shows the user an exception that escapes from an event handler, and carries on.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};

/// Everything that comes before the first window: edition, language, folders and look. `arguments` begins with the
/// path of the executable.
void PrepareProgram(const QStringList& arguments);

/// After a change of edition, gives the program's shortcuts the edition's name: on the desktop and among the
/// applications of the user and of the system, each entry `oldName`.desktop that starts the running executable becomes
/// `newName`.desktop, Name and all, unless an entry of the new name is there already. Folders that cannot be written
/// are passed over, and another program's entries are never touched.
void RenameProgramShortcuts(const QString& oldName, const QString& newName);
/// The same for the entry in one folder; nothing when `folder` is empty.
void RenameShortcutInFolder(const QString& folder, const QString& oldName, const QString& newName);
