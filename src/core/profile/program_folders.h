#pragma once

#include <QString>

/// Works the folders out from the edition's "Directory" settings, and creates the user's default ones. They then stay
/// as they are for the run, so that a library is saved where it was loaded from. The first question below does this
/// too.
void InitProgramFolders();
/// Has the next question work them out anew.
void ForgetProgramFolders();

/// The libraries whose folder can change while the program runs.
enum class LibraryFolder { Waypoints, Routes, Tracks };
/// The folder of `which` from now on, once its library is kept there.
void SetLibraryFolder(LibraryFolder which, const QString& folder);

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
