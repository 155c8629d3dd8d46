#include "receivers/garmin/garmin_usb.h"

#include "core/profile/icon_files.h"
#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/format.h"

using namespace std::chrono_literals;

namespace {

constexpr int ProtocolLayer = 0;
constexpr int ApplicationLayer = 20;
constexpr int StartSession = 5;
constexpr int SessionStarted = 6;
constexpr int HeaderSize = 12;
/// Product requests, a second apart, before a transfer gives up.
constexpr int MostProductRequests = 10;
/// How long a product that the table does not know is given to tell its protocols.
constexpr std::chrono::seconds ProtocolArrayWait{3};
/// Larger packets are taken as a garbled stream, which is dropped.
constexpr std::uint32_t LargestPacket = 1 << 20;

/// An entry a line, the protocols at the margin and their data types indented: "A100", "   D108".
QString ProtocolArrayLines(const QByteArray& data) {
    QString lines;
    for (qsizetype at = 0; at + 3 <= data.size(); at += 3) {
        const char tag = data[at];
        const int number = static_cast<std::uint8_t>(data[at + 1]) | static_cast<std::uint8_t>(data[at + 2]) << 8;
        lines += (tag == 'A' || tag == 'L' || tag == 'P' ? "" : "   ") + QString(QChar::fromLatin1(tag)) +
                 FormatInvariant("%3.3d", number) + "\r\n";
    }
    return lines;
}

}  // namespace

TGarminUSB::TGarminUSB(const TLibraries& libraries, std::unique_ptr<TPacketTransport> transport)
    : TGarminDriver(libraries), transport_(std::move(transport)) {
    debugIcons_ = DebugIcons.Get();
    connect(transport_.get(), &TPacketTransport::OnReceived, this, &TGarminUSB::Take);
    connect(transport_.get(), &TPacketTransport::OnLost, this, &TGarminUSB::DeviceLost);
}

TGarminUSB::~TGarminUSB() {
    transport_->disconnect(this);
    transport_->Close();
}

QByteArray TGarminUSB::UsbPacket(int type, int id, const QByteArray& data) {
    ByteWriter out;
    out.U8(static_cast<std::uint8_t>(type)).Fill(3).U16(static_cast<std::uint16_t>(id)).Fill(2);
    out.U32(static_cast<std::uint32_t>(data.size()));
    return out.Data() + data;
}

void TGarminUSB::Open() {
    const QString present = transport_->FindDevice();
    if (transport_->IsOpen() && present.compare(transport_->DevicePath(), Qt::CaseInsensitive) == 0) return;
    Close();
    if (present.isEmpty() || !transport_->Open()) return;
    received_.clear();
    Write(ProtocolLayer, StartSession);
    productTimer_.Start(1s);
}

void TGarminUSB::Close() {
    productTimer_.Stop();
    sessionStarted_ = false;
    productKnown_ = false;
    ForgetCapabilities();
    Capabilities = AllTransfers;
    if (transport_->IsOpen()) transport_->Close();
}

bool TGarminUSB::IsLinkUp() {
    if (transport_->IsOpen()) return true;
    emit OnMessage(Translate("Garmin.NoUsb", "No Garmin GPS is connected by USB."), MessageKind::Error);
    return false;
}

void TGarminUSB::RequestProductInfo() {
    SendPacket(GarminId::ProductRequest, {});
}

void TGarminUSB::SetLogFile(const QString& path) {
    TGarminDriver::SetLogFile(path);
    if (IsLogging() && sessionStarted_ && !Transfer().IsRunning()) RequestProductInfo();
}

bool TGarminUSB::Write(int type, int id, const QByteArray& data) {
    LogSentPacket(GarminPacketName(id), data);
    return transport_->IsOpen() && transport_->Write(UsbPacket(type, id, data));
}

bool TGarminUSB::SendPacket(int id, const QByteArray& data) {
    if (Write(ApplicationLayer, id, data)) return true;
    // The reader notices a pulled cable too, but a write may fail first.
    if (!transport_->IsOpen()) DeviceLost();
    return false;
}

void TGarminUSB::BeginExchange() {
    productRequests_ = 0;
    if (productKnown_ && !Formats().IsEmpty()) return CapabilitiesKnown();
    // The wait for a protocol array after a product that the table does not know is over: nothing would start.
    if (productKnown_ && !productTimer_.IsActive()) return FailForUnknownCapabilities();
    // A receiver that has not told its product yet is asked again now, and every second until it does.
    AskForProduct();
    if (!productTimer_.IsActive()) productTimer_.Start(1s);
}

void TGarminUSB::AskForProduct() {
    if (sessionStarted_) {
        RequestProductInfo();
    } else {
        Write(ProtocolLayer, StartSession);
    }
}

void TGarminUSB::RepeatProductRequest() {
    if (productKnown_) {
        // A protocol array that has not come within the wait after the product will not come.
        productTimer_.Stop();
        if (Transfer().IsRunning()) FailForUnknownCapabilities();
        return;
    }
    if (Transfer().IsRunning() && ++productRequests_ > MostProductRequests) {
        // The transfer gives up, but the receiver is still asked, so that one that wakes later is known and sends
        // its fix without the cable being pulled.
        productRequests_ = 0;
        Transfer().Fail(
            Translate("Garmin.UsbSilent", "The GPS on USB does not answer. Switch it on, or plug it in again."));
    }
    AskForProduct();
}

void TGarminUSB::FailForUnknownCapabilities() {
    Transfer().Fail(Translate("Garmin.UsbNoProtocols",
                              "The GPS on USB did not tell which data it can transfer, and its model is not known "
                              "to this program. Nothing was transferred."));
}

void TGarminUSB::DeviceLost() {
    Close();
    Transfer().Fail(Translate("Garmin.UsbLost", "The connection to the GPS was lost."));
}

void TGarminUSB::Take(const QByteArray& bytes) {
    received_ += bytes;
    while (received_.size() >= HeaderSize) {
        ByteReader in(received_);
        const int type = in.U8();
        in.Skip(3);
        const int id = in.U16();
        in.Skip(2);
        const std::uint32_t size = in.U32();
        if (size > LargestPacket) {
            received_.clear();
            return;
        }
        if (received_.size() < HeaderSize + static_cast<qsizetype>(size)) return;
        const QByteArray data = received_.mid(HeaderSize, size);
        received_.remove(0, HeaderSize + size);
        LogReceivedPacket(GarminPacketName(id), data);
        if (id == GarminId::ProtocolArray) LogText(ProtocolArrayLines(data));
        try {
            HandleUsbPacket(type, id, data);
        } catch (const ECorvane& error) {
            ReportUnreadablePacket(error);
        }
    }
}

void TGarminUSB::HandleUsbPacket(int type, int id, const QByteArray& data) {
    if (type == ProtocolLayer && id == SessionStarted) {
        sessionStarted_ = true;
        RequestProductInfo();
        if (!productTimer_.IsActive()) productTimer_.Start(1s);
        return;
    }
    if (type != ApplicationLayer || !sessionStarted_) return;
    if (id == GarminId::ProductData) productKnown_ = true;
    HandlePacket(id, data);
    // A product that the table does not know keeps the timer for the protocol array that should follow, a whole
    // wait from the product on.
    if (productKnown_ && !Formats().IsEmpty()) {
        productTimer_.Stop();
    } else if (id == GarminId::ProductData) {
        productTimer_.Start(ProtocolArrayWait);
    }
    if (id == GarminId::ProtocolArray && Formats().Tracks.Has(TGarminFormat::GF_A302)) {
        Capabilities.CanUploadTracks = false;
    }
}
