#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <vector>

/// Declares a command of cvn-probe: `const TProbeCommand map("map", "FILE", 1, [](const QStringList& arguments) {});`.
/// An exception becomes one line on standard error and exit status 1.
struct TProbeCommand {
    TProbeCommand(const QString& name, const QString& usage, int requiredArguments,
                  std::function<void(const QStringList& arguments)> run);
};

/// Prints one JSON value on a line.
void PrintJson(const QJsonValue& value);
void PrintJson(const QString& text);

/// Calls `take` with the `count` numbers of each line of standard input.
void ForEachInputLine(int count, const std::function<void(const std::vector<double>&)>& take);

/// Whether `arguments` (the program's path, a command and its arguments) name a command of this program, with the
/// arguments that it needs.
bool HoldsCommand(const QStringList& arguments);

/// Unsynchronised standard streams, the offscreen platform, and Qt's messages silenced; before the application.
void PrepareStreams();

/// Runs the command that the application's arguments name, after `prepare` (called with them), or prints the usage.
int RunCommand(const std::function<void(const QStringList& arguments)>& prepare);
