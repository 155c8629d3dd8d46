/*
 * Runs one named command with the program set up behind it. Static TProbeCommand objects fill the
 * table before main starts; main looks the command up, prepares the program and runs it. The exit
 * status is 0 on success, 1 after an exception and 2 after the usage text.
 */
#include "probe/probe.h"

#include <QApplication>
#include <QJsonDocument>

#include <iostream>
#include <map>

#include "app/startup.h"
#include "platform/errors.h"
#include "platform/numbers.h"

namespace {

struct TEntry {
    QString Usage;
    int RequiredArguments;
    std::function<void(const QStringList&)> Run;
};

std::map<QString, TEntry>& Entries() {
    // Built on first use, so commands in other source files can register in whatever order their
    // statics are initialised.
    static std::map<QString, TEntry> entries;
    return entries;
}

int PrintUsage() {
    std::cerr << "Shows what the program's own readers make of a file.\n";
    for (const auto& [name, entry] : Entries())
        std::cerr << "  cvn-probe " << qPrintable(name + ' ' + entry.Usage) << '\n';
    return 2;
}

}  // namespace

TProbeCommand::TProbeCommand(const QString& name, const QString& usage, int requiredArguments,
                             std::function<void(const QStringList&)> run) {
    // A second command of the same name replaces the first.
    Entries()[name] = {usage, requiredArguments, std::move(run)};
}

void PrintJson(const QJsonValue& value) {
    // A JSON document holds an array or an object, so the value travels in an array whose brackets
    // are cut off: [5] prints as 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    std::cout << wrapped.sliced(1, wrapped.size() - 2).constData() << '\n';
}

void ForEachInputLine(int count, const std::function<void(const std::vector<double>&)>& take) {
    for (std::string line; std::getline(std::cin, line);) {
        const QStringList words = QString::fromStdString(line).simplified().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        std::vector<double> numbers;
        for (const QString& word : words) {
            if (const auto number = ParseDouble(word)) numbers.push_back(*number);
        }
        // Words that are not numbers were dropped above, so both counts matter: with a count of 2,
        // "1 x 2" yields two numbers but three words, and throws.
        if (words.size() != count || numbers.size() != count) {
            throw ECorvane(QString("Expected %1 numbers: %2").arg(count).arg(words.join(' ')));
        }
        take(numbers);
    }
}

int main(int argc, char** argv) {
    // Must precede the application, which chooses its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the one line of a refusal and nothing else.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const auto entry = Entries().find(arguments.value(1));
    // The program's path and the command take two places: "height FILE 50" leaves 2 of the 3
    // needed and prints the usage.
    if (entry == Entries().end() || arguments.size() - 2 < entry->second.RequiredArguments) return PrintUsage();
    try {
        PrepareProgram({arguments.front()});
        entry->second.Run(arguments.sliced(2));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << qPrintable(MessageOf(error).simplified()) << '\n';
        return 1;
    }
}
