// Stands in for the PathAway kit. The handheld is the folder that CVN_PATHAWAY_DEVICE names, and each of its
// sub-folders is a PathAway folder that holds PathAway's files. Its file ".status" holds the status that
// PWDBCEGetInfo reports (1 when there is none); with a file ".fail" every copy to the handheld fails, with
// ".no-folders" the folder query does. Its map converter writes the ".JPR" beside a bitmap into the ".PRC".

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

#include "handheld/pathaway/pathaway_api.h"

// C linkage keeps the plain function names, and the default visibility exports them even if the
// build hides symbols, so the functions can be looked up by name at run time.
#define CVN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Read anew on each call, so a test can change the folder between calls.
QString Root() {
    return QString::fromLocal8Bit(qgetenv("CVN_PATHAWAY_DEVICE"));
}

bool Has(const char* name) {
    return QFileInfo::exists(Root() + "/" + name);
}

// Whatever is neither waypoints nor routes counts as tracks.
const char* MaskOf(uint16_t kind) {
    return kind == PATHAWAY_WAYPOINTS ? "*.PWPTS" : kind == PATHAWAY_ROUTES ? "*.PWRTE" : "*.PWTRK";
}

// Both folders must exist. A folder without matching files counts as success; the first file that
// fails ends the copy, and the files copied before it stay.
bool Copy(const QString& from, const QString& to, uint16_t kind) {
    if (!QFileInfo(from).isDir() || !QFileInfo(to).isDir()) return false;
    for (const QFileInfo& file : QDir(from).entryInfoList({MaskOf(kind)}, QDir::Files)) {
        const QString target = to + "/" + file.fileName();
        // QFile::copy does not overwrite, so an older file of that name has to go first.
        QFile::remove(target);
        if (!QFile::copy(file.filePath(), target)) return false;
    }
    return true;
}

// Accepts only the order 0, 1, 2, 3, 4, 5, 6. A null pointer fails in the first round, before it
// is read; any other must point to at least seven entries.
bool GoodOrder(const uint16_t* order) {
    for (uint16_t index = 0; index < 7; ++index) {
        if (!order || order[index] != index) return false;
    }
    return true;
}

}  // namespace

// This call and the two after it report success and leave their argument untouched.
CVN_EXPORT int32_t PWDBCEEnum(void*) {
    return 0;
}

CVN_EXPORT int32_t PWDBCEFileEnum(void*) {
    return 0;
}

CVN_EXPORT int32_t PWDBCEDatabaseEnum(void*) {
    return 0;
}

CVN_EXPORT int32_t PWDBCECopyToDevice(const char* localPath, const char* deviceFolder, int32_t flag, const char* text4,
                                      uint16_t kind, uint16_t, uint16_t, const uint16_t* fieldOrder) {
    // A wrong argument gives 5, as the ".fail" switch does; a copy that fails gives 3.
    if (Has(".fail") || !localPath || flag != 1 || text4) return 5;
    const QString target = Root() + "/" + QString::fromLocal8Bit(deviceFolder ? deviceFolder : "");
    // A converted map goes as it is.
    if (kind == 65535) {
        const QFileInfo file(QString::fromLocal8Bit(localPath));
        QFile::remove(target + "/" + file.fileName());
        // A map is a single file, not a folder, and has no fields, so here the field order must be
        // null where the other kinds require one.
        return !fieldOrder && file.isFile() && QFile::copy(file.filePath(), target + "/" + file.fileName()) ? 0 : 3;
    }
    if (!GoodOrder(fieldOrder)) return 5;
    return Copy(QString::fromLocal8Bit(localPath),
                Root() + "/" + QString::fromLocal8Bit(deviceFolder ? deviceFolder : ""), kind)
               ? 0
               : 3;
}

// The same copy in the other direction. Here the fifth argument must be present, though its text
// is not used, the field count must be 7, and ".fail" has no effect.
CVN_EXPORT int32_t PWDBCECopyFromDevice(const char* deviceFolder, const char* text2, const char* localFolder,
                                        int32_t flag, const char* text5, uint16_t kind, uint16_t, uint16_t,
                                        uint16_t fieldCount, const uint16_t* fieldOrder) {
    if (text2 || !text5 || !localFolder || flag != 1 || fieldCount != 7 || !GoodOrder(fieldOrder)) return 5;
    return Copy(Root() + "/" + QString::fromLocal8Bit(deviceFolder ? deviceFolder : ""),
                QString::fromLocal8Bit(localFolder), kind)
               ? 0
               : 3;
}

CVN_EXPORT int32_t PWDBCEGetFolderInfo(int32_t, char** folders) {
    if (Root().isEmpty() || Has(".no-folders")) return 2;
    // Each name ends with a zero byte and one more zero ends the list: folders "A" and "B" give
    // the five bytes A, 0, B, 0, 0. Without folders the block is a single zero. The caller gives
    // it back through PWDBMemFree, which matches the malloc here.
    QByteArray block;
    for (const QString& name : QDir(Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        block += name.toLocal8Bit() + '\0';
    }
    block += '\0';
    *folders = static_cast<char*>(std::malloc(block.size()));
    std::memcpy(*folders, block.constData(), block.size());
    return 0;
}

CVN_EXPORT int32_t PWDBCEGetInfo(int32_t, int32_t* status, char* buffer) {
    if (Root().isEmpty()) return 2;
    // A ".status" file whose text is not a number gives 0, while a missing file gives 1.
    QFile file(Root() + "/.status");
    *status = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 1;
    if (buffer) buffer[0] = 0;
    return 0;
}

CVN_EXPORT void PWDBMemFree(void* block) {
    std::free(block);
}

namespace {

// Shared by the whole process: the two setters fill these, and PWMapConvert uses what was set
// last.
PWMapProgress Progress = nullptr;
void* Session = nullptr;

}  // namespace

CVN_EXPORT int32_t PWMapConvert(const char* bitmapPath, const char* outputPath, uint16_t w3, uint16_t w4, uint16_t,
                                uint16_t, uint16_t, uint16_t, const char*, const char*, const char*, const char*,
                                int32_t, int32_t, int32_t, uint16_t w16, uint16_t w17) {
    if (!bitmapPath || w3 != 8 || w4 != 1 || w16 != 1 || w17 != 1) return 5;
    const QString bitmap = QString::fromLocal8Bit(bitmapPath);
    // For "map.bmp" this is "map.JPR" in the same folder. The bitmap itself only has to exist; it
    // is not read.
    QFile calibration(bitmap.left(bitmap.lastIndexOf('.')) + ".JPR");
    if (!QFileInfo(bitmap).isFile() || !calibration.open(QIODevice::ReadOnly)) return 2;
    // Reports step 1 of 2 and 2 of 2 before the output is opened, so a caller can see full
    // progress and still get 3. Without a callback the loop doesn't run.
    for (int32_t step = 1; Progress && step <= 2; ++step) Progress(0, step, 2, Session);
    // A null output path puts the ".PRC" beside the bitmap. The file holds "PRC", a line break and
    // the calibration, so a test can tell which calibration went in.
    QFile output(outputPath ? QString::fromLocal8Bit(outputPath) : bitmap.left(bitmap.lastIndexOf('.')) + ".PRC");
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 3;
    output.write("PRC\n" + calibration.readAll());
    return 0;
}

CVN_EXPORT void PWMapSetProgressCallback(PWMapProgress callback) {
    Progress = callback;
}

CVN_EXPORT void PWMapSetSessionPtr(void* session) {
    Session = session;
}
