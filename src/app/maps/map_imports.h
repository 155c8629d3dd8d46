#pragma once

#include <QStringList>

#include <functional>

/// Imports each file in turn with `import`, so that a file that fails does not keep the others out, and stops where
/// the user backs out. Gives a line for each failure, which names the file unless its message does.
QStringList ImportEachFile(const QStringList& files, const std::function<void(const QString& file)>& import);
