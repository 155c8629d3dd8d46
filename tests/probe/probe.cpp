#include "probe/probe.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <map>

#include "platform/errors.h"
#include "platform/numbers.h"

namespace {

struct TEntry {
    QString Usage;
    int RequiredArguments;
    std::function<void(const QStringList&)> Run;
};

std::map<QString, TEntry>& Entries() {
    static std::map<QString, TEntry> entries;
    return entries;
}

}  // namespace

TProbeCommand::TProbeCommand(const QString& name, const QString& usage, int requiredArguments,
                             std::function<void(const QStringList&)> run) {
    Entries()[name] = {usage, requiredArguments, std::move(run)};
}

namespace {

/// Whether a text goes into JSON as it stands, between quotes.
bool IsPlainText(const QString& text) {
    return std::ranges::all_of(
        text, [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != '"' && c != '\\'; });
}

/// The words of a line of plain ASCII, split at white space; nothing for a line with other characters.
std::optional<std::vector<std::string_view>> AsciiWords(std::string_view line) {
    std::vector<std::string_view> words;
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (std::size_t at = 0; at < line.size();) {
        if (static_cast<unsigned char>(line[at]) >= 0x80) return std::nullopt;
        if (isSpace(line[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < line.size() && !isSpace(line[at]) && static_cast<unsigned char>(line[at]) < 0x80) ++at;
        words.push_back(line.substr(start, at - start));
    }
    return words;
}

/// Any line, with the words that are numbers; the message names the line's words.
void ReadNumbers(const std::string& line, int count, std::vector<double>& numbers) {
    const QStringList words = QString::fromStdString(line).simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    for (const QString& word : words) {
        if (const auto number = ParseDouble(word)) numbers.push_back(*number);
    }
    if (words.size() != count || std::ssize(numbers) != count) {
        throw ECorvane(QString("Expected %1 numbers: %2").arg(count).arg(words.join(' ')));
    }
}

}  // namespace

void PrintJson(const QString& text) {
    if (!IsPlainText(text)) return PrintJson(QJsonValue(text));
    std::string line(text.size() + 2, '"');
    std::ranges::transform(text, line.begin() + 1, [](QChar c) { return static_cast<char>(c.unicode()); });
    std::cout << line << '\n';
}

void PrintJson(const QJsonValue& value) {
    // Strings and numbers as the document writer gives them, without building a document for each line.
    if (value.isString() && IsPlainText(value.toString())) {
        std::cout << '"' << qPrintable(value.toString()) << "\"\n";
        return;
    }
    // Below 2^53 and without an exponent, the shortest form that reads back is the writer's, which spells out whole
    // numbers in all their digits; zero may carry a sign, and larger numbers have their digits rounded.
    if (const double number = value.toDouble(); value.isDouble() && number != 0 && std::abs(number) < 0x1p53) {
        std::array<char, 32> text;
        const auto end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
        if (std::find(text.data(), end, 'e') == end) {
            std::cout.write(text.data(), end - text.data()) << '\n';
            return;
        }
    }
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    std::cout << wrapped.sliced(1, wrapped.size() - 2).constData() << '\n';
}

void ForEachInputLine(int count, const std::function<void(const std::vector<double>&)>& take) {
    std::vector<double> numbers;
    for (std::string line; std::getline(std::cin, line);) {
        numbers.clear();
        const auto words = AsciiWords(line);
        if (words && words->empty()) continue;
        if (words && std::ssize(*words) == count) {
            for (const std::string_view word : *words) {
                if (const auto number = ParseDouble(word)) numbers.push_back(*number);
            }
        }
        if (std::ssize(numbers) != count) {
            numbers.clear();
            ReadNumbers(line, count, numbers);
            if (numbers.empty()) continue;
        }
        take(numbers);
    }
}

bool HoldsCommand(const QStringList& arguments) {
    const auto entry = Entries().find(arguments.value(1));
    return entry != Entries().end() && arguments.size() - 2 >= entry->second.RequiredArguments;
}

void PrepareStreams() {
    // Lines in and out through the streams alone, with buffers of their own.
    std::ios::sync_with_stdio(false);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the one line of a refusal and nothing else.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

int RunCommand(const std::function<void(const QStringList& arguments)>& prepare) {
    const QStringList arguments = QCoreApplication::arguments();
    if (!HoldsCommand(arguments)) {
        std::cerr << "Shows what the program's own readers make of a file.\n";
        for (const auto& [name, entry] : Entries())
            std::cerr << "  cvn-probe " << qPrintable(name + ' ' + entry.Usage) << '\n';
        return 2;
    }
    try {
        prepare(arguments);
        Entries()[arguments[1]].Run(arguments.sliced(2));
        // A command joins whatever it starts, and saves what it writes. Taking the application down would load the
        // whole font configuration only to let it go, which costs more than many a command, so the process just ends.
        std::cout.flush();
        std::_Exit(std::cout ? 0 : 1);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << qPrintable(MessageOf(error).simplified()) << '\n';
        return 1;
    }
}
