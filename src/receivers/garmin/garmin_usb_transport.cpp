/*
 * Carries packets between a USB receiver and the interface thread. Open takes the pipes and starts
 * a reader thread, which waits on the interrupt pipe, turns to the bulk pipe when a packet
 * announces data there, and posts what it reads to the interface thread. Writes go out directly on
 * the calling thread. Both threads share the pipes and a running flag, so closing joins the reader
 * before the pipes go. A session number, compared on the interface thread, drops what an earlier
 * session posted.
 */
#include "receivers/garmin/garmin_usb.h"

#include <libusb.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/format.h"
#include "receivers/garmin/garmin_usb_pipes.h"

namespace {

constexpr std::uint16_t GarminVendor = 0x091E;
constexpr std::uint16_t GarminProduct = 0x0003;
constexpr int InterruptSize = 64;
constexpr int BulkSize = 4096;
/// Milliseconds; short, so that closing never waits long for the reader.
constexpr unsigned ReadTimeout = 250;
constexpr unsigned WriteTimeout = 3000;
constexpr int HeaderSize = 12;

// Made once, at the first call. When libusb cannot start, the null is kept too, and GarminDevices
// then finds nothing.
libusb_context* Context() {
    static libusb_context* context = [] {
        libusb_context* made = nullptr;
        return libusb_init(&made) == 0 ? made : nullptr;
    }();
    return context;
}

QString PathOf(libusb_device* device) {
    return FormatInvariant("usb:%3.3d:%3.3d", libusb_get_bus_number(device), libusb_get_device_address(device));
}

/// The Garmin receivers present, referenced; the caller unreferences them.
std::vector<libusb_device*> GarminDevices() {
    std::vector<libusb_device*> found;
    libusb_device** list = nullptr;
    if (!Context()) return found;
    // An error gives a negative count: the loop does not run and the list stays null.
    const ssize_t count = libusb_get_device_list(Context(), &list);
    for (ssize_t index = 0; index < count; ++index) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[index], &descriptor) != 0) continue;
        if (descriptor.idVendor == GarminVendor && descriptor.idProduct == GarminProduct) {
            // The reference of its own keeps the device alive when the list is freed below, which
            // drops one reference of each device in it.
            found.push_back(libusb_ref_device(list[index]));
        }
    }
    if (list) libusb_free_device_list(list, 1);
    return found;
}

/// The pipes of a receiver opened through libusb, with its interface claimed.
class TLibusbPipes : public TUsbPipes {
public:
    /// Null without a receiver, or when it cannot be opened.
    static std::unique_ptr<TUsbPipes> OpenFirst();
    ~TLibusbPipes() override {
        if (!handle_) return;
        libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }

    int ReadInterrupt(unsigned char* buffer, int size, int& count, unsigned timeout) override {
        return libusb_interrupt_transfer(handle_, interruptIn_, buffer, size, &count, timeout);
    }
    int ReadBulk(unsigned char* buffer, int size, int& count, unsigned timeout) override {
        return libusb_bulk_transfer(handle_, bulkIn_, buffer, size, &count, timeout);
    }
    int WriteBulk(const unsigned char* bytes, int size, int& count, unsigned timeout) override {
        // libusb has one signature for both directions, hence the cast; an outgoing transfer does
        // not write to the buffer.
        return libusb_bulk_transfer(handle_, bulkOut_, const_cast<unsigned char*>(bytes), size, &count, timeout);
    }
    int PacketSize() const override { return packetSize_; }
    QString Path() const override { return path_; }

private:
    bool FindEndpoints(libusb_device* device);

    // Null until the device is open, and again after a failed claim; the destructor then has
    // nothing to release.
    libusb_device_handle* handle_ = nullptr;
    QString path_;
    std::uint8_t interruptIn_ = 0;
    std::uint8_t bulkIn_ = 0;
    std::uint8_t bulkOut_ = 0;
    int packetSize_ = 64;
};

std::unique_ptr<TUsbPipes> TLibusbPipes::OpenFirst() {
    const std::vector<libusb_device*> devices = GarminDevices();
    auto pipes = std::make_unique<TLibusbPipes>();
    bool opened = false;
    if (!devices.empty() && pipes->FindEndpoints(devices.front()) &&
        libusb_open(devices.front(), &pipes->handle_) == 0) {
        // Takes a kernel driver off the interface at the claim and puts it back at the release.
        // The result is not looked at, as some platforms lack this; the claim decides.
        libusb_set_auto_detach_kernel_driver(pipes->handle_, 1);
        if (libusb_claim_interface(pipes->handle_, 0) == 0) {
            opened = true;
            pipes->path_ = PathOf(devices.front());
        } else {
            // Leaves null behind, so that the destructor neither releases an interface that was
            // not claimed nor closes the handle twice.
            libusb_close(std::exchange(pipes->handle_, nullptr));
        }
    }
    // An open handle holds its own reference to the device, so these can go whether or not the
    // opening succeeded.
    for (libusb_device* device : devices) libusb_unref_device(device);
    if (!opened) return nullptr;
    return pipes;
}

// Reads the descriptors, which needs no open handle. A device without an active configuration is
// judged by its first one. Gives false unless all three endpoints are there.
bool TLibusbPipes::FindEndpoints(libusb_device* device) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 &&
        libusb_get_config_descriptor(device, 0, &config) != 0) {
        return false;
    }
    // 0 stands for not found: it is the address of the control endpoint, which no interrupt or
    // bulk endpoint can have.
    interruptIn_ = bulkIn_ = bulkOut_ = 0;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
        for (int index = 0; index < setting.bNumEndpoints; ++index) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[index];
            const int kind = endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
            const bool in = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
            if (kind == LIBUSB_TRANSFER_TYPE_INTERRUPT && in) interruptIn_ = endpoint.bEndpointAddress;
            if (kind == LIBUSB_TRANSFER_TYPE_BULK && in) bulkIn_ = endpoint.bEndpointAddress;
            if (kind == LIBUSB_TRANSFER_TYPE_BULK && !in) {
                bulkOut_ = endpoint.bEndpointAddress;
                // At least 1, since Write divides by it.
                packetSize_ = std::max<int>(endpoint.wMaxPacketSize, 1);
            }
        }
    }
    libusb_free_config_descriptor(config);
    return interruptIn_ && bulkIn_ && bulkOut_;
}

class TGarminUsbTransport : public TPacketTransport {
public:
    TGarminUsbTransport(TUsbPipesOpener open, std::function<QString()> findDevice)
        : open_(std::move(open)), findDevice_(std::move(findDevice)) {}
    // A thread that is still joinable when it is destroyed ends the program, so the reader is
    // joined here.
    ~TGarminUsbTransport() override { TGarminUsbTransport::Close(); }

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return pipes_ != nullptr; }
    QString FindDevice() const override { return findDevice_(); }
    QString DevicePath() const override { return pipes_ ? pipes_->Path() : QString(); }
    bool Write(const QByteArray& bytes) override;

private:
    void Read(unsigned session);
    bool ReadBulk(unsigned session);
    void HandOver(unsigned session, const QByteArray& bytes);

    TUsbPipesOpener open_;
    std::function<QString()> findDevice_;
    std::unique_ptr<TUsbPipes> pipes_;
    std::atomic<bool> running_ = false;
    std::thread reader_;
    /// Counts the openings and closings, on the interface thread. What the reader of one session posted and the
    /// interface thread takes only after a close belongs to no session that is open: it is dropped, so that a reply
    /// to the old session's request is not taken as the answer to the new one's.
    unsigned session_ = 0;
};

// The number is raised on the calling thread, before the reader starts. For a new object, Close
// makes it 1 and the opening 2; the reader then posts under 2 until the next Close makes it 3.
bool TGarminUsbTransport::Open() {
    Close();
    pipes_ = open_();
    if (!pipes_) return false;
    running_ = true;
    reader_ = std::thread([this, session = ++session_] { Read(session); });
    return true;
}

// The order matters: the reader uses the pipes until it is joined, which can take until its
// current read times out. It must not run on the reader thread, which would then join itself.
void TGarminUsbTransport::Close() {
    running_ = false;
    if (reader_.joinable()) reader_.join();
    ++session_;
    pipes_.reset();
}

// Blocks the caller, up to the timeout for each of the two writes. With packets of 64 bytes, 128
// bytes are followed by an empty write and 100 are not. A write that moved only part of the bytes
// counts as failed.
bool TGarminUsbTransport::Write(const QByteArray& bytes) {
    if (!pipes_) return false;
    // A write whose length is a multiple of the packet size is ended by an empty one.
    const bool endEmpty = bytes.size() % pipes_->PacketSize() == 0;
    int written = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (pipes_->WriteBulk(data, static_cast<int>(bytes.size()), written, WriteTimeout) != 0 ||
        written != bytes.size()) {
        return false;
    }
    return !endEmpty || pipes_->WriteBulk(data, 0, written, WriteTimeout) == 0;
}

// Runs on the reader thread. The bytes are captured by value, as the reader goes on to fill its
// buffer again, and session_ is read only when the interface thread takes the call, so it needs no
// lock.
void TGarminUsbTransport::HandOver(unsigned session, const QByteArray& bytes) {
    QMetaObject::invokeMethod(
        this,
        [this, session, bytes] {
            if (session == session_) emit OnReceived(bytes);
        },
        Qt::QueuedConnection);
}

/// Reads the bulk data that the receiver announced, up to an empty read. Gives false when the device failed.
bool TGarminUsbTransport::ReadBulk(unsigned session) {
    unsigned char buffer[BulkSize];
    while (running_) {
        int read = 0;
        const int result = pipes_->ReadBulk(buffer, BulkSize, read, ReadTimeout);
        // Silence for a whole timeout ends the bulk data like an empty read does. A timeout that
        // still brought bytes is handed over below.
        if (result == LIBUSB_ERROR_TIMEOUT && read == 0) return true;
        if (result != 0 && result != LIBUSB_ERROR_TIMEOUT) return false;
        if (read == 0) return true;
        HandOver(session, QByteArray(reinterpret_cast<const char*>(buffer), read));
    }
    return true;
}

void TGarminUsbTransport::Read(unsigned session) {
    unsigned char buffer[InterruptSize];
    // What is left of a packet that spans several interrupt reads.
    qsizetype remaining = 0;
    while (running_) {
        int read = 0;
        const int result = pipes_->ReadInterrupt(buffer, InterruptSize, read, ReadTimeout);
        if (result == LIBUSB_ERROR_TIMEOUT && read == 0) continue;
        if (result != 0 && result != LIBUSB_ERROR_TIMEOUT) break;
        const QByteArray bytes(reinterpret_cast<const char*>(buffer), read);
        // The rest of a packet has no header, so it is passed on unread. With 100 data bytes the
        // packet has 112: a first read of 64 leaves 48, and the next read of 48 leaves 0.
        if (remaining > 0) {
            remaining = std::max<qsizetype>(remaining - read, 0);
            HandOver(session, bytes);
            continue;
        }
        if (read < HeaderSize) continue;
        const int type = buffer[0];
        const int id = buffer[4] | buffer[5] << 8;
        // Low byte first. The top byte is widened before the shift, so that with a 64-bit
        // qsizetype a value of 128 or more does not make the size negative.
        const qsizetype size = buffer[8] | buffer[9] << 8 | buffer[10] << 16 | static_cast<qsizetype>(buffer[11]) << 24;
        // Type 0, id 2: data waits on the bulk pipe.
        if (type == 0 && id == 2) {
            // The announcement itself is not handed on. A failed bulk read ends the reader like a
            // failed interrupt read.
            if (!ReadBulk(session)) break;
            continue;
        }
        remaining = std::max<qsizetype>(HeaderSize + size - read, 0);
        HandOver(session, bytes);
    }
    // Close cleared the flag, so the end was asked for and there is no loss to tell.
    if (!running_) return;
    running_ = false;
    // A session closed (and maybe opened again) before this arrives has been lost by whoever closed it.
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            if (session != session_) return;
            // Closed before the signal, so that whoever receives it finds IsOpen false and can
            // open again.
            Close();
            emit OnLost();
        },
        Qt::QueuedConnection);
}

}  // namespace

std::unique_ptr<TPacketTransport> MakeGarminUsbTransport(TUsbPipesOpener open, std::function<QString()> findDevice) {
    return std::make_unique<TGarminUsbTransport>(std::move(open), std::move(findDevice));
}

std::unique_ptr<TPacketTransport> MakeGarminUsbTransport() {
    // Both take the first receiver in the list of libusb.
    return MakeGarminUsbTransport(TLibusbPipes::OpenFirst, [] { return GetGarminUsbDevicePath(0); });
}

// A negative index, or one past the last receiver, gives an empty path. The path is built before
// the references are dropped.
QString GetGarminUsbDevicePath(int index) {
    const std::vector<libusb_device*> devices = GarminDevices();
    const QString path = index >= 0 && index < static_cast<int>(devices.size()) ? PathOf(devices[index]) : QString();
    for (libusb_device* device : devices) libusb_unref_device(device);
    return path;
}
