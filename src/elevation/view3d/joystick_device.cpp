#include "elevation/view3d/joystick_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

/// The four-digit hexadecimal identifier that the kernel gives under the device's folder; 0 when unreadable.
int DeviceId(const QString& path, const char* name) {
    QFile file("/sys/class/input/" + QFileInfo(path).fileName() + "/device/id/" + name);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readLine(16).trimmed().toInt(nullptr, 16);
}

}  // namespace

TJoystickDevice::~TJoystickDevice() {
    Close();
}

QStringList TJoystickDevice::List() {
    QStringList paths;
    for (const QString& name : QDir("/dev/input").entryList({"js*"}, QDir::System | QDir::Files, QDir::Name))
        paths << "/dev/input/" + name;
    return paths;
}

bool TJoystickDevice::Open(const QString& path) {
    Close();
    const QByteArray native = QFile::encodeName(path);
    fd_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    unsigned char axes = 0, buttons = 0;
    char name[128] = {};
    if (ioctl(fd_, JSIOCGAXES, &axes) < 0 || ioctl(fd_, JSIOCGBUTTONS, &buttons) < 0) {
        Close();
        return false;
    }
    if (ioctl(fd_, JSIOCGNAME(sizeof name - 1), name) >= 0) name_ = QString::fromUtf8(name);
    axes_ = axes;
    axisValues_.assign(axes, 0);
    state_ = {};
    state_.ButtonCount = std::min<int>(buttons, 32);
    if (axes_ > 0) state_.X = 0;
    if (axes_ > 1) state_.Y = 0;
    if (axes_ > 2) state_.Z = 0;
    if (axes_ > 3) state_.R = 0;
    vendor_ = DeviceId(path, "vendor");
    product_ = DeviceId(path, "product");
    return true;
}

void TJoystickDevice::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TJoystickDevice::UpdateAxis(int axis, int value) {
    if (axis < 0 || axis >= axes_) return;
    axisValues_[static_cast<std::size_t>(axis)] = value;
    const std::array<std::optional<int>*, 4> named{&state_.X, &state_.Y, &state_.Z, &state_.R};
    if (axis < 4) *named[static_cast<std::size_t>(axis)] = value;
    // The hat comes as the last two axes of a pad that has six or more: a direction in hundredths of a degree.
    if (axes_ >= 6 && axis >= axes_ - 2) {
        const int x = axisValues_[static_cast<std::size_t>(axes_ - 2)];
        const int y = axisValues_[static_cast<std::size_t>(axes_ - 1)];
        if (x == 0 && y == 0) {
            state_.Hat = 65535;
        } else {
            const double degrees = std::atan2(x, -y) * 180 / std::numbers::pi;
            state_.Hat = static_cast<int>(std::lround(degrees < 0 ? degrees + 360 : degrees) * 100) % 36000;
        }
    }
}

bool TJoystickDevice::Poll() {
    if (fd_ < 0) return false;
    js_event event{};
    while (true) {
        const ssize_t got = ::read(fd_, &event, sizeof event);
        if (got != sizeof event) {
            if (got < 0 && errno == EAGAIN) return true;
            Close();
            return false;
        }
        const int type = event.type & ~JS_EVENT_INIT;
        if (type == JS_EVENT_AXIS) UpdateAxis(event.number, event.value);
        if (type == JS_EVENT_BUTTON && event.number < 32) {
            const std::uint32_t bit = 1u << event.number;
            state_.Buttons = event.value ? state_.Buttons | bit : state_.Buttons & ~bit;
        }
    }
}
