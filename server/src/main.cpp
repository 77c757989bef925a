// kestrova-server: the shared server. Prints "listening on HOST:PORT" once it accepts requests.
#include "App.h"
#include "HttpServer.h"
#include "Options.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // A signal mask is inherited through exec: started by a process that had SIGTERM blocked, the
  // server kept every stop request pending and ran on until it was killed. Nothing here is
  // blocked by intent, so the mask starts empty, before any thread is made.
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  server::Options options;
  try {
    options = server::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const server::UsageError& e) {
    std::fprintf(stderr, "kestrova-server: %s\n%s", e.what(), server::usage());
    return 2;
  }
  try {
    server::App app(options);
    server::HttpServer http(app, options);
    const unsigned short port = http.listen();
    const bool v6 = options.host.find(':') != std::string::npos;
    std::printf("kestrova-server listening on %s%s%s:%u\n", v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "", port);
    std::fflush(stdout);
    app.startUpkeep();
    http.run();
    // A snapshot that could not be written loses nothing (every revision is in the log), so the
    // stop stays clean; the failures are logged one by one.
    const std::size_t unsaved = app.finishUpkeep();
    app.db().checkpoint();
    if (unsaved > 0) std::printf("kestrova-server: project snapshots not written: %zu\n", unsaved);
    std::printf("kestrova-server stopped\n");
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-server: %s\n", e.what());
    return 1;
  }
}
