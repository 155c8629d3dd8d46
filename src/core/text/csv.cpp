#include "core/text/csv.h"

#include "platform/errors.h"
#include "platform/stored_text.h"

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Comma = u',';

qsizetype CountTrailing(QStringView text, QChar character) {
    return std::find_if(text.rbegin(), text.rend(), [=](QChar other) { return other != character; }) - text.rbegin();
}

/// Follows one record over its lines, so that each is looked at once.
class TRecordScanner {
public:
    /// Takes the next line and gives whether the record goes on after it.
    bool Continues(QStringView line) {
        qsizetype quotesInRow = 0;
        for (qsizetype index = 0; index < line.size(); ++index) {
            if (line[index] != Quote) {
                quotesInRow = 0;
            } else if (quoted_) {
                const bool endsField = index + 1 == line.size() || line[index + 1] == Comma;
                quoted_ = !(++quotesInRow % 2 == 1 && endsField);
            } else {
                quoted_ = index == 0 ? firstLine_ : line[index - 1] == Comma;
            }
        }
        firstLine_ = false;
        return quoted_ || CountTrailing(line, u'\\') % 2 == 1;
    }

private:
    bool quoted_ = false;
    bool firstLine_ = true;
};

void PadToLongest(std::vector<QStringList>& records) {
    // One very long record among very many would otherwise take all memory.
    constexpr qsizetype MaxPadding = 16'000'000;
    qsizetype longest = 0;
    qsizetype fields = 0;
    for (const QStringList& record : records) {
        longest = std::max(longest, record.size());
        fields += record.size();
    }
    if (longest * std::ssize(records) - fields > MaxPadding) throw EBadData("Too many fields");
    for (QStringList& record : records) record.resize(longest);
}

}  // namespace

QStringList SplitCsvLine(QStringView line) {
    QStringList fields;
    if (line.isEmpty()) return fields;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype index = 0; index < line.size(); ++index) {
        if (line[index] == Quote) quoted = !quoted;
        if (line[index] != Comma || quoted) continue;
        fields << UnquoteCsvField(line.sliced(start, index - start));
        start = index + 1;
    }
    return fields << UnquoteCsvField(line.sliced(start));
}

QString UnquoteCsvField(QStringView field) {
    // A field of nothing but quotes has no other character that would end the opening quote's effect.
    if (field.size() >= 2 && field.size() % 2 == 0 && CountTrailing(field, Quote) == field.size()) {
        return QString(field.size() / 2 - 1, Quote);
    }
    QString text;
    text.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        if (field[index] == Quote) ++index;
        if (index < field.size()) text += field[index];
    }
    return text;
}

QString TrimTrailingCommas(QStringView line) {
    return line.chopped(CountTrailing(line, Comma)).toString();
}

bool CsvLineIsOpen(QStringView line) {
    return TRecordScanner().Continues(line);
}

std::vector<QStringList> LoadCsvLines(QStringView text) {
    const QStringList lines = SplitLines(text);
    std::vector<QStringList> records;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString record = lines[index];
        // Most records end on their line; one that goes on is followed over its further lines, each looked at once.
        if (index + 1 < lines.size() && CsvLineIsOpen(record)) {
            TRecordScanner scanner;
            scanner.Continues(record);
            do {
                record += "\r\n" + lines[++index];
            } while (index + 1 < lines.size() && scanner.Continues(lines[index]));
        }
        records.push_back(SplitCsvLine(TrimTrailingCommas(record)));
    }
    while (!records.empty() && records.back().isEmpty()) records.pop_back();
    PadToLongest(records);
    return records;
}
