/*
 * Finds Linux joystick devices and turns their numbered axis and button events into a state with
 * named controls. Open() gets the device's makeup and builds a fresh reader from it, which first
 * settles which axis plays which role. Poll() then feeds the waiting events to that reader. The
 * folder searched and the function that describes a device are shared by the whole process and can
 * be replaced through SetSystem().
 */
#include "elevation/view3d/joystick_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

/// The four-digit hexadecimal identifier that the kernel gives under the device's folder; 0 when unreadable.
int DeviceId(const QString& path, const char* name) {
    // For /dev/input/js0 this reads /sys/class/input/js0/device/id/vendor, where "1a2b" gives
    // 6699. Text that is no hexadecimal number gives 0 as well.
    QFile file("/sys/class/input/" + QFileInfo(path).fileName() + "/device/id/" + name);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readLine(16).trimmed().toInt(nullptr, 16);
}

/// The first axis of the kind; none when the device has no such axis.
std::optional<int> AxisOfKind(const std::vector<std::uint8_t>& codes, int kind) {
    const auto found = std::ranges::find(codes, kind);
    if (found == codes.end()) return std::nullopt;
    // The position in the map is the axis number: for kind 5 the codes 0, 1, 5 give axis 2.
    return static_cast<int>(found - codes.begin());
}

/// What the kernel's joystick interface tells of the device.
std::optional<TJoystickMakeup> AskKernel(int fd, const QString& path) {
    unsigned char axes = 0, buttons = 0;
    // Both counts are required. The name, the axis map and the identifiers may fail without losing
    // the device.
    if (ioctl(fd, JSIOCGAXES, &axes) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttons) < 0) return std::nullopt;
    TJoystickMakeup makeup{.Axes = axes, .Buttons = buttons};
    char name[128] = {};
    // The kernel is offered one byte less than the zeroed buffer holds, so even a cut name ends in
    // a zero.
    if (ioctl(fd, JSIOCGNAME(sizeof name - 1), name) >= 0) makeup.Name = QString::fromUtf8(name);
    std::array<std::uint8_t, ABS_CNT> map{};
    // When this fails Kinds stays empty, and the roles go by axis number.
    if (ioctl(fd, JSIOCGAXMAP, map.data()) >= 0)
        makeup.Kinds.emplace(map.begin(), map.begin() + std::min<int>(axes, ABS_CNT));
    makeup.Vendor = DeviceId(path, "vendor");
    makeup.Product = DeviceId(path, "product");
    return makeup;
}

const QString SystemFolder = QStringLiteral("/dev/input");

struct TJoystickSystem {
    QString Folder = SystemFolder;
    TJoystickDevice::TDescribe Describe = AskKernel;
};

TJoystickSystem& System() {
    static TJoystickSystem system;
    return system;
}

}  // namespace

void TJoystickDevice::SetSystem(const QString& folder, TDescribe describe) {
    // An empty folder restores both defaults, and `describe` is then ignored.
    System() = folder.isEmpty() ? TJoystickSystem{} : TJoystickSystem{folder, std::move(describe)};
}

TJoystickAxes TJoystickAxes::Of(int axes, const std::optional<std::vector<std::uint8_t>>& codes) {
    TJoystickAxes roles;
    if (!codes) {
        const auto numbered = [axes](int axis) { return axis < axes ? std::optional(axis) : std::nullopt; };
        roles.X = numbered(0);
        roles.Y = numbered(1);
        roles.Z = numbered(2);
        roles.R = numbered(3);
        // From six axes on, the last two are the hat and cannot overlap axes 0 to 3. With exactly
        // six, the hat is 4 and 5.
        if (axes >= 6) {
            roles.HatX = axes - 2;
            roles.HatY = axes - 1;
        }
        return roles;
    }
    const std::vector<std::uint8_t> kinds(codes->begin(),
                                          codes->begin() + std::clamp<std::ptrdiff_t>(axes, 0, std::ssize(*codes)));
    const auto of = [&kinds](int kind) { return AxisOfKind(kinds, kind); };
    roles.X = of(ABS_X);
    roles.Y = of(ABS_Y);
    // A throttle or rudder axis goes before the substitutes below. A pad with the axes X, Y, Z,
    // RX, RY, RZ gets Z from axis 4 and R from axis 3.
    roles.Z = of(ABS_THROTTLE);
    // A pad's triggers are its Z and RZ, resting fully out: its second stick flies in their place.
    const bool pad = !roles.Z && (of(ABS_RX) || of(ABS_RY));
    if (!roles.Z) roles.Z = pad ? of(ABS_RY) : of(ABS_Z);
    roles.R = of(ABS_RUDDER);
    if (!roles.R) roles.R = pad ? of(ABS_RX) : of(ABS_RZ);
    roles.HatX = of(ABS_HAT0X);
    roles.HatY = of(ABS_HAT0Y);
    return roles;
}

TJoystickReader::TJoystickReader(int axes, int buttons, const std::optional<std::vector<std::uint8_t>>& codes)
    : roles_(TJoystickAxes::Of(axes, codes)), values_(static_cast<std::size_t>(std::max(axes, 0)), 0) {
    // The buttons are kept as bits of a 32-bit mask.
    state_.ButtonCount = std::clamp(buttons, 0, 32);
    // Centred until the device tells where each axis stands.
    for (auto [role, value] : Controls())
        if (role) *value = 0;
}

std::array<std::pair<std::optional<int>, std::optional<int>*>, 4> TJoystickReader::Controls() {
    // Made at each call because the pointers lead into this object: stored ones would go stale
    // when a reader is assigned, as in Open().
    return {{{roles_.X, &state_.X}, {roles_.Y, &state_.Y}, {roles_.Z, &state_.Z}, {roles_.R, &state_.R}}};
}

void TJoystickReader::Axis(int number, int value) {
    if (number < 0 || number >= std::ssize(values_)) return;
    // Kept for axes without a role too, since the hat needs both its values when one changes.
    values_[static_cast<std::size_t>(number)] = value;
    for (auto [role, named] : Controls())
        if (role == number) *named = value;
    if (number != roles_.HatX && number != roles_.HatY) return;
    // The hat as a direction in hundredths of a degree clockwise from forward, where its y axis grows backward.
    const int x = roles_.HatX ? values_[static_cast<std::size_t>(*roles_.HatX)] : 0;
    const int y = roles_.HatY ? values_[static_cast<std::size_t>(*roles_.HatY)] : 0;
    if (x == 0 && y == 0) {
        state_.Hat = 65535;
    } else {
        const double degrees = std::atan2(x, -y) * 180 / std::numbers::pi;
        // Right gives 90 degrees and 9000; left gives -90, so 270 and 27000. The remainder turns
        // 359.8, rounded to 360, into 0.
        state_.Hat = static_cast<int>(std::lround(degrees < 0 ? degrees + 360 : degrees) * 100) % 36000;
    }
}

void TJoystickReader::Button(int number, bool down) {
    // Shifting a 32-bit value by 32 or more is undefined.
    if (number < 0 || number >= 32) return;
    const std::uint32_t bit = 1u << number;
    state_.Buttons = down ? state_.Buttons | bit : state_.Buttons & ~bit;
}

TJoystickDevice::~TJoystickDevice() {
    Close();
}

QStringList TJoystickDevice::List() {
    const QDir folder(System().Folder);
    QStringList paths;
    // Device nodes are listed only with QDir::System.
    for (const QString& name : folder.entryList({"js*"}, QDir::System | QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    // js10 after js9.
    std::ranges::stable_sort(paths, std::less{}, &TJoystickDevice::Number);
    return paths;
}

int TJoystickDevice::Number(const QString& path) {
    bool number = false;
    // Drops the two letters: "js10" gives 10, a bare "js" gives -1.
    const int value = QFileInfo(path).fileName().mid(2).toInt(&number);
    return number ? value : -1;
}

std::optional<TJoystickMakeup> TJoystickDevice::Describe(const QString& path) {
    // Closed by its destructor on every return.
    TJoystickDevice device;
    if (!device.Open(path)) return std::nullopt;
    return TJoystickMakeup{.Name = device.name_, .Vendor = device.vendor_, .Product = device.product_};
}

bool TJoystickDevice::Open(const QString& path) {
    Close();
    path_ = path;
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, the read in Poll() would wait for the next event.
    fd_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    const std::optional<TJoystickMakeup> makeup = System().Describe(fd_, path);
    if (!makeup) {
        Close();
        return false;
    }
    reader_ = TJoystickReader(makeup->Axes, makeup->Buttons, makeup->Kinds);
    name_ = makeup->Name;
    vendor_ = makeup->Vendor;
    product_ = makeup->Product;
    return true;
}

void TJoystickDevice::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TJoystickDevice::Poll() {
    if (fd_ < 0) return false;
    js_event event{};
    while (true) {
        const ssize_t got = ::read(fd_, &event, sizeof event);
        if (got != sizeof event) {
            // EAGAIN means that the queue is empty and the device still there. Another error or a
            // short read, as after unplugging, closes it.
            if (got < 0 && errno == EAGAIN) return true;
            Close();
            return false;
        }
        // After opening, the driver reports the present positions as events marked with this bit.
        // Without the mask they would match neither type.
        const int type = event.type & ~JS_EVENT_INIT;
        if (type == JS_EVENT_AXIS) reader_.Axis(event.number, event.value);
        if (type == JS_EVENT_BUTTON) reader_.Button(event.number, event.value != 0);
    }
}
