#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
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

/// What an open joystick device tells of itself.
struct TJoystickMakeup {
    int Axes = 0;
    int Buttons = 0;
    /// The kind of each axis by its number; none from a kernel too old to tell.
    std::optional<std::vector<std::uint8_t>> Kinds;
    QString Name;
    /// The model's vendor and product numbers; 0 when unknown.
    int Vendor = 0;
    int Product = 0;
};

/// A joystick or game pad of the system's joystick interface (/dev/input/js*), read without waiting.
class TJoystickDevice {
public:
    /// The make-up of the device open as `fd`; none when it is no joystick.
    using TDescribe = std::function<std::optional<TJoystickMakeup>(int fd, const QString& path)>;
    /// Looks for the devices in `folder` and asks `describe` what each is, in place of the system, for a test; an
    /// empty folder asks the system again.
    static void SetSystem(const QString& folder, TDescribe describe);

    TJoystickDevice() = default;
    ~TJoystickDevice();
    TJoystickDevice(const TJoystickDevice&) = delete;
    TJoystickDevice& operator=(const TJoystickDevice&) = delete;

    /// The joystick devices present, by path.
    static QStringList List();
    /// The system's number of the device: 2 for /dev/input/js2; -1 for a name without one.
    static int Number(const QString& path);
    /// What the device at `path` tells of itself, without keeping it open; none when it cannot be opened or is no
    /// joystick.
    static std::optional<TJoystickMakeup> Describe(const QString& path);
    /// False when the device cannot be opened or its capabilities cannot be read.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    /// The device last opened, kept when it closes, so that it can be opened again when it is back.
    const QString& Path() const { return path_; }
    /// Reads what has arrived since the last poll; false when the device went away, which closes it.
    bool Poll();
    const TJoystickState& State() const { return reader_.State(); }
    /// The model's vendor and product numbers, which name its key of button functions.
    int Vendor() const { return vendor_; }
    int Product() const { return product_; }
    const QString& Name() const { return name_; }

private:
    int fd_ = -1;
    QString path_;
    TJoystickReader reader_;
    int vendor_ = 0;
    int product_ = 0;
    QString name_;
};
