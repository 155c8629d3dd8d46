#pragma once

#include <QMap>

#include "platform/files.h"
#include "support/test_support.h"

/// The rows of a sample's table of expected values, each by column name.
inline std::vector<QMap<QString, QString>> ReadSampleTable(const QString& name) {
    const QStringList lines =
        QString::fromUtf8(ReadWholeFile(SamplePath(name))).remove('\r').split('\n', Qt::SkipEmptyParts);
    const QStringList columns = lines.front().split(',');
    std::vector<QMap<QString, QString>> rows;
    for (const QString& line : lines.mid(1)) {
        auto& row = rows.emplace_back();
        int column = 0;
        bool quoted = false;
        for (const QChar character : line) {
            if (character == '"') {
                quoted = !quoted;
            } else if (character == ',' && !quoted) {
                ++column;
            } else {
                row[columns[column]] += character;
            }
        }
    }
    return rows;
}
