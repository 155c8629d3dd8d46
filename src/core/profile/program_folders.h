#pragma once

#include <QString>

/// Works the folders out from the edition's "Directory" settings, and creates the user's default ones. They then stay
/// as they are for the run, so that a library is saved where it was loaded from. The first question below does this
/// too.
void InitProgramFolders();
/// Has the next question work them out anew.
void ForgetProgramFolders();

// Each ends in '/'.

// What is installed with the program.
QString GetInstallFolder();
QString GetCommonDataFolder();
QString GetHelpFolder();
QString GetLibFolder();
QString GetUtilFolder();

// The user's own.
QString GetIconsFolder();
QString GetMapLibraryFolder();
QString GetTracksFolder();
QString GetRoutesFolder();
QString GetWaypointsFolder();
QString GetElevationsFolder();
QString GetSoundsFolder();
QString GetKmlMediaFolder();
