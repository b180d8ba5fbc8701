#pragma once

#include <QString>

// The program's two folders, each ending in '/', set once at start-up.
//
// AppDir: the files the program writes beside itself (the settings file
// "kelsprint.ini", the downloaded "kpver.ini" and "sites.zip") and
// "admin.key". Run in place, it is the folder of the program file; installed,
// the user's data folder.
QString AppDir();
void SetAppDir(const QString &dir);

// ShareDir: the files shipped with the program (language files, help pages,
// the starter site catalogue). AppDir() until set apart, as when the program
// runs in place.
QString ShareDir();
void SetShareDir(const QString &dir);

// Where a program file in programDir keeps its files.
//
// Installed means: the shipped files lie in the install layout's share
// folder next to programDir ("../share/quorvane-submit" beside "bin"), or
// programDir cannot be written. Then the shipped files come from that share
// folder (or programDir, when there is none) and the written files and the
// tables go to the user's data folder, ${XDG_DATA_HOME:-~/.local/share}/
// quorvane-submit. Otherwise everything stays in programDir and the tables in
// the working folder the program was started in.
//
// dataDirOption (from --data-dir) names the folder for the written files and
// the tables in either case; a relative name counts from the working folder.
// Nothing is created here.
struct TAppFolders
{
    QString share;
    QString data;
    // The folder to make the working folder, for the tables; empty when the
    // tables stay in the working folder the program was started in.
    QString tables;
    bool installed = false;
};
TAppFolders AppFolders(const QString &programDir, const QString &dataDirOption);
