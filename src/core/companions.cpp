#include "core/companions.h"

#include <QDir>

#include "core/profile/program_folders.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

constexpr char LmvViewerName[] = "LMVK32.EXE";

QString SharedProgramFolder() {
    return GetCommonAppDataFolder() + "Corvane/";
}

bool IsShared(const QString& relativePath) {
    return FindPath(SharedProgramFolder() + relativePath).has_value();
}

}  // namespace

bool IsPalmAppInstalled() {
    return IsShared("Palm/App/CvnPalm.prc");
}

bool IsPocketPcAppInstalled() {
    return std::ranges::any_of(std::array{"ARM", "MIPS", "SH3"}, [](const QString& processor) {
        const QString folder = "PocketPC/App/" + processor;
        return IsShared(folder + "/CvnPPC.exe") || IsShared(folder + "/CvnWM5.exe");
    });
}

QString FindLmvViewer() {
    if (const auto path = FindPath(GetLibFolder() + LmvViewerName)) return *path;
    for (const QString& name : QDir(SharedProgramFolder()).entryList(QDir::Dirs)) {
        if (name.size() <= 2) continue;
        if (const auto path = FindPath(SharedProgramFolder() + name + '/' + LmvViewerName)) return *path;
    }
    return {};
}

bool IsLmvViewerInstalled() {
    return !FindLmvViewer().isEmpty();
}
