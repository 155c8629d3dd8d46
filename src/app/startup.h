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
