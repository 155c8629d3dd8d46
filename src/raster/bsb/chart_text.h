#pragma once

#include <QSize>
#include <QStringList>

#include <vector>

// The text that leads KAP and NOS raster files: records such as "BSB/NA=Harbour,RA=640,480".

inline constexpr char EndOfChartText = 26;
inline constexpr int RecordKeywordSize = 4;
/// A line that begins with this continues the record above it.
inline constexpr QStringView RecordContinuation = u"    ";
/// Bits of a run's first byte that hold colour and count together.
inline constexpr int RunBits = 7;
inline constexpr qint64 LongestChartText = 16 << 20;

struct THeaderItem {
    /// In upper case.
    QString Key;
    QString Value;
};

/// The "XX=value" items of a record's text behind its keyword. Values may hold commas; empty ones are left out.
std::vector<THeaderItem> SplitHeaderItems(const QString& body);

// These throw EBadData for anything but numbers.

int RequireInteger(const QString& text);
double RequireNumber(const QString& text);
/// "width,height", or four numbers that end with those.
QSize ParseRasterSize(const QString& text);
