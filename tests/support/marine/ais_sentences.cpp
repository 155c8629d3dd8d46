#include "support/marine/ais_sentences.h"

#include "core/text/nmea_fields.h"
#include "platform/numbers.h"

std::string AisSentence(const TAisReport& report) {
    constexpr std::size_t MessageBits = 168;
    std::string bits;
    const auto put = [&bits](int width, int value) {
        while (width-- > 0) bits += value >> width & 1 ? '1' : '0';
    };
    put(6, report.ClassB ? 18 : 1);
    put(2, 0);
    put(30, report.Mmsi);
    if (!report.ClassB) put(4, 0);
    put(8, report.Turn);
    put(10, Round(report.Knots * 10));
    put(1, 0);
    put(28, Round(report.Position.Longitude * 600'000));
    put(27, Round(report.Position.Latitude * 600'000));
    put(12, Round(report.Course * 10));
    put(9, report.Heading);
    bits.resize(MessageBits, '0');

    QByteArray sentence = QByteArray("!") + report.Address + ",1,1,,A,";
    for (std::size_t at = 0; at < bits.size(); at += 6) {
        const int value = std::stoi(bits.substr(at, 6), nullptr, 2);
        sentence += static_cast<char>(value + (value < 40 ? 48 : 56));
    }
    return AppendNmeaChecksum(QByteArrayView(sentence.append(",0"))).toStdString();
}
