#pragma once

#include "support/pty_peer.h"

class QDialog;
class TDialogScript;

/// A Trovista tracking unit on a pseudo-terminal, framed as the test's framing library frames: 0x7E, length,
/// sequence, acknowledged sequence, data, XOR. It answers the position fix, queue status and queue record requests
/// from its log.
class TSimulatedTrovista : public TPtyPeer {
public:
    struct TFix {
        double Latitude = 0;
        double Longitude = 0;
        /// Metres; none when not finite.
        double Altitude = 0;
        double EastKmh = 0;
        double NorthKmh = 0;
        std::uint32_t Seconds = 0;
    };

    TSimulatedTrovista();

    std::vector<TFix> Log;
    TFix Current;
    int FirstRecord = 1;
    int TotalSectors = 1000;
    /// The requests taken, as message id and sub-id.
    std::vector<std::pair<int, int>> Requests;
    /// Answers none of the next so many frames.
    int LoseNext = 0;
    /// Bytes of each record of the log that it sends: fewer than 63 cut them short, as a damaged unit does.
    int RecordLength = 63;
    /// Whether the last record of the log says that it is the last; without, the log ends with the empty record that
    /// a query past it gets.
    bool MarksLastRecord = true;

    /// The 52 bytes of a position fix message from its id on: 0x41 0x10, then the fields at their offsets less one.
    static QByteArray FixMessage(const TFix& fix);

protected:
    /// The unit's connection message, which it sends when a call comes through.
    void Announce();

private:
    void Hear(const QByteArray& data, std::uint8_t sequence);
    void Answer(const QByteArray& data);

    QByteArray buffer_;
    std::uint8_t nextSequence_ = 1;
    int lastSequence_ = -1;
    QByteArray lastAnswer_;
    std::size_t nextRecord_ = 0;
};

/// A Hayes modem with a Trovista unit at the far end of its calls. It takes AT commands until it dials; then it says
/// `DialAnswer`, and when that is a CONNECT, the unit announces itself and speaks until "+++" and ATH0 hang up.
class TSimulatedModemUnit : public TSimulatedTrovista {
public:
    TSimulatedModemUnit();

    /// Every command taken, without its CR.
    QStringList Commands;
    QByteArray DialAnswer = "CONNECT 9600";
    /// Says nothing at all, as a modem that is switched off.
    bool Silent = false;
    bool Connected() const { return connected_; }
    /// The far end hangs up: the modem says NO CARRIER.
    void HangUpFarEnd();

private:
    void HearCommands(const QByteArray& bytes);

    std::function<void()> unit_;
    QByteArray line_;
    bool connected_ = false;
};

/// Sets the open Varnock Download dialog to call `unit` by modem at `phone`, choosing the modem as its user does.
/// Download is left to the caller.
void ChooseModemCall(QDialog& dialog, TDialogScript& user, const TSimulatedModemUnit& unit, const QString& phone);
