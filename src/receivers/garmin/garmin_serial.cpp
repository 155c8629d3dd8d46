#include "receivers/garmin/garmin_serial.h"

#include "core/translate.h"
#include "platform/byte_stream.h"

using namespace std::chrono_literals;

namespace {

constexpr char Dle = 0x10;
constexpr char Etx = 0x03;
/// Ticks of one second that a packet waits for its acknowledgement before it goes again. The first product request
/// waits less, so that a receiver in another mode is told soon.
constexpr int ProductRequestTicks = 2;
constexpr int PacketTicks = 5;
constexpr int LinkBaudRate = 9600;

}  // namespace

TGarmin::TGarmin(const TLibraries& libraries) : TGarminDriver(libraries) {
    retryTimer_.Start(1s);
}

QByteArray TGarmin::FramePacket(int id, const QByteArray& data) {
    if (data.size() > 255) return {};
    QByteArray body;
    body += static_cast<char>(data.size());
    body += data;
    std::uint8_t sum = static_cast<std::uint8_t>(id);
    for (const char byte : body) sum += static_cast<std::uint8_t>(byte);
    body += static_cast<char>(-sum);
    QByteArray frame(1, Dle);
    frame += static_cast<char>(id);
    for (const char byte : body) {
        frame += byte;
        if (byte == Dle) frame += Dle;
    }
    return frame + Dle + Etx;
}

void TGarmin::Open() {
    ForgetCapabilities();
    if (!Transfer().IsRunning()) StartLink();
}

void TGarmin::Close() {
    queue_.clear();
    retryCountdown_ = 0;
    frame_.clear();
}

void TGarmin::RequestProductInfo() {
    SendPacket(GarminId::ProductRequest, {});
}

bool TGarmin::StartProtocolTest() {
    // A closed port has told the user so; there is no test whose answer the window could wait for.
    if (!CheckConnection()) return false;
    if (!Transfer().IsRunning()) BeginTransfer(Pending::ProtocolTest);
    return true;
}

void TGarmin::StartLink() {
    frame_.clear();
    queue_.clear();
    retryCountdown_ = 0;
    if (Comm()) Comm()->SetBaudRate(LinkBaudRate);
    SendPacket(GarminId::ProductRequest, QByteArray(2, '\0'));
}

void TGarmin::BeginExchange() {
    savedBaudRate_ = Comm() ? Comm()->GetSettings().BaudRate : 0;
    StartLink();
}

void TGarmin::TransferEnded() {
    queue_.clear();
    retryCountdown_ = 0;
    if (Comm() && savedBaudRate_ > 0) Comm()->SetBaudRate(savedBaudRate_);
}

// Receiving

void TGarmin::ProcessInput(const QByteArray& bytes) {
    for (const char byte : bytes) TakeByte(byte);
}

void TGarmin::TakeByte(char byte) {
    if (frame_.isEmpty()) {
        if (byte == Dle || byte == '$') frame_ = QByteArray(1, byte);
        pendingDle_ = false;
        return;
    }
    if (frame_[0] == '$') {
        if (byte == '\r' || byte == '\n') {
            const QByteArray line = std::exchange(frame_, {});
            Nmea().ProcessSentence({line.constData(), static_cast<std::size_t>(line.size())});
        } else if (frame_.size() < 1024) {
            frame_ += byte;
        } else {
            frame_.clear();
        }
        return;
    }
    const qsizetype size = frame_.size() >= 3 ? static_cast<std::uint8_t>(frame_[2]) : -1;
    if (frame_.size() == 1) {
        frame_ += byte;
    } else if (frame_.size() == 2 || frame_.size() < size + 4) {
        if (byte != Dle) {
            frame_ += byte;
        } else if (pendingDle_) {
            frame_ += byte;
            pendingDle_ = false;
        } else {
            pendingDle_ = true;
        }
    } else if (frame_.size() == size + 4) {
        frame_ += byte;
    } else {
        // A frame that does not end in DLE ETX is dropped; the receiver sends it again.
        if (byte == Etx && frame_.back() == Dle) CheckPacket();
        frame_.clear();
    }
}

void TGarmin::CheckPacket() {
    const QByteArray frame = frame_;
    const int id = static_cast<std::uint8_t>(frame[1]);
    const qsizetype size = static_cast<std::uint8_t>(frame[2]);
    std::uint8_t sum = 0;
    for (qsizetype at = 1; at < size + 3; ++at) sum += static_cast<std::uint8_t>(frame[at]);
    if (static_cast<std::uint8_t>(-sum) != static_cast<std::uint8_t>(frame[size + 3])) return;
    DispatchPacket(id, frame.mid(3, size));
}

void TGarmin::DispatchPacket(int id, const QByteArray& data) {
    NoteValidData();
    if (id != GarminId::Ack && id != GarminId::Nak) {
        WriteFrame(GarminId::Ack, QByteArray(1, static_cast<char>(id)) + '\0');
    }
    if (id == GarminId::Ack) return HandleAck(data);
    if (id == GarminId::Nak) return SendHeadPacket();
    try {
        HandlePacket(id, data);
    } catch (const ECorvane& error) {
        ReportUnreadablePacket(error);
    }
}

void TGarmin::HandleAck(const QByteArray& data) {
    if (data.isEmpty() || queue_.empty() || static_cast<std::uint8_t>(data[0]) != queue_.front().first) return;
    retryCountdown_ = 0;
    queue_.pop_front();
    if (!queue_.empty()) {
        WriteFrame(queue_.front().first, queue_.front().second);
        retryCountdown_ = PacketTicks;
    }
    PacketsRemaining(static_cast<int>(queue_.size()));
}

// Sending

void TGarmin::WriteFrame(int id, const QByteArray& data) {
    Send(FramePacket(id, data));
}

bool TGarmin::SendPacket(int id, const QByteArray& data) {
    if (data.size() > 255) return false;
    if (id == GarminId::Ack || id == GarminId::Nak) {
        WriteFrame(id, data);
        return true;
    }
    queue_.emplace_back(id, data);
    if (queue_.size() == 1) {
        WriteFrame(id, data);
        retryCountdown_ = id == GarminId::ProductRequest ? ProductRequestTicks : PacketTicks;
    }
    return true;
}

void TGarmin::SendHeadPacket() {
    if (queue_.empty()) return;
    WriteFrame(queue_.front().first, queue_.front().second);
    retryCountdown_ = PacketTicks;
}

void TGarmin::HandleRetryTimer() {
    if (retryCountdown_ <= 0 || --retryCountdown_ > 0 || queue_.empty()) return;
    // The head packet goes again for as long as it is not acknowledged: the user ends a transfer with Cancel, and a
    // receiver switched on or set to the GARMIN protocol later is still found.
    if (queue_.front().first == GarminId::ProductRequest) {
        if (WantsPvt() && Transfer().IsRunning()) return AskToSetProtocol();
        frame_.clear();
        if (Transfer().IsRunning()) EndUnansweredTransfer();
    }
    SendHeadPacket();
}

void TGarmin::EndUnansweredTransfer() {
    // The transfer's end empties the queue; the receiver is still asked for.
    auto request = queue_.front();
    if (TestingProtocol()) {
        Transfer().Fail(Translate("G09920", "Garmin Initialization Timeout.") + '\n' +
                        Translate("Garmin.SetProtocol", "Please set your GPS to the GARMIN protocol."));
    } else {
        Transfer().Cancel();
    }
    if (queue_.empty()) queue_.push_back(std::move(request));
}

void TGarmin::AskToSetProtocol() {
    const bool retry = AskToRetry(Translate("G09920", "Garmin Initialization Timeout.") + '\n' +
                                  Translate("G09921", "Please set your GPS to the GARMIN protocol and click OK"));
    // The line may have ended the transfer while the user read the question.
    if (!Transfer().IsRunning() || queue_.empty()) return;
    frame_.clear();
    if (!retry) {
        // The transfer ends; the receiver is still asked for, so that it is found once it speaks the protocol.
        queue_.clear();
        retryCountdown_ = 0;
        Transfer().Cancel();
        return RequestProductInfo();
    }
    SendHeadPacket();
}
