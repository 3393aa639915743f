#pragma once
// The start routine and the working folders.

#include <QString>
#include <functional>

// Runs once, from the splash window: fills the globals from config.ini,
// empties the working folders, checks the resource library, refreshes and
// loads the lab settings and opens the first window. May end the program
// (ProgramEnd) with a message.
void StartUp();
// The same for a given program folder (tests run it in a temporary one).
void StartUpAt(const QString& programFolder);

// Empties AppPath/pictures (created when missing) and AppPath/temp.
// Subfolders stay; every failure is ignored.
void PrepareWorkFolders();

// The windows that start-up opens live in later layers; they register here.
// `openMain` shows the main window; `openLogin` shows the login window in
// start-up mode.
void SetFirstWindows(std::function<void()> openMain, std::function<void()> openLogin);

// Called by StartUp in the login case right before the login window shows.
void SetSplashCloser(std::function<void()> closeSplash);
