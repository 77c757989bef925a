#pragma once
// Opens the project file named by the "vpp" launch switch in a core engine and prints what it
// holds. Answers the process's exit code.
#include <QGuiApplication>

int runProjectReport(QGuiApplication& app);
