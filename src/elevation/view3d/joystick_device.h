#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "elevation/view3d/terrain_scene.h"

/// Which axis of a joystick stands for which control. The kernel names each axis by its kind (its event code:
/// ABS_X, ABS_Z, ABS_THROTTLE, ABS_HAT0X ...), and the controls go by kind, wherever the device puts the axis:
/// - X and Y: the stick itself;
/// - Z, the throttle: a throttle lever; else, on a pad (a second stick on RX/RY and no lever), that stick's forward
///   axis, since the pad's Z and RZ are its triggers, which rest at one end; else the Z axis;
/// - R, the rudder: a rudder; else the pad's second stick sideways; else the twist (RZ);
/// - the hat: the first hat's two axes.
/// A device that names no kinds is taken in the axes' order: X, Y, Z, R, and the hat as the last two of six or more.
struct TJoystickAxes {
    std::optional<int> X, Y, Z, R, HatX, HatY;

    /// `codes` holds the kind of each axis by its number, as the kernel's axis map gives it.
    static TJoystickAxes Of(int axes, const std::optional<std::vector<std::uint8_t>>& codes);
};

/// What the events of a joystick say of its state: the axes by their controls, the buttons and the hat.
class TJoystickReader {
public:
    TJoystickReader() = default;
    TJoystickReader(int axes, int buttons, const std::optional<std::vector<std::uint8_t>>& codes);

    /// One event of the device; `value` is an axis position or 0 and 1 for a button.
    void Axis(int number, int value);
    void Button(int number, bool down);
    const TJoystickState& State() const { return state_; }

private:
    /// Each control's axis number with the state's value of it.
    std::array<std::pair<std::optional<int>, std::optional<int>*>, 4> Controls();

    TJoystickAxes roles_;
    std::vector<int> values_;
    TJoystickState state_;
};

/// A joystick or game pad of the system's joystick interface (/dev/input/js*), read without waiting.
class TJoystickDevice {
public:
    TJoystickDevice() = default;
    ~TJoystickDevice();
    TJoystickDevice(const TJoystickDevice&) = delete;
    TJoystickDevice& operator=(const TJoystickDevice&) = delete;

    /// The joystick devices present, by path.
    static QStringList List();
    /// False when the device cannot be opened or its capabilities cannot be read.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    /// Reads what has arrived since the last poll; false when the device went away.
    bool Poll();
    const TJoystickState& State() const { return reader_.State(); }
    /// The model's vendor and product numbers, which name its key of button functions.
    int Vendor() const { return vendor_; }
    int Product() const { return product_; }
    const QString& Name() const { return name_; }

private:
    int fd_ = -1;
    TJoystickReader reader_;
    int vendor_ = 0;
    int product_ = 0;
    QString name_;
};
