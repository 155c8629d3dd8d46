/*
 * Writes steering sentences and the receiver's own sentences to one output port. A steering update
 * from the navigator leads to `SendSteering`, which limits the rate, and a received sentence to
 * `ForwardNmeaSentence`, which filters it. Both hold back when the port is congested, but news of
 * an arrival or a new leg goes out regardless.
 */
#include "gps/navigation/nmea_output.h"

namespace {

/// Once a second, however often the receiver speaks, with room for its jitter.
constexpr std::chrono::milliseconds SteeringInterval{800};

bool IsSteeringSentence(const QByteArray& sentence) {
    static const QByteArrayList Types{"APA", "APB", "RMB", "XTE", "BOD", "BWC", "BWR", "AAM"};
    // Skips the dollar sign and a two-letter talker: "$GPAPB,..." gives "APB".
    return Types.contains(sentence.mid(3, 3));
}

}  // namespace

TNmeaOutput::TNmeaOutput(TCvnCommPool& pool, const TGpsReceiver& receiver, const TNavigator& navigator)
    : pool_(pool), receiver_(receiver), navigator_(navigator) {
    // A changed plan makes the next steering news, so it doesn't wait out the interval.
    connect(&navigator, &TNavigator::OnPlanChanged, this, [this] { lastSteering_.reset(); });
    connect(&navigator, &TNavigator::OnSteering, this, &TNmeaOutput::SendSteering);
    connect(&receiver, &TFixSource::OnRecReceived, this, &TNmeaOutput::ForwardNmeaSentence);
}

void TNmeaOutput::Open() {
    port_ = &pool_.AcquirePort(*this, StringToCommSettings(OutputPortSettings.Get()));
    connect(port_, &TCvnComm::OnStatusChanged, this, &TNmeaOutput::OnStatusChanged);
    emit OnStatusChanged();
}

void TNmeaOutput::SetPortSettings(const TCommSettings& settings) {
    OutputPortSettings.Set(CommSettingsToString(settings));
    Open();
}

void TNmeaOutput::SendSteering() {
    const auto& steering = navigator_.Steering();
    if (!port_ || !steering || !receiver_.IsFixCurrent()) return;
    // The output may share the receiver's port, and steering must not break into a transfer
    // running there.
    if (port_ == receiver_.Driver().Comm() && receiver_.Driver().Transfer().IsRunning()) return;
    // The navigator may step to the next leg at once, so an arrival or passing held back here
    // would not be sent later.
    const bool isNews = !lastSteering_ || steering->InArrivalCircle || steering->PassedPerpendicular;
    if (!isNews && (Ticks() - *lastSteering_ < SteeringInterval || port_->IsCongested())) return;
    lastSteering_ = Ticks();
    if (OutputApb.Get()) port_->WriteText(BuildApbSentence(*steering));
    if (OutputRmb.Get()) port_->WriteText(BuildRmbSentence(*steering));
}

void TNmeaOutput::ForwardNmeaSentence(const QByteArray& sentence) {
    if (!port_ || !port_->IsOpen() || !OutputForwarded.Get()) return;
    // On a shared port this would send the receiver its own sentences back; simulated ones did not
    // come from it.
    if (port_ == receiver_.Driver().Comm() && !receiver_.IsSimulating()) return;
    if (!GpsAnyTalker.Get() && !sentence.startsWith("$GP")) return;
    // A pilot must not hear of two destinations.
    if (navigator_.IsActive() && IsSteeringSentence(sentence)) return;
    // A fast input must leave a slow output room for steering.
    if (!port_->IsCongested(SteeringInterval / 2)) port_->WriteText(sentence + "\r\n");
}
