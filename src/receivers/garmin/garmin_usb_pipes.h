#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "receivers/packet_transport.h"

/// The three pipes of an opened Garmin receiver on USB: interrupt in, bulk in and bulk out. Each call waits at most
/// `timeout` milliseconds and gives a libusb result code (0, LIBUSB_ERROR_TIMEOUT, ...), with the bytes moved in
/// `count`. The libusb one releases the device when it goes; a test gives its own.
class TUsbPipes {
public:
    virtual ~TUsbPipes() = default;

    virtual int ReadInterrupt(unsigned char* buffer, int size, int& count, unsigned timeout) = 0;
    virtual int ReadBulk(unsigned char* buffer, int size, int& count, unsigned timeout) = 0;
    virtual int WriteBulk(const unsigned char* bytes, int size, int& count, unsigned timeout) = 0;
    /// Of the bulk-out endpoint: a write of a multiple of it is ended by an empty one.
    virtual int PacketSize() const = 0;
    /// Such as "usb:001:007".
    virtual QString Path() const = 0;
};

/// Opens the pipes of the first receiver present; null when there is none or it cannot be opened.
using TUsbPipesOpener = std::function<std::unique_ptr<TUsbPipes>()>;

/// The Garmin USB transport over the pipes that `open` gives: a reader thread of its own takes the interrupt pipe,
/// and the bulk pipe when the receiver announces data there, and hands each piece to the interface thread.
std::unique_ptr<TPacketTransport> MakeGarminUsbTransport(TUsbPipesOpener open, std::function<QString()> findDevice);
