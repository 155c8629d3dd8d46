#pragma once

#include <QStringList>

#include <vector>

#include "platform/byte_stream.h"

/// A dBASE III table: the attributes that go with a shapefile. It is built in memory, from new or from a file, and
/// saved whole.
class TCvnDBF {
public:
    struct TColumn {
        QString Name;
        /// 'C' text, 'N' number; a table of another program may hold other kinds, which are kept as they are.
        char Type = 'C';
        int Width = 0;
        int Decimals = 0;
    };

    /// Text columns of `textWidth` bytes, then numeric ones of 20 with four decimals.
    TCvnDBF(QStringList textColumns, int textWidth, QStringList numberColumns = {});

    /// The table of a file, with its records; texts are Windows-1252, or UTF-8 when a ".cpg" file beside it says so.
    /// Throws EBadData, naming the file, for one that is not a whole table.
    static TCvnDBF Open(const QString& path);

    const std::vector<TColumn>& Columns() const { return columns_; }
    int RecordCount() const { return count_; }
    /// The value of a column, found by its name in whatever case, without the blanks around it; empty for a column
    /// or record that is not there.
    QString FieldValue(int record, const QString& column) const;

    /// Sets a column of the record that `AppendRecord` adds next; nothing when no column has that name. A text that
    /// is too long is cut, and a number column takes a number, else it throws EBadData.
    void SetFieldValue(const QString& column, const QString& text);
    /// Adds the record that `SetFieldValue` built; its values stay for the next one.
    void AppendRecord();
    /// Takes a value for each column, texts first.
    void AppendRecord(const QStringList& texts, const std::vector<double>& numbers = {});
    QByteArray FileBytes() const;

private:
    TCvnDBF() = default;
    int ColumnIndex(const QString& name) const;
    int Offset(int column) const;
    int RecordLength() const;

    std::vector<TColumn> columns_;
    bool utf8_ = false;
    /// Each record with its deletion byte.
    QByteArray records_;
    QByteArray next_;
    int count_ = 0;
};
