#pragma once

#include <QString>

#include <vector>

/// A dBASE III file read back, to see what was written: its columns, as "NAME C 32.0", and its records.
class TDbfReadBack {
public:
    explicit TDbfReadBack(const QString& path);

    std::vector<QString> Columns() const;
    int RecordCount() const { return count_; }
    /// The value of a column, found by its name in whatever case, without the blanks around it, from Windows-1252;
    /// empty for a column or record that is not there.
    QString Value(int record, const QString& column) const;
    /// The mark before the record: a blank for a live one.
    char Mark(int record) const;

private:
    struct TColumn {
        QString Name;
        char Type = 'C';
        int Width = 0;
        int Decimals = 0;
        int Offset = 0;
    };

    QByteArray bytes_;
    std::vector<TColumn> columns_;
    int count_ = 0;
    int headerLength_ = 0;
    int recordLength_ = 0;
};
