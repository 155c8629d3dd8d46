#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "core/types.h"

/// One place of a database made for a test.
struct TTestPoi {
    QString Name;
    TLatLong Location;
    std::array<int, 3> Categories{-1, -1, -1};
    /// Numbers into the attribute-value table, one per attribute of the group; -1 none.
    std::vector<int> Values;
    int Group = 0;
    /// A ZIP archive, with the name of the file inside it.
    QByteArray Attachment;
    QString AttachmentName;
    int AttachmentKind = 1;
};

struct TTestPoiAttribute {
    QString Name;
    QString Label;
    int CategoryBinding = 0;
    bool IsName = false;
    bool Shown = true;
    QString ValueSwitch;
    std::vector<std::pair<QString, QString>> ValueLookup;
    QString ImageSwitch;
    std::vector<std::pair<QString, QImage>> ImageLookup;
};

struct TTestPoiGroup {
    QString Name = "Group";
    int Version = 2;
    int Number = 1;
    double MinimumScale = 1;
    double MaximumScale = 1e9;
    std::vector<TTestPoiAttribute> Attributes;
    QImage Icon;
    int LabelPlacement = 2;
    int LabelStyle = 3;
    /// Bytes left unread at the end of the group's section.
    int Padding = 0;
};

/// A points-of-interest file, laid out as the reader walks it.
struct TTestPoiDatabase {
    QString Title = "Test Places";
    std::array<QStringList, 3> Categories;
    std::array<QString, 3> FieldLabels{"Kind", "Region", "Town"};
    QString NameLabel = "Name";
    QStringList AttributeValues;
    /// Per value of field 1: the numbers of related field-2 and field-3 values.
    std::vector<std::array<std::vector<int>, 2>> Related;
    std::vector<TTestPoiGroup> Groups{TTestPoiGroup{}};
    std::vector<TTestPoi> Pois;
    int CellEncoding = 0;
    bool NameIndex = true;
    bool OldMagic = false;
    qint64 HeaderLength = 73;
    int Version = 1;
};

QByteArray WritePoiDatabase(const TTestPoiDatabase& database);
/// A ZIP archive of one file.
QByteArray TestZip(const QString& name, const QByteArray& contents);
/// Writes the database to a file in the temporary folder and gives its path.
QString SaveTestPoiDatabase(const TTestPoiDatabase& database, const QString& name = "places.cpi");
/// Four harbours and marinas of Kent and Sussex, of two kinds and three regions. The file relates every region to
/// the harbours and none to the marinas.
TTestPoiDatabase HarboursPoiDatabase(const QString& title = "Harbours");
/// `count` places spread at random over the box, with three category fields of a few values each and names made of
/// syllables, so that many share their first letters.
TTestPoiDatabase RandomPoiDatabase(int count, double north, double west, double south, double east, unsigned seed = 1);
