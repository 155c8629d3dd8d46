#pragma once

#include "platform/single_instance.h"

class TCorvane45Main;

/// What other processes can ask of the running program. The numbers are sent.
enum class InstanceRequest { ReloadMapLibrary = 1, RefreshDisplays = 2, BringToFront = 4, CommandLine = 5 };

/// The channel on which the running program takes them.
inline const QString NotifyChannelName = "CORVANE NOTIFY";
/// The channel on which another program hands the GPS window NMEA text: any request number, the text as its data.
inline const QString NmeaChannelName = "CORVANE NMEA MESSAGE";

/// The arguments after the executable's path that name existing files, as absolute paths.
QStringList FilesOf(const QStringList& arguments);

/// Keeps the user's libraries in the hands of one process.
class TRunningInstance {
public:
    /// False when another instance runs.
    bool Claim();
    /// Waits a while for the other instance to end.
    bool ClaimWhenFree();
    /// Gives the running instance this start's command line. False when it does not answer.
    static bool HandOffCommandLine(const QStringList& arguments);

    /// Has the window act on requests, those that came while it was being built included.
    void Serve(TCorvane45Main& window);

private:
    void HandleNotifyMessage(InstanceRequest request, const QByteArray& data);
    void HandleRemoteCommandLine(const QStringList& lines);

    TInstanceLock lock_{"Corvane 4.5 Application"};
    TRequestChannel channel_{NotifyChannelName};
    TCorvane45Main* window_ = nullptr;
    std::vector<std::pair<InstanceRequest, QByteArray>> early_;
};
