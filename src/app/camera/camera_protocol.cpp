/*
 * Turns messages into escaped, checksummed byte frames and back, and converts a report and an
 * answer between bytes and degrees or metres. Received bytes go through the frame reader, which
 * keeps its state between calls, so a frame may arrive in pieces. An answer goes the opposite way:
 * it is packed first and framed second.
 */
#include "app/camera/camera_protocol.h"

#include "platform/byte_stream.h"
#include "platform/numbers.h"

namespace {

constexpr char Flag = 0x7E;
constexpr char Escape = 0x7D;
constexpr char EscapedBit = 0x20;
constexpr qsizetype CheckSize = 2;
constexpr qsizetype LongestData = 1024;

// Units of the messages' numbers in one degree of position, and in one metre or degree of direction.
constexpr double PositionUnits = 1 << 23;
constexpr double ValueUnits = 1 << 15;

/// Complemented, low byte first.
QByteArray CheckSequence(QByteArrayView data) {
    return ByteWriter().U16(qChecksum(data, Qt::ChecksumIso3309)).Data();
}

// A frame of two bytes or fewer carries no data and fails, so two flags in a row yield nothing.
bool IsSound(const QByteArray& frame) {
    return frame.size() > CheckSize && frame.endsWith(CheckSequence(frame.chopped(CheckSize)));
}

}  // namespace

QByteArray EncodeFrame(const QByteArray& data) {
    QByteArray frame(1, Flag);
    // The check sequence is escaped too, since its bytes can equal a flag: 7E goes out as 7D 5E,
    // and 7D as 7D 5D.
    for (const char byte : QByteArray(data + CheckSequence(data))) {
        if (byte == Flag || byte == Escape) {
            frame.append(Escape).append(static_cast<char>(byte ^ EscapedBit));
        } else {
            frame.append(byte);
        }
    }
    return frame;
}

QByteArrayList TFrameReader::Read(const QByteArray& bytes) {
    QByteArrayList frames;
    for (const char byte : bytes) {
        // A flag straight after an escape finds the state AfterEscape, so that frame is dropped.
        if (byte == Flag) {
            // The flag that ends or aborts a frame also starts the next.
            if (state_ == State::InFrame && IsSound(frame_)) frames << frame_.chopped(CheckSize);
            frame_.clear();
            state_ = State::InFrame;
        } else if (state_ == State::InFrame && byte == Escape) {
            state_ = State::AfterEscape;
        } else if (state_ != State::Hunting) {
            frame_.append(state_ == State::AfterEscape ? static_cast<char>(byte ^ EscapedBit) : byte);
            // From its 1027th unescaped byte on, a frame is skipped up to the next flag, which
            // bounds the buffer when flags are lost.
            state_ = frame_.size() > LongestData + CheckSize ? State::Hunting : State::InFrame;
        }
    }
    return frames;
}

std::optional<TPointingReport> ReadPointingReport(const QByteArray& data) {
    constexpr qsizetype ReportSize = 32;
    constexpr int TypeBits = 0x0F;
    constexpr int ReportType = 2;
    constexpr int PositionOffset = 6;
    constexpr int DirectionOffset = 24;
    if (data.size() < ReportSize || (data[0] & TypeBits) != ReportType) return std::nullopt;

    ByteReader in(data);
    TPointingReport report;
    report.Camera.Position.Latitude = in.Seek(PositionOffset).I32() / PositionUnits;
    report.Camera.Position.Longitude = in.I32() / PositionUnits;
    report.Camera.Height = in.I32() / ValueUnits;
    report.Camera.Azimuth = in.Seek(DirectionOffset).I32() / ValueUnits;
    report.ElevationAngle = in.I32() / ValueUnits;
    // At 2^23 units a degree, 32 bits reach almost 256 degrees either way, so a report can carry a
    // position that does not exist.
    return IsValidLatLong(report.Camera.Position) ? std::optional(report) : std::nullopt;
}

QByteArray WriteTargetAnswer(const TLatLong& position, double height) {
    constexpr std::uint8_t AnswerType = 0x11;
    constexpr std::int32_t FixedTrailer = 1600;
    ByteWriter out;
    out.U8(AnswerType).I32(Round(position.Latitude * PositionUnits)).I32(Round(position.Longitude * PositionUnits));
    return out.I32(Round(height * ValueUnits)).I32(FixedTrailer).Data();
}
