#pragma once

#include <QStringList>

#include <vector>

#include "platform/byte_stream.h"

/// Builds a dBASE III table: the attributes that go with a shapefile.
class TCvnDBF {
public:
    /// Text columns of `textWidth` bytes, then numeric ones of 20 with four decimals.
    TCvnDBF(QStringList textColumns, int textWidth, QStringList numberColumns = {});

    /// Takes a value for each column. A text that is too long is cut.
    void AppendRecord(const QStringList& texts, const std::vector<double>& numbers = {});
    QByteArray FileBytes() const;

private:
    QStringList textColumns_;
    int textWidth_;
    QStringList numberColumns_;
    ByteWriter records_;
    std::uint32_t count_ = 0;
};
