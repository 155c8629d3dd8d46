#include "editions/chart_index_file.h"

#include <QFile>
#include <QtEndian>

#include "platform/files.h"

namespace {

constexpr QByteArrayView Mark("Pelwort\x02", 8);
/// Longer records are taken for the end of the list.
constexpr quint32 RecordLimit = 0xF00000;
constexpr qint64 IndexLimit = qint64{1} << 30;

}  // namespace

std::vector<TCvnMapInfo> ReadChartIndex(const QString& path) {
    const QString file = QFile::exists(path) ? path : path + '~';
    std::vector<TCvnMapInfo> charts;
    if (!QFile::exists(file)) return charts;
    const QByteArray bytes = ReadWholeFile(file, IndexLimit);
    if (!bytes.startsWith(Mark)) return charts;
    qsizetype at = Mark.size();
    while (at + 4 <= bytes.size()) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        at += 4;
        if (length >= RecordLimit || at + length > bytes.size()) break;
        TCvnMapInfo chart;
        try {
            chart.ReadRecord(bytes.mid(at, length));
        } catch (const std::exception&) {
            break;
        }
        at += length;
        if (QFile::exists(chart.FileName)) charts.push_back(std::move(chart));
    }
    return charts;
}

void WriteChartIndex(const QString& path, const std::vector<TCvnMapInfo>& charts) {
    QByteArray bytes(Mark.data(), Mark.size());
    const auto appendLength = [&](qint32 length) {
        char field[4];
        qToLittleEndian(length, field);
        bytes.append(field, 4);
    };
    for (const TCvnMapInfo& chart : charts) {
        const QByteArray record = chart.WriteRecord();
        appendLength(static_cast<qint32>(record.size()));
        bytes += record;
    }
    appendLength(-1);
    SaveFile(path, bytes);
}
