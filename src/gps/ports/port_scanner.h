#pragma once

#include <list>

#include "gps/nmea/line_splitter.h"
#include "gps/ports/comm_pool.h"

/// A Garmin receiver set to its own protocol is silent until asked, and answers a product request.
enum class DeviceKind { Nmea, Ais, Garmin };

struct TDetectedDevice {
    DeviceKind Kind = DeviceKind::Nmea;
    QString Port;
    int BaudRate = 0;
};

/// Long enough for a receiver that speaks every other second.
inline constexpr std::chrono::milliseconds ListeningTime{2500};
/// The rate to try when `rate` brought nothing.
int NextBaudRateToTry(int rate);

/// Listens to all free ports at once, at one baud rate after another. At the Garmin link's rate it asks once on each
/// port for the product, which receivers of other protocols pass over; otherwise it never writes to a port.
class TPortScanner : public QObject {
    Q_OBJECT
public:
    explicit TPortScanner(const TCvnCommPool& pool) : pool_(pool) {}

    std::function<QStringList()> ListPorts = DetectSerialPorts;

    /// Goes on until `Stop`.
    void Start();
    void Stop();
    bool IsRunning() const { return timer_.IsActive(); }

signals:
    /// The port is closed again by now.
    void OnDetected(const TDetectedDevice& device);

private:
    struct TProbe {
        explicit TProbe(const TCommSettings& settings) : Port(settings) {}

        TCvnComm Port;
        TNmeaLineSplitter Lines;
        /// The last bytes, for a Garmin answer that arrives in pieces.
        QByteArray Tail;
        std::optional<DeviceKind> Heard;
    };

    void ReportAndGoOn();
    void Listen();
    static void Hear(TProbe& probe, std::string_view sentence);
    static void HearGarmin(TProbe& probe, const QByteArray& bytes);

    const TCvnCommPool& pool_;
    int baudRate_ = 0;
    std::list<TProbe> probes_;
    TClockTimer timer_{[this] { ReportAndGoOn(); }};
};
