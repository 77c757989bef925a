#include "Mailer.h"

#include "Clock.h"
#include "SecretBox.h"

#include <sys/stat.h>

#include <cstdio>

namespace server {

OutboxMailer::OutboxMailer(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  ::chmod(folder_.c_str(), 0700);
}

void OutboxMailer::send(const Mail& mail) {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    char text[64];
    std::snprintf(text, sizeof text, "%lld-%04u.txt", static_cast<long long>(systemNowMs()), ++counter_);
    name = text;
  }
  // Header lines are ours; an address or subject with a line break must not add headers.
  auto oneLine = [](std::string s) {
    for (char& c : s) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    return s;
  };
  writePrivateFile(folder_ / name,
                   "To: " + oneLine(mail.to) + "\nSubject: " + oneLine(mail.subject) + "\n\n" + mail.text + "\n");
}

} // namespace server
