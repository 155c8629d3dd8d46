#pragma once

#include <QByteArray>
#include <QString>

/// The label texts of an LBL subfile, and of the road records of a NET subfile.
class TGarminLabelTable {
public:
    /// `coding` is the LBL header's: 6 (six bits a character), 9 (a byte a character, in `codePage`) or 10.
    TGarminLabelTable(QByteArray data, int coding, int codePage, int offsetShift);
    TGarminLabelTable() = default;

    /// The label at an offset as the map objects store it; empty for offset 0 and outside the data.
    QString GetLabel(std::uint32_t offset) const;

private:
    QString SixBitLabel(std::size_t offset) const;
    QString ByteLabel(std::size_t offset) const;

    QByteArray data_;
    int coding_ = 0;
    int codePage_ = 1252;
    int offsetShift_ = 0;
};

/// A label as it is shown: without the map's control characters; what follows 0x1D is left out.
QString CleanImgLabel(const QString& label);
/// Cleans it, and gives a height or depth in metres when they are shown so (codes of Garmin type x 256 + subtype).
QString AreaLabelText(int code, const QString& label);
QString LineLabelText(int code, const QString& label);
QString PointLabelText(int code, const QString& label);
