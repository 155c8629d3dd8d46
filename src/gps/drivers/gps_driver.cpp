/*
 * Joins a port, a protocol log and the NMEA parser into a live fix source. Received bytes are
 * logged and parsed, and the parser's callbacks pass sentences on and publish fixes through
 * `Announce`. Sending goes the other way, to the port or else to `OnTx`.
 */
#include "gps/drivers/gps_driver.h"

#include <QScopedValueRollback>

#include "core/translate.h"

TCvnGPS::TCvnGPS() {
    nmea_.OnSentence = [this](std::string_view sentence) {
        NoteValidData();
        emit OnRecReceived(QByteArray(sentence.data(), sentence.size()));
    };
    nmea_.OnChange = [this](FixChanges changes) { PublishFix(nmea_.Fix(), changes); };
}

void TCvnGPS::Receive(const QByteArray& bytes) {
    // Sets `arrival_` just while these bytes are processed; the guard restores the old value even
    // if processing throws.
    const QScopedValueRollback whileProcessing(arrival_, std::optional(Ticks()));
    log_.Add(TProtocolLog::Direction::Received, bytes);
    ProcessInput(bytes);
}

void TCvnGPS::ProcessInput(const QByteArray& bytes) {
    nmea_.ProcessText({bytes.constData(), static_cast<std::size_t>(bytes.size())});
}

void TCvnGPS::Send(const QByteArray& bytes) {
    // Logged first, so the log also shows bytes whose writing fails or that have nowhere to go.
    log_.Add(TProtocolLog::Direction::Sent, bytes);
    if (port_) {
        port_->WriteText(bytes);
    } else if (OnTx) {
        OnTx(bytes);
    }
}

bool TCvnGPS::CheckConnection() {
    // With no port, a set `OnTx` counts as the connection, and its absence gives false without a
    // message.
    if (!port_) return OnTx != nullptr;
    if (port_->IsOpen()) return true;
    emit OnMessage(Translate("Gps.NotOpen",
                             "The connection to the GPS is not open!\r\n\r\nAttach your GPS and set the port\r\nfrom "
                             "the 'Settings|GPS' menu."),
                   MessageKind::Error);
    return false;
}

void TCvnGPS::PublishFix(TGpsFix fix, FixChanges changes) {
    NoteValidData();
    if (!(changes & FixChange::Position)) {
        // The published position is already on WGS84. Keeping it avoids passing on one that is
        // still on the receiver's `Datum`.
        fix.Location = Fix().Location;
    } else if (IsValidLatLong(fix.Location)) {
        fix.Location = Datum.ToWGS84(fix.Location);
    }
    Announce(fix, changes);
}

void TCvnGPS::SetInfoText(const QString& text) {
    infoText_ = text;
    emit OnGpsInfo();
}

void TCvnGPS::SayNotSupported() {
    emit OnMessage(Translate("Gps.NotSupported", "This feature is not supported by the selected GPS"),
                   MessageKind::Information);
}
