/*
 * Turns a fix into NMEA sentences and sends them through a pseudo-terminal to the program's
 * receiver. ConnectTo has to come first, since Play listens to the driver of the receiver stored
 * there. Report is Play with the sentences of one fix.
 */
#include "support/gps/nmea_receiver.h"

#include "core/text/nmea_fields.h"
#include "gps/nmea/nmea_writer.h"
#include "support/test_support.h"

QByteArray Sentence(const QByteArray& text) {
    return AppendNmeaChecksum(QByteArrayView(text));
}

// Only RMC and GGA depend on the fix; the satellite sentences are constant. GGA gets the time in
// whole seconds.
QByteArray SentencesOf(const TGpsFix& fix) {
    const QString timeAndPlace = ToQDateTime(fix.Time).toString("HHmmss,") + FormatNmeaPosition(fix.Location);
    return BuildRmcSentence(fix) + Sentence("$GPGGA," + timeAndPlace.toLatin1() + ",1,06,1.1,12.5,M,46.8,M,,") +
           Sentence("$GPGSA,A,3,02,05,11,12,20,25,,,,,,,1.4,1.1,0.9") +
           Sentence("$GPGSV,2,1,08,02,60,319,36,05,77,132,44,11,29,052,29,12,46,186,46") +
           Sentence("$GPGSV,2,2,08,18,19,264,16,20,48,049,35,25,58,245,39,29,12,303,");
}

void TSimulatedNmeaReceiver::ConnectTo(TGpsReceiver& receiver) {
    receiver_ = &receiver;
    receiver.SetPortSettings({PortName()});
}

void TSimulatedNmeaReceiver::Report(const TLatLong& position, double kmPerHour, double course) {
    Play(SentencesOf({.Valid = true, .Location = position, .Time = NowUtc(), .Speed = kmPerHour, .Course = course}));
}

void TSimulatedNmeaReceiver::Play(const QByteArray& bytes) {
    qsizetype read = 0;
    // Ends the connection on return, because the lambda refers to locals of this call.
    QObject scope;
    QObject::connect(receiver_->Driver().Comm(), &TCvnComm::OnData, &scope,
                     [&](const QByteArray& piece) { read += piece.size(); });
    // Sent only after the connection is made, so that no early piece escapes the count. Pieces may
    // be of any size; their sum is what counts.
    Send(bytes);
    EXPECT_TRUE(WaitUntil([&] { return read >= bytes.size(); }));
    Settle();
}
