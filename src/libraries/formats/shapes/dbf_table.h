#pragma once

#include <QStringList>

#include <vector>

#include "platform/byte_stream.h"

/// A dBASE III table: the attributes that go with a shapefile. It is built in memory and saved whole; texts are
/// Windows-1252.
class TCvnDBF {
public:
    struct TColumn {
        QString Name;
        /// 'C' text, 'N' number.
        char Type = 'C';
        int Width = 0;
        int Decimals = 0;
    };

    /// Text columns of `textWidth` bytes, then numeric ones of 20 with four decimals.
    TCvnDBF(QStringList textColumns, int textWidth, QStringList numberColumns = {});

    /// Sets a column of the record that `AppendRecord` adds next; nothing when no column has that name. A text that
    /// is too long is cut, and a number column takes a number, else it throws EBadData.
    void SetFieldValue(const QString& column, const QString& text);
    /// Adds the record that `SetFieldValue` built; its values stay for the next one.
    void AppendRecord();
    /// Takes a value for each column, texts first.
    void AppendRecord(const QStringList& texts, const std::vector<double>& numbers = {});
    QByteArray FileBytes() const;

private:
    int ColumnIndex(const QString& name) const;
    int Offset(int column) const;
    int RecordLength() const;

    std::vector<TColumn> columns_;
    /// Each record with its deletion byte.
    QByteArray records_;
    QByteArray next_;
    int count_ = 0;
};
