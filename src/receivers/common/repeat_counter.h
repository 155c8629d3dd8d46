#pragma once

/// How long a request waits for its answer, in ticks of the driver's timer, and how often it goes out again before
/// the receiver is given up.
struct TRepeatPolicy {
    int TicksPerTry = 1;
    int Tries = 0;
};

/// The wait of one request for its answer. Each tick of the driver's timer says what to do now: wait on, send the
/// request again, or give the receiver up. After `Tries` repetitions the next silence gives it up.
class TRepeatCounter {
public:
    enum class Step { Wait, Repeat, GiveUp };

    explicit constexpr TRepeatCounter(TRepeatPolicy policy) : policy_(policy) {}

    /// A new request has gone out: the wait and the tries begin anew.
    void Start() {
        ticksLeft_ = policy_.TicksPerTry;
        triesLeft_ = policy_.Tries;
    }
    /// The request went out again before its time: the wait begins anew, the tries spent stay spent.
    void Restart() { ticksLeft_ = policy_.TicksPerTry; }
    /// Nothing waits any more.
    void Stop() { ticksLeft_ = 0; }

    /// A stopped counter, and one that has given up, always waits.
    Step Tick() {
        if (ticksLeft_ <= 0 || --ticksLeft_ > 0) return Step::Wait;
        if (triesLeft_-- <= 0) return Step::GiveUp;
        ticksLeft_ = policy_.TicksPerTry;
        return Step::Repeat;
    }

private:
    TRepeatPolicy policy_;
    int ticksLeft_ = 0;
    int triesLeft_ = 0;
};
