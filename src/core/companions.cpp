#include "core/companions.h"

#include <algorithm>
#include <array>

#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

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
