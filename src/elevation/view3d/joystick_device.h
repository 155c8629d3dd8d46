#pragma once

#include <QString>
#include <QStringList>

#include "elevation/view3d/terrain_scene.h"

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
    const TJoystickState& State() const { return state_; }
    /// The model's vendor and product numbers, which name its key of button functions.
    int Vendor() const { return vendor_; }
    int Product() const { return product_; }
    const QString& Name() const { return name_; }

private:
    void UpdateAxis(int axis, int value);

    int fd_ = -1;
    int axes_ = 0;
    std::vector<int> axisValues_;
    TJoystickState state_;
    int vendor_ = 0;
    int product_ = 0;
    QString name_;
};
