#pragma once

#include "platform/clock.h"
#include "platform/settings.h"
#include "receivers/garmin/garmin_driver.h"
#include "receivers/packet_transport.h"

/// Whether a receiver that sends PVT records is asked to.
inline const TSetting<bool> GarminUsbPvt{"GPS", "Garmin PVT", true};

/// A Garmin receiver on USB. The packets need no acknowledgement; a session is started first, and the live fix comes
/// from PVT records.
class TGarminUSB : public TGarminDriver {
    Q_OBJECT
public:
    TGarminUSB(const TLibraries& libraries, std::unique_ptr<TPacketTransport> transport);
    ~TGarminUSB() override;

    /// Keeps an open device that is still there; else closes, and opens the one that is there, if any.
    void Open() override;
    void Close() override;
    void RequestProductInfo() override;
    /// A new log starts with the receiver's product records.
    void SetLogFile(const QString& path) override;
    bool IsOpen() const { return transport_->IsOpen(); }

    /// The 12-byte header: type, three bytes 0, the id in 16 bits, two bytes 0, the data size in 32 bits.
    static QByteArray UsbPacket(int type, int id, const QByteArray& data = {});

signals:
    /// For the notice that stands in for the progress that this link does not give.
    void OnTransferComplete();

protected:
    bool SendPacket(int id, const QByteArray& data) override;
    void BeginExchange() override;
    qsizetype MaxPacketData() const override { return 4096; }
    bool WantsPvt() const override { return GarminUsbPvt.Get(); }
    bool DeliversAtOnce() const override { return true; }
    /// The link has no resend queue to show: a download is only asked for, and the notice tells its end.
    bool ShowsTransferWindow() const override { return false; }
    QByteArray D311Header() const override { return QByteArray::fromHex("01000000"); }
    std::uint32_t D303Tail() const override { return 72; }
    bool StartsPvtWithCourseLimits() const override { return true; }
    bool StopsUnwantedPvt() const override { return false; }
    bool GivesReusedRouteWaypointsTheirSymbolIcon() const override { return true; }
    bool NamesTracksByTime() const override { return true; }
    bool IsLinkUp() override;
    void TransferCompleted() override { emit OnTransferComplete(); }

private:
    void Take(const QByteArray& bytes);
    void HandleUsbPacket(int type, int id, const QByteArray& data);
    void DeviceLost();
    void RepeatProductRequest();
    /// Ends the transfer of a receiver that told neither its protocols nor a product that the table knows.
    void FailForUnknownCapabilities();
    /// The product request once the session has started, else the start of the session.
    void AskForProduct();
    bool Write(int type, int id, const QByteArray& data = {});

    std::unique_ptr<TPacketTransport> transport_;
    QByteArray received_;
    bool sessionStarted_ = false;
    bool productKnown_ = false;
    int productRequests_ = 0;
    TClockTimer productTimer_{[this] { RepeatProductRequest(); }};
};

/// The transport of a Garmin receiver on USB (vendor 091E hex, product 0003 hex), through libusb.
std::unique_ptr<TPacketTransport> MakeGarminUsbTransport();
/// Such as "usb:001:007" of the index-th Garmin receiver on USB, from 0; empty when there is none.
QString GetGarminUsbDevicePath(int index);
