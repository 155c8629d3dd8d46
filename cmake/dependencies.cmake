find_package(Qt6 6.4 REQUIRED COMPONENTS
    Widgets Svg PrintSupport Network SerialPort Multimedia Charts OpenGLWidgets Test)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(GDAL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(Zip REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(Exif REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(Usb REQUIRED IMPORTED_TARGET libusb-1.0)
# The probe's checksum of a chart goes through a CRC-32 that uses the processor's carry-less multiplication, and its
# frames are written as PNG without the row filters of Qt's writer.
pkg_check_modules(Deflate REQUIRED IMPORTED_TARGET libdeflate)
find_package(PNG REQUIRED)
