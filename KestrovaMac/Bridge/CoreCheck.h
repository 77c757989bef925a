#pragma once
// The headless self-test: runs the modelling core against one project file without any window,
// in the order a window would (start, open, model check, tree, scenes, inspection, find, the
// assistant's diagram context, SQL in two dialects, OpenAPI), prints a report as lines of compact
// JSON on standard output, optionally writes pictures, SQL and the OpenAPI document into a folder,
// and ends the process with status 0 when everything passed.
//
//   kestrova -coreCheck FILE [-coreOut DIR] [-coreDump FILE] [-coreDark YES] [-coreView JSON]
//
// The switches come from "-name value" arguments over the settings (LaunchSwitches), except
// -coreView, which only the arguments give.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace CoreCheck {

// What one run is asked to do.
struct Request {
  QString project;              // the project file
  std::optional<QString> out;   // folder for pictures, SQL and OpenAPI; created with its parents
  std::optional<QString> dump;  // turns on the dump pass; the model check's text goes here
  bool dark = false;            // the main pass draws dark
  QStringList arguments;        // the process's arguments, where -coreView is looked for
};

// The request of the launch switches; none when coreCheck is not given.
std::optional<Request> asked(const QStringList& arguments);

// Called first thing at start-up: none when coreCheck is not given (start-up goes on, nothing is
// printed); otherwise runs the check with the lines on standard output and answers the process's
// exit status.
std::optional<int> runIfAsked(const QStringList& arguments);

// One whole run: every report line through `print` (without its line break), an "error" line
// when the run ends early. Answers the exit status: 1 when the run ended early or anything
// failed, else 0. Runs a local event loop until it is done; call it from the main thread.
int run(const Request& request, const std::function<void(const QByteArray&)>& print);

// The run's steps; answers the number of failures and throws what ends the run.
QCoro::Task<int> check(Request request, std::function<void(const QByteArray&)> print);

// The text as a JSON string literal, quotes included.
QByteArray json(const QString& text);

// The file name of a diagram's picture in the output folder: the id with every character other
// than ASCII letters, digits, "-", "_" and "." written as "%" and two hex digits per UTF-8 byte,
// then ".png". Ids come from files: this keeps each one a single name inside the folder.
QString pictureName(const QString& diagramId);

} // namespace CoreCheck
