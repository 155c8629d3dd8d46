/*
 * Declares helpers that each make one ISO 8211 field, and a builder that gathers them into records
 * and gives the result as bytes, as a TS57File or as a file on disk. The Add methods return the
 * builder, so calls chain; the output methods are const and leave the records as they are.
 */
#pragma once

#include "charts/s57/s57_file.h"

// Made-up cells and updates. Coordinates are hundredths of a degree.

enum S57Instruction { S57Insert = 1, S57Delete, S57Modify };
// These are the codes that S-57 itself gives to vector records, so they must not be renumbered.
enum S57RecordName { S57IsolatedNode = 110, S57ConnectedNode = 120, S57Edge = 130 };

TIso8211Field S57Field(const char* tag, const ByteWriter& data);
TIso8211Field VectorId(S57RecordName name, int id, S57Instruction instruction = S57Insert);
TIso8211Field FeatureId(int id, S57Instruction instruction = S57Insert, S57Class objectClass = S57Class::BOYLAT,
                        S57Primitive primitive = S57Primitive::Point);
/// Latitude, longitude, latitude, ...
TIso8211Field Coordinates(std::initializer_list<int> values);
TIso8211Field SpatialPointers(S57RecordName name, std::initializer_list<int> ids);
TIso8211Field NodePointers(int first, int last);
TIso8211Field ArrayControl(const char* tag, int instruction, int index, int count);
TIso8211Field Attributes(const std::vector<TS57Attribute>& attributes);
TIso8211Field NationalAttributes(const std::vector<TS57Attribute>& attributes);

struct TS57Builder {
    int Update = 0;
    int Edition = 1;
    QByteArray Name = "XX5TEST1.000";
    int Scale = 50'000;
    // Each inner vector is one record, holding its fields.
    std::vector<std::vector<TIso8211Field>> Records;

    TS57Builder& Add(std::vector<TIso8211Field> fields);
    // A latitude of 4550 stands for 45.5 degrees.
    TS57Builder& AddPoint(int id, S57Class objectClass, int latitude, int longitude,
                          const std::vector<TS57Attribute>& attributes = {});
    TS57Builder& AddSquare(int id, S57Class objectClass, int south, int west, int size,
                           const std::vector<TS57Attribute>& attributes = {});

    QByteArray Bytes() const;
    TS57File File() const;
    /// Writes the file below HOME and gives its path.
    QString Write(const QString& name) const;
};
