/*
 * Opens, queries, saves and closes elevation models through the C functions of one plug-in, with a
 * separate table of entry points for SDTS, DEM and DTED. Calls that need the plug-in first get
 * their reader's table, which is bound when needed, and then pass a handle or path to a shared
 * helper. Open, close and save calls of one reader exclude each other through its lock, while
 * height queries take no lock. DEM files are also tested here, before the plug-in is asked.
 */
#include "elevation/data/reader_libraries.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <mutex>

#include "core/translate.h"
#include "platform/component_library.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "raster/bound_once.h"

namespace {

struct TEntryPoints {
    CvnElevOpenFunction Open = nullptr;
    CvnElevCloseFunction Close = nullptr;
    CvnElevSaveFunction Save = nullptr;
    CvnElevGetElevFunction GetElev = nullptr;
    CvnElevGetInfoFunction GetInfo = nullptr;
    CvnElevSetInterpFunction SetInterp = nullptr;
};

// Gives a full table or none: a Bind that throws leaves the function before the return, so no
// caller sees a table with null entries.
TEntryPoints BindEntryPoints() {
    TComponentLibrary library(ElevationReaderPlugin);
    TEntryPoints entries;
    library.Bind(entries.Open, "CvnElevOpen");
    library.Bind(entries.Close, "CvnElevClose");
    library.Bind(entries.Save, "CvnElevSave");
    library.Bind(entries.GetElev, "CvnElevGetElev");
    library.Bind(entries.GetInfo, "CvnElevGetInfo");
    library.Bind(entries.SetInterp, "CvnElevSetInterp");
    return entries;
}

/// One binding a reader: its entry points and the lock of its open, close and save calls.
struct TReader {
    const char* MissingText;
    std::recursive_mutex Lock;
    std::mutex BindLock;
    std::optional<TEntryPoints> Entries;

    // The template argument picks the exception type, so a caller can catch the failure of one
    // reader alone, as DEMGetRefSys does. A failed bind leaves by exception and stores no table.
    template <class Exception>
    const TEntryPoints& Bind() {
        return BoundOnce(Entries, BindLock, [this] {
            try {
                return BindEntryPoints();
            } catch (const EComponentNotLoaded& error) {
                // There, but broken: the system's reason says what to mend.
                throw Exception(QString(MissingText) + '\n' + error.Message());
            } catch (const EMissingComponent&) {
                throw Exception(MissingText);
            }
        });
    }
};

TReader Sdts{"SDTSReader.DLL Not Loaded"};
TReader Dem{"DEMReader.DLL Not Loaded"};
TReader Dted{"DTEDReader.DLL Not Loaded"};

const TEntryPoints& SdtsEntries() {
    return Sdts.Bind<ELibraryNotFound>();
}
const TEntryPoints& DemEntries() {
    return Dem.Bind<EDEMLibraryNotFound>();
}
const TEntryPoints& DtedEntries() {
    return Dted.Bind<EDtedLibraryNotFound>();
}

// Folds the plug-in's results into three outcomes: 7 stays 7, 0 and -1 both become -1, and
// CVN_ELEV_OUT_OF_MEMORY throws an ECorvane that names the file.
int OpenWith(TReader& reader, const TEntryPoints& entries, const QString& path, int format, int level = 0) {
    const std::scoped_lock lock(reader.Lock);
    const int handle = entries.Open(QFile::encodeName(path).constData(), format, level);
    if (handle == CVN_ELEV_OUT_OF_MEMORY) {
        throw ECorvane(QFileInfo(path).fileName() + ": " +
                       Translate("Error.OutOfMemory", "There is not enough memory."));
    }
    return handle > 0 ? handle : -1;
}

/// Opens with bilinear heights between the samples.
int OpenInterpolated(TReader& reader, const TEntryPoints& entries, const QString& path, int format) {
    const int handle = OpenWith(reader, entries, path, format);
    if (handle > 0) entries.SetInterp(handle, 2);
    return handle;
}

void CloseWith(TReader& reader, const TEntryPoints& entries, int handle) {
    const std::scoped_lock lock(reader.Lock);
    entries.Close(handle);
}

void SaveWith(TReader& reader, const TEntryPoints& entries, int handle, const QString& path) {
    const std::scoped_lock lock(reader.Lock);
    entries.Save(handle, QFile::encodeName(path).constData());
}

CvnElevModelInfo InfoOf(const TEntryPoints& entries, int handle) {
    // Zeroed first, because the result of GetInfo is not looked at: fields that the reader leaves
    // alone read as 0, and texts as empty.
    CvnElevModelInfo info{};
    entries.GetInfo(handle, &info);
    // The texts end within their buffers whatever the reader wrote.
    for (char* text : {info.QuadName, info.HorizontalDatumText, info.VerticalDatumText, info.Comment}) text[255] = 0;
    return info;
}

/// A fixed field of a DEM's record A. Many producers leave the optional corner blank, which reads as 0.
std::optional<double> ReadField(const QByteArray& bytes, int offset, int size) {
    // Fortran may write exponents with D, which is turned into E: "0.5D+01" becomes "0.5E+01",
    // that is 5.
    const QString text = QString::fromLatin1(bytes.mid(offset, size)).trimmed().replace('D', 'E');
    return text.isEmpty() ? std::optional<double>(0) : ParseDouble(text);
}

/// Degrees, minutes and seconds in three fixed fields.
std::optional<double> ReadAngle(const QByteArray& bytes, int offset) {
    const auto degrees = ReadField(bytes, offset, 4);
    const auto minutes = ReadField(bytes, offset + 4, 2);
    const auto seconds = ReadField(bytes, offset + 6, 7);
    if (!degrees || !minutes || !seconds) return std::nullopt;
    // The sign is dropped, since IsValidDemFile tests only the size of an angle: -105 degrees, 30
    // minutes and 36 seconds give 105 + 0.5 + 0.01 = 105.51.
    return std::abs(*degrees) + *minutes / 60 + *seconds / 3600;
}

}  // namespace

int SDTSOpen(const QString& path) {
    return OpenInterpolated(Sdts, SdtsEntries(), path, CvnElevSdtsTransfer);
}

int SDTSOpenElevFile(const QString& path) {
    return OpenInterpolated(Sdts, SdtsEntries(), path, CvnElevSdtsCopy);
}

void SDTSClose(int handle) {
    CloseWith(Sdts, SdtsEntries(), handle);
}

void SDTSSaveElevFile(int handle, const QString& path) {
    SaveWith(Sdts, SdtsEntries(), handle, path);
}

double SDTSGetElev(int handle, double x, double y) {
    return SdtsEntries().GetElev(handle, x, y);
}

CvnElevModelInfo SDTSGetInfo(int handle) {
    return InfoOf(SdtsEntries(), handle);
}

bool IsValidDemFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 864) return false;
    // The two corner angles take 13 characters each, at 109 to 121 and 122 to 134, so 160 bytes
    // hold both. A blank corner reads as 0, 0 and passes.
    const QByteArray head = file.read(160);
    if (head.size() < 160) return false;
    const auto longitude = ReadAngle(head, 109);
    const auto latitude = ReadAngle(head, 122);
    return longitude && latitude && *longitude <= 180 && *latitude <= 90;
}

int DEMOpen(const QString& path) {
    // The south-east corner of record A is optional, and some producers run the file's title into it; so a file
    // named as a DEM is only checked for its size, and the corner test recognises files without an extension.
    const bool named = HasExtension(path, ".DEM");
    // Runs before DemEntries, so a refused file gives -1 even where the plug-in is missing. A file
    // that does not exist has size 0 here and is refused too.
    if (named ? QFileInfo(path).size() < 864 : !IsValidDemFile(path)) return -1;
    return OpenInterpolated(Dem, DemEntries(), path, CvnElevDem);
}

void DEMClose(int handle) {
    CloseWith(Dem, DemEntries(), handle);
}

double DEMGetElev(int handle, double x, double y) {
    return DemEntries().GetElev(handle, x, y);
}

CvnElevModelInfo DEMGetInfo(int handle) {
    return InfoOf(DemEntries(), handle);
}

int DEMGetRefSys(int handle) {
    try {
        const TEntryPoints& entries = DemEntries();
        // Keeps a DEMOpen or DEMClose in another thread out while GetInfo reads the model.
        const std::scoped_lock lock(Dem.Lock);
        return InfoOf(entries, handle).ReferenceSystem;
    } catch (const EDEMLibraryNotFound&) {
        return 1;
    }
}

// Leaves the interpolation mode alone, unlike the SDTS and DEM opens, which set bilinear; a caller
// chooses it with DTEDSetInterp.
int DTEDOpen(const QString& folder, int level) {
    return OpenWith(Dted, DtedEntries(), folder, CvnElevDtedFolder, level);
}

void DTEDClose(int handle) {
    CloseWith(Dted, DtedEntries(), handle);
}

void DTEDSetInterp(int handle, int mode) {
    DtedEntries().SetInterp(handle, mode);
}

double DTEDGetElev(int handle, double latitude, double longitude) {
    return DtedEntries().GetElev(handle, latitude, longitude);
}

void UnloadDemReader() {
    // The lock that binding uses, so the table is not dropped while another thread fills it.
    const std::scoped_lock lock(Dem.BindLock);
    Dem.Entries.reset();
}

void UnloadDtedReader() {
    const std::scoped_lock lock(Dted.BindLock);
    Dted.Entries.reset();
}
