#pragma once

#include <QString>

class TApplication;

// The program's start-up and shutdown: sets AppDir to appDir, creates and
// loads AppConfig, creates Form1, DM1, frmData and frmSites, shows what the
// opening of the tables reported, runs the loop until the main window closes
// (SIGTERM, SIGINT and SIGHUP close it too), then saves the settings once and
// destroys what it created. A settings file that could not be read is
// reported and never overwritten. A save at the end (the settings, the
// window places) that fails is shown, or printed on standard error when a
// signal ended the program, and the exit code is then 1. When another instance works in the same
// working folder or with the same settings file, this one offers to bring
// that one to the front and quits without touching anything. Returns the
// exit code.
int RunProgram(TApplication &app, const QString &appDir);
