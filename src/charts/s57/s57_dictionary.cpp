#include "charts/s57/s57_dictionary.h"

#include <QStringList>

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

TDictionary LoadDictionary() {
    TDictionary dictionary;
    for (const QString& line : QString::fromUtf8(ReadWholeFile(":/enc/dictionary.tsv")).split('\n')) {
        const QStringList columns = line.split('\t');
        const int code = columns.value(1).toInt();
        const TEntry entry{columns.value(2), columns.value(3)};
        if (columns[0] == "C") dictionary.Classes.emplace(code, entry);
        if (columns[0] == "A") dictionary.Attributes.emplace(code, entry);
        if (columns[0] == "P") dictionary.Producers.emplace(code, entry);
        if (columns[0] == "V") dictionary.Values.emplace(std::pair(code, entry.Short.toInt()), entry.Words);
    }
    return dictionary;
}

const TDictionary& Dictionary() {
    static const TDictionary dictionary = LoadDictionary();
    return dictionary;
}

template <class TCode>
TEntry LookUp(const std::map<int, TEntry>& table, TCode code) {
    const int number = static_cast<int>(code);
    const auto found = table.find(number);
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
    QStringList items = attribute.Value.split(',');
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
    return names.value(intendedUsage - 1, QString::number(intendedUsage));
}
