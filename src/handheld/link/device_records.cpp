/*
 * Converts waypoints and route entries between structs and the handheld's fixed-size records. Each
 * encoder and its decoder walk the same fields in the same order, and nothing in a record names a
 * field, so a change on one side must be mirrored on the other. The record sizes must follow too,
 * because the decoders cut their input to them.
 */
#include "handheld/link/device_records.h"

#include "handheld/link/handheld_text.h"
#include "platform/byte_stream.h"

namespace {

/// The record's first `size` bytes; throws when fewer came.
ByteReader RecordReader(QByteArrayView bytes, qsizetype size) {
    // The minimum keeps first() inside a short view, so that CheckCount gets to throw; bytes
    // beyond the record are ignored.
    ByteReader in(bytes.first(std::min(bytes.size(), size)).toByteArray());
    in.CheckCount(1, size);
    return in;
}

}  // namespace

QByteArray EncodeWaypointRecord(const WayPointType& waypoint) {
    ByteWriter out;
    out.I16(0).I16(waypoint.UseCount);
    out.I32(waypoint.Latitude).I32(waypoint.Longitude).I32(waypoint.Altitude).U32(waypoint.TimeStamp);
    out.I32(waypoint.Proximity).I32(waypoint.Attr1).I32(waypoint.Attr2).I16(waypoint.Attr3).I16(waypoint.Attr4);
    out.I32(waypoint.Status);
    for (const QString* text :
         {&waypoint.Name, &waypoint.Comment, &waypoint.Description, &waypoint.Text4, &waypoint.MediaFile}) {
        // Five fields of 100 bytes after the 40 fixed ones make 540; a text beyond 49 units is
        // cut.
        out.Bytes(WidenTextToField(*text, DeviceWaypointTextBytes));
    }
    return out.Data();
}

WayPointType DecodeWaypointRecord(QByteArrayView bytes) {
    ByteReader in = RecordReader(bytes, DeviceWaypointRecordSize);
    WayPointType waypoint;
    waypoint.Reserved = in.I16();
    waypoint.UseCount = in.I16();
    waypoint.Latitude = in.I32();
    waypoint.Longitude = in.I32();
    waypoint.Altitude = in.I32();
    waypoint.TimeStamp = in.U32();
    waypoint.Proximity = in.I32();
    waypoint.Attr1 = in.I32();
    waypoint.Attr2 = in.I32();
    waypoint.Attr3 = in.I16();
    waypoint.Attr4 = in.I16();
    waypoint.Status = in.I32();
    for (QString* text :
         {&waypoint.Name, &waypoint.Comment, &waypoint.Description, &waypoint.Text4, &waypoint.MediaFile}) {
        *text = NarrowText(in.View(DeviceWaypointTextBytes));
    }
    return waypoint;
}

QByteArray EncodeRouteRecord(const RtePointType& record) {
    ByteWriter out;
    // The zero word fills bytes 6 and 7, which the decoder skips; 8 + 64 text bytes + 6 * 4 value
    // bytes make 96.
    out.I32(record.Index).U8(record.Status).U8(record.Flag).U16(0);
    out.Bytes(WidenTextToField(record.Text, DeviceRouteTextBytes));
    for (const std::int32_t value : record.Values) out.I32(value);
    return out.Data();
}

RtePointType DecodeRouteRecord(QByteArrayView bytes) {
    ByteReader in = RecordReader(bytes, DeviceRouteRecordSize);
    RtePointType record;
    record.Index = in.I32();
    record.Status = in.U8();
    record.Flag = in.U8();
    in.Skip(2);
    record.Text = NarrowText(in.View(DeviceRouteTextBytes));
    for (std::int32_t& value : record.Values) value = in.I32();
    return record;
}
