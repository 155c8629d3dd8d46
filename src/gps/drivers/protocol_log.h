#pragma once

#include <QFile>

/// A hex dump of what a driver sends (">> ") and receives ("<< ").
class TProtocolLog {
public:
    enum class Direction { Sent, Received };

    ~TProtocolLog();

    /// Appends to that file from now on; an empty name closes the log. Throws EFileError.
    void SetFile(const QString& path);
    bool IsOpen() const { return file_.isOpen(); }
    void Add(Direction direction, const QByteArray& bytes);
    /// One packet of a binary protocol: its name on a line of its own, then its data.
    void AddPacket(Direction direction, const QString& name, const QByteArray& data);
    /// Lines of text as they stand, after what is pending; each ends in CR LF.
    void AddText(const QString& lines);

private:
    void WritePending(qsizetype count);

    QFile file_;
    Direction direction_ = Direction::Received;
    QByteArray pending_;
    /// Bytes written since the direction last changed.
    qint64 offset_ = 0;
};
