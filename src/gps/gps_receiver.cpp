/*
 * Joins the model's driver, the AIS input and made-up fixes into one stream of fixes, and judges
 * how old the position is. Bytes from the port go to the driver, whose changes reach `Take`; that
 * settles whether the fix is valid, announces it and notifies the observers. A new model or port
 * goes through `OpenConnection`, which closes the old connection and makes a new driver before it
 * attaches the port. A timer ages the state every second and, while the receiver is silent, has
 * other rates tried or a search started.
 */
#include "gps/gps_receiver.h"

#include "core/objects/observers.h"
#include "core/translate.h"
#include "gps/nmea/nmea_writer.h"

using namespace std::chrono_literals;

namespace {

constexpr auto OldAfter = 5s;
constexpr auto LostAfter = 30s;
constexpr auto SearchAfter = 10s;
/// A model with more than one rate of its own tries the next after this long without a sentence or packet.
constexpr auto SwitchRateAfter = 5s;

// Altitude counts as a change of position. Satellites, depth and `Heard` have no event here, so a
// change of these alone gives an empty set and `Take` notifies no observers.
GpsEvents EventsOf(FixChanges changes) {
    GpsEvents events;
    events.setFlag(GpsEvent::Status, changes.testFlag(FixChange::Status));
    events.setFlag(GpsEvent::Time, changes.testFlag(FixChange::Time));
    events.setFlag(GpsEvent::Position, changes.testAnyFlags(FixChange::Position | FixChange::Altitude));
    events.setFlag(GpsEvent::Vector, changes.testFlag(FixChange::Vector));
    events.setFlag(GpsEvent::MagneticVariation, changes.testFlag(FixChange::MagneticVariation));
    return events;
}

TCommSettings StoredPort() {
    return StringToCommSettings(GpsPortSettings.Get());
}

}  // namespace

// The plain driver made here stands in until the first `OpenConnection`, so that methods that use
// `driver_` work before that. Its signals are not connected.
TGpsReceiver::TGpsReceiver(TCvnCommPool& pool) : pool_(pool), driver_(std::make_unique<TCvnGPS>()) {
    // Connected first, so that every other listener finds the state up to date.
    connect(this, &TFixSource::OnChange, this, [this](FixChanges changes) {
        if (changes.testAnyFlags(FixChange::Position | FixChange::Status | FixChange::Heard)) UpdateState();
    });
    connect(&aisInput_, &TFixSource::OnChange, this, [this](FixChanges changes) { Take(aisInput_.Fix(), changes); });
    connect(&aisInput_, &TFixSource::OnRecReceived, this, &TFixSource::OnRecReceived);
    connect(&dgps_, &TDgpsClient::OnCorrections, this, [this](const QByteArray& bytes) {
        TCvnComm* port = driver_->Comm();
        // Corrections are dropped, not queued, while the port is congested or a transfer runs; in
        // the middle of a transfer they would mix with its bytes.
        if (port && !port->IsCongested() && !driver_->Transfer().IsRunning()) port->WriteText(bytes);
    });
    connect(&scanner_, &TPortScanner::OnDetected, this, [this](const TDetectedDevice& device) {
        if (device.Kind == DeviceKind::Ais) {
            emit OnAisDetected({device.Port, device.BaudRate});
        } else {
            ApplyDetectedDevice(device);
        }
    });
    secondTimer_.Start(1s);
}

TGpsReceiver::~TGpsReceiver() {
    // `CloseConnection` emits signals, and no listener should be called by an object that is being
    // destroyed.
    blockSignals(true);
    CloseConnection();
}

void TGpsReceiver::OpenConnection() {
    CloseConnection();
    CreateDriver();
    // While the port is lent there is a new driver but no connection; `UnlockGps` opens it later.
    connected_ = !locked_;
    if (connected_) AttachPort();
    ApplySettings();
    emit OnModelChanged();
}

// The order matters: the transfer is cancelled and the driver's `Close` called while the driver
// still has its port, so both can still send. Only then is the port given back to the pool.
void TGpsReceiver::CloseConnection() {
    connected_ = false;
    scanner_.Stop();
    driver_->Transfer().Cancel();
    SetLineUp(false);
    driver_->SetComm(nullptr);
    pool_.ReleasePort(*this);
    emit OnConnectionChanged();
}

void TGpsReceiver::CreateDriver() {
    const TReceiverModel& model = Model();
    logger_ = model.CreateLogger ? model.CreateLogger() : nullptr;
    driver_ = model.CreateDriver ? model.CreateDriver() : std::make_unique<TCvnGPS>();
    // These times were told by the old driver and would make values of the new one look fresh.
    changed_.clear();
    connect(driver_.get(), &TFixSource::OnChange, this, [this](FixChanges changes) {
        for (const FixChange value : {FixChange::Altitude, FixChange::Satellites, FixChange::Depth}) {
            if (changes & value) changed_[value] = Ticks();
        }
        // The times above are noted during a simulation too, but the driver's fix is held back.
        if (!simulating_) Take(driver_->Fix(), changes);
    });
    connect(driver_.get(), &TFixSource::OnRecReceived, this, &TGpsReceiver::HearSentence);
    connect(driver_.get(), &TCvnGPS::OnGpsInfo, this, &TGpsReceiver::OnConnectionChanged);
    connect(driver_.get(), &TCvnGPS::OnRecLog, this, &TGpsReceiver::OnRecLog);
    connect(driver_.get(), &TCvnGPS::OnMessage, this, &TGpsReceiver::OnMessage);
    try {
        // The copy is needed: `SetLogFileName` clears `logFileName_` before it uses the path, and
        // a reference to the member would then be empty. A log that cannot be opened is reported
        // and does not stop the connection.
        SetLogFileName(QString(logFileName_));
    } catch (const EFileError& error) {
        emit OnMessage(error.Message(), MessageKind::Error);
    }
}

void TGpsReceiver::AttachPort() {
    // Without a serial port there is no status to wait for, so the line counts as up at once.
    if (!Model().UsesSerialPort) return SetLineUp(true);
    TCvnComm& port =
        pool_.AcquirePort(*this, StoredPort(), [this](const QByteArray& bytes) { driver_->Receive(bytes); });
    driver_->SetComm(&port);
    connect(&port, &TCvnComm::OnStatusChanged, this, &TGpsReceiver::PortStatusChanged);
    // Called directly once, so that a port that is already open brings the line up too.
    PortStatusChanged();
}

void TGpsReceiver::PortStatusChanged() {
    const TCvnComm& port = *driver_->Comm();
    // Comes before `SetLineUp` calls the driver's `Close`, so that the transfer ends with the
    // port's reason: only the first ending counts.
    if (!port.IsOpen()) driver_->Transfer().Fail(port.StatusText());
    SetLineUp(port.IsOpen());
    emit OnConnectionChanged();
}

void TGpsReceiver::SetLineUp(bool isUp) {
    // Acts only on a change. A second report that the port is open finds `lineUp_` already true
    // and does not call `Open` again.
    if (std::exchange(lineUp_, isUp) == isUp) return;
    // The start of a sentence from before the break must not be joined to bytes that come after
    // it.
    driver_->Nmea().DropPartialSentence();
    try {
        isUp ? driver_->Open() : driver_->Close();
    } catch (const ECorvane& error) {
        emit OnMessage(error.Message(), MessageKind::Error);
    }
    if (isUp || simulating_) return;
    // Makes a valid fix old at once instead of after five seconds. A simulated fix does not depend
    // on the line, so it returns above.
    cutOff_ = true;
    UpdateState();
}

void TGpsReceiver::ApplySettings() {
    for (TCvnGPS* input : {driver_.get(), &aisInput_}) {
        input->Nmea().Sentences = IntegerToSentenceSet(GpsSentenceMask.Get());
        input->Nmea().AnyTalker = GpsAnyTalker.Get();
        input->Nmea().SetChecksumRequired(GpsEnforceChecksum.Get());
    }
    driver_->Datum = GetGpsDatum();
    // A change of auto-detection takes effect now, not at the next second.
    SearchIfSilent();
    emit OnConnectionChanged();
}

void TGpsReceiver::ApplyModel(int number) {
    // `SetPortSettings` refuses as well, but only after the model would have been stored; asking
    // first leaves the settings as they were.
    RefuseWhileBusy();
    const TReceiverModel& model = Models.Find(number);
    GpsModel.Set(model.Number);
    DeviceIconSubfolder.Set(model.IconSubfolder);
    TCommSettings port = StoredPort();
    if (model.BaudRate > 0) port.BaudRate = model.BaudRate;
    SetPortSettings(port);
}

void TGpsReceiver::SetPortSettings(const TCommSettings& settings) {
    RefuseWhileBusy();
    // Stored first, because `OpenConnection` reads the port from the settings.
    GpsPortSettings.Set(CommSettingsToString(settings));
    OpenConnection();
}

void TGpsReceiver::ApplyDetectedDevice(const TDetectedDevice& device) {
    if (IsBusy()) return;
    const TReceiverModel& model = Models.Find(device.Kind == DeviceKind::Garmin ? GarminPvtModel : NmeaModel);
    GpsModel.Set(model.Number);
    if (model.Number != NmeaModel) DeviceIconSubfolder.Set(model.IconSubfolder);
    SetPortSettings({device.Port, device.BaudRate});
}

void TGpsReceiver::RefuseWhileBusy() const {
    if (IsBusy()) {
        throw ECvnGps(Translate("Gps.Busy", "The receiver is busy with a transfer. Choose again when it has ended."));
    }
}

void TGpsReceiver::DevicesChanged() {
    if (!connected_ || Model().UsesSerialPort || driver_->Transfer().IsRunning()) return;
    // Set directly, so that `SetLineUp` sees a change and calls `Open` again, without a `Close`
    // between.
    lineUp_ = false;
    SetLineUp(true);
}

QString TGpsReceiver::ConnectionText() const {
    if (locked_) return Translate("Gps.Lent", "The port is in use for an upload.");
    QStringList lines;
    if (driver_->Comm()) lines << driver_->Comm()->StatusText();
    if (scanner_.IsRunning()) lines << Translate("Gps.Searching", "Searching for a receiver...");
    return lines.join(' ');
}

std::optional<TConnectionInfo> TGpsReceiver::GetConnectionInfo() const {
    if (!Model().TakesMaps) return std::nullopt;
    return Model().UsesSerialPort ? TConnectionInfo{"COM", StoredPort().Port} : TConnectionInfo{"USB", {}};
}

void TGpsReceiver::LockGps() {
    if (locked_) throw ECvnGps(Translate("Gps.Locked", "Gps is already locked."));
    // Set before closing, so that whoever asks for `ConnectionText` on the signal is told that the
    // port is lent.
    locked_ = true;
    CloseConnection();
}

void TGpsReceiver::UnlockGps() {
    if (std::exchange(locked_, false)) OpenConnection();
}

void TGpsReceiver::SetLogFileName(const QString& path) {
    // When `SetLogFile` throws, the name stays empty; it is kept only after the file was opened.
    logFileName_.clear();
    driver_->SetLogFile(path);
    logFileName_ = path;
}

std::optional<std::chrono::milliseconds> TGpsReceiver::FixAge() const {
    return lastPosition_ ? std::optional(Ticks() - *lastPosition_) : std::nullopt;
}

bool TGpsReceiver::IsFresh(FixChange value) const {
    const auto changed = changed_.find(value);
    // The later of two times counts: when the parser last heard the value and when the driver last
    // reported a change of it. An empty optional compares as less than a time, so one of them is
    // enough. Heard at 10 s and 12 s, the value is fresh at 16 s (age 4 s) and no longer at 17 s.
    const auto heard = std::max(driver_->Nmea().LastHeard(value),
                                changed == changed_.end() ? std::nullopt : std::optional(changed->second));
    return heard && Ticks() - *heard < OldAfter && !simulating_;
}

std::optional<double> TGpsReceiver::Depth() const {
    return IsFresh(FixChange::Depth) ? driver_->Nmea().Depth() : std::nullopt;
}

std::optional<double> TGpsReceiver::Altitude() const {
    return IsFresh(FixChange::Altitude) ? std::optional(Fix().Altitude) : std::nullopt;
}

std::optional<double> TGpsReceiver::HorizontalDilution() const {
    return IsFresh(FixChange::Satellites) ? driver_->Nmea().HorizontalDilution() : std::nullopt;
}

std::vector<TSatellite> TGpsReceiver::Satellites() const {
    return IsFresh(FixChange::Satellites) ? driver_->GetSatellites() : std::vector<TSatellite>();
}

int TGpsReceiver::SatellitesUsed() const {
    return IsFresh(FixChange::Satellites) ? driver_->GetSatellitesUsed() : 0;
}

std::optional<double> TGpsReceiver::DifferentialAge() const {
    // Only a differential fix of the sentences has the age of their GGA; a driver's own reports carry none.
    return Fix().Differential && !simulating_ ? driver_->Nmea().DifferentialAge() : std::nullopt;
}

void TGpsReceiver::HandleAisLocation(const QByteArray& sentence) {
    // The sentence goes through the AIS input's own parser and comes back to `Take` by its
    // `OnChange`.
    if (GpsUseAisLocation.Get() && !simulating_) aisInput_.ProcessInput(sentence);
}

void TGpsReceiver::SetAisOwnShipFix(const TLatLong& position, double course, double kmPerHour) {
    if (GpsUseAisLocation.Get() && !simulating_ && IsValidLatLong(position)) TakeMadeUpFix(position, course, kmPerHour);
}

void TGpsReceiver::Simulate(const TLatLong& position, double course, double kmPerHour) {
    simulating_ = true;
    TakeMadeUpFix(position, course, kmPerHour);
}

void TGpsReceiver::EndSimulation() {
    if (!std::exchange(simulating_, false)) return;
    // The last position was a simulated one, so its age must not count. With no age and an invalid
    // fix the state becomes `NoFix`, not `Old` or `Lost`.
    lastPosition_.reset();
    Invalidate();
}

void TGpsReceiver::HearSentence(const QByteArray& sentence) {
    if (scanner_.IsRunning() && driver_->Comm()) {
        // The port that was silent speaks again, perhaps at another rate.
        scanner_.Stop();
        // Keeps the rate at which the receiver was heard, so that the next connection starts with
        // it.
        GpsPortSettings.Set(CommSettingsToString(driver_->Comm()->GetSettings()));
        emit OnConnectionChanged();
    }
    if (!simulating_) emit OnRecReceived(sentence);
}

// A valid position renews the age. An invalid fix that comes with a status or time passes as it is
// and makes the receiver's fix void. Otherwise the validity and location known here stay: a depth
// sentence does not void a fix, and a time alone does not revive one that `Invalidate` has voided,
// even if the driver's own fix still says valid.
void TGpsReceiver::Take(TGpsFix fix, FixChanges changes) {
    if (fix.Valid && changes.testAnyFlags(FixChange::Position | FixChange::Heard)) {
        lastPosition_ = Ticks();
        cutOff_ = false;
    } else if (fix.Valid || !changes.testAnyFlags(FixChange::Status | FixChange::Time)) {
        // Only a position makes a fix valid, and a sentence about something else does not make it void.
        fix.Valid = Fix().Valid;
        fix.Location = Fix().Location;
    }
    Announce(fix, changes);
    if (const GpsEvents events = EventsOf(changes)) GpsObservers().Notify(driver_.get(), events, Fix());
}

void TGpsReceiver::TakeMadeUpFix(const TLatLong& position, double course, double kmPerHour) {
    const TGpsFix fix{.Valid = true, .Location = position, .Time = NowUtc(), .Speed = kmPerHour, .Course = course};
    // Gives listeners of raw sentences one for the made-up fix as well. It is emitted directly
    // because `HearSentence` holds sentences back during a simulation.
    emit OnRecReceived(BuildRmcSentence(fix).trimmed());
    Take(fix, FixChange::Position | FixChange::Time | FixChange::Vector);
}

void TGpsReceiver::Invalidate() {
    TGpsFix fix = Fix();
    fix.Valid = false;
    // `Status` is what makes `Take` accept the invalid fix; with a change such as `Vector` it
    // would put the old validity back.
    Take(fix, FixChange::Status);
}

void TGpsReceiver::UpdateState() {
    const auto age = FixAge();
    // A receiver's own report may tell a differential fix by its status alone.
    FixState state = Fix().Status == GpsFixStatus::Differential ? FixState::Differential : FixState::Fix;
    // The order of the tests matters. `Lost` comes before `NoFix`, because a fix of that age has
    // been voided and would otherwise show as `NoFix`. At 31 s the state is `Lost`, at 7 s with a
    // valid fix `Old`, and at 3 s `Old` only if the line was cut. An empty age compares as less
    // than both limits.
    if (age >= LostAfter) {
        state = FixState::Lost;
    } else if (!Fix().Valid) {
        state = FixState::NoFix;
    } else if (cutOff_ || age >= OldAfter) {
        state = FixState::Old;
    }
    if (std::exchange(state_, state) != state) emit OnStateChanged();
}

void TGpsReceiver::EverySecond() {
    if (Fix().Valid && FixAge() >= LostAfter) Invalidate();
    UpdateState();
    SearchIfSilent();
    SwitchRateIfSilent();
    emit OnSecond();
}

void TGpsReceiver::SwitchRateIfSilent() {
    const std::vector<int>& rates = Model().SilentBaudRates;
    TCvnComm* port = driver_->Comm();
    // A port shared with another user keeps its rate, since a change would cut that user off.
    if (rates.size() < 2 || !connected_ || !lineUp_ || simulating_ || !port || pool_.IsShared(*port)) return;
    // Both waits are needed: the silence goes on growing after a switch, and without the second
    // one the rate would change every second before the receiver could be heard.
    if (TimeSinceLastSentence() <= SwitchRateAfter || Ticks() - lastBaudChange_ <= SwitchRateAfter) return;
    lastBaudChange_ = Ticks();
    const auto current = std::ranges::find(rates, port->GetSettings().BaudRate);
    // Goes round the list: with 4800, 9600 and 38400, 9600 is followed by 38400, and 38400 or a
    // rate not in the list by 4800.
    port->SetBaudRate(current == rates.end() || current + 1 == rates.end() ? rates.front() : *(current + 1));
}

void TGpsReceiver::SearchIfSilent() {
    const bool wasSearching = scanner_.IsRunning();
    // A line that is down counts as silent at once, without the wait of ten seconds.
    const bool isSilent = !lineUp_ || TimeSinceLastSentence() > SearchAfter;
    // The makers' own protocols are silent until they are asked.
    if (connected_ && isSilent && GpsAutoDetect.Get() && Model().Number == NmeaModel) {
        scanner_.Start();
        TCvnComm* port = driver_->Comm();
        // While other ports are scanned, the open port tries its own rates, each for at least
        // `ListeningTime`.
        if (lineUp_ && !pool_.IsShared(*port) && Ticks() - lastBaudChange_ >= ListeningTime) {
            lastBaudChange_ = Ticks();
            port->SetBaudRate(NextBaudRateToTry(port->GetSettings().BaudRate));
        }
    } else if (wasSearching) {
        // Reached when the search ends otherwise than by `HearSentence`, for example because
        // auto-detection was switched off. The port then returns from the rate being tried to the
        // stored one.
        scanner_.Stop();
        TCvnComm* port = driver_->Comm();
        if (port && !pool_.IsShared(*port)) port->SetBaudRate(StoredPort().BaudRate);
    }
    if (scanner_.IsRunning() != wasSearching) emit OnConnectionChanged();
}
