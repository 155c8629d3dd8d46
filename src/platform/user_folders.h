#pragma once

#include <QString>

// The user's and the system's base folders. Each ends in '/'. None is created unless it says so.

QString GetConfigFolder();
QString GetAppDataFolder();
QString GetCacheFolder();
QString GetMyDocumentsFolder();
/// Data that an installation shares among all users.
QString GetCommonAppDataFolder();
QString GetExecutableFolder();

/// A folder that only this user can enter, made on first use and removed when the program ends.
QString GetTempFolder();
/// Creates an empty file or folder of a new name in `folder`, by default in `GetTempFolder`. Throws EFileError.
QString CreateTempFileName(const QString& folder = {});
QString CreateTempFolder(const QString& folder = {});
