/*
 * Turns the numeric codes of classes, attributes, producers and enumerated values into words, from
 * a tab-separated table in the program's Qt resources. The first lookup parses the table into
 * maps, which later calls share and never change. A single code goes through one helper that falls
 * back to the number itself. A value takes two steps: the attribute's type letter tells whether it
 * holds codes, and then each code is looked up under that attribute.
 */
#include "charts/s57/s57_dictionary.h"

#include <QStringList>

#include <array>
#include <map>

#include "platform/files.h"

namespace {

struct TEntry {
    /// A class's acronym, an attribute's type letter or a producer's country.
    QString Short;
    QString Words;
};

struct TDictionary {
    std::map<int, TEntry> Classes;
    std::map<int, TEntry> Attributes;
    std::map<int, TEntry> Producers;
    std::map<std::pair<int, int>, QString> Values;
};

/// The columns of a line, split at tabs; missing ones are empty.
std::array<QByteArrayView, 4> ColumnsOf(QByteArrayView line) {
    std::array<QByteArrayView, 4> columns;
    for (QByteArrayView& column : columns) {
        const qsizetype tab = line.indexOf('\t');
        column = tab < 0 ? line : line.first(tab);
        line = tab < 0 ? QByteArrayView() : line.sliced(tab + 1);
    }
    return columns;
}

/// Read when a cell first opens: the file's 1,700 lines are split in place, and only the texts that are kept become
/// strings.
TDictionary LoadDictionary() {
    TDictionary dictionary;
    const QByteArray bytes = ReadWholeFile(":/enc/dictionary.tsv");
    // `rest` and the columns are views into `bytes`, so they must not outlive it; `fromUtf8`
    // copies what the maps keep.
    for (QByteArrayView rest(bytes); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        const auto [kind, number, first, second] = ColumnsOf(line);
        const int code = number.toInt();
        if (kind == "V") {
            // Here the third column is the value's number, not a text. Of lines with the same key,
            // `emplace` keeps the first.
            dictionary.Values.emplace(std::pair(code, first.toInt()), QString::fromUtf8(second));
            continue;
        }
        std::map<int, TEntry>* table = kind == "C"   ? &dictionary.Classes
                                       : kind == "A" ? &dictionary.Attributes
                                       : kind == "P" ? &dictionary.Producers
                                                     : nullptr;
        if (table) table->emplace(code, TEntry{QString::fromUtf8(first), QString::fromUtf8(second)});
    }
    return dictionary;
}

const TDictionary& Dictionary() {
    // Built once even when threads race to the first call; if loading throws, the next call tries
    // again.
    static const TDictionary dictionary = LoadDictionary();
    return dictionary;
}

template <class TCode>
TEntry LookUp(const std::map<int, TEntry>& table, TCode code) {
    const int number = static_cast<int>(code);
    const auto found = table.find(number);
    // An attribute that the table lacks gets its number as its type too, which is neither E nor L,
    // so `S57ValueText` leaves its value as stored.
    return found != table.end() ? found->second : TEntry{QString::number(number), QString::number(number)};
}

}  // namespace

QString S57ClassAcronym(S57Class code) {
    return LookUp(Dictionary().Classes, code).Short;
}

QString S57ClassName(S57Class code) {
    return LookUp(Dictionary().Classes, code).Words;
}

QString S57AttributeName(S57Attr code) {
    return LookUp(Dictionary().Attributes, code).Words;
}

QString S57ValueText(const TS57Attribute& attribute) {
    if (attribute.Value.isEmpty()) return "unknown";
    const QString type = LookUp(Dictionary().Attributes, attribute.Code).Short;
    if (type != "E" && type != "L") return attribute.Value;
    QStringList items = attribute.Value.ToString().split(',');
    for (QString& item : items) {
        const auto found = Dictionary().Values.find({static_cast<int>(attribute.Code), item.toInt()});
        if (found != Dictionary().Values.end()) item = found->second;
    }
    return items.join(", ");
}

QString S57AgencyName(int code) {
    return LookUp(Dictionary().Producers, code).Words;
}

QString S57UsageName(int intendedUsage) {
    static const QStringList names{"Overview", "General", "Coastal", "Approach", "Harbour", "Berthing"};
    // Usages count from 1: 3 takes index 2, "Coastal", while 0 and 7 fall outside the list and
    // come back as digits.
    return names.value(intendedUsage - 1, QString::number(intendedUsage));
}
