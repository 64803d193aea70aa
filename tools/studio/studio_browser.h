// Opens the studio's page in the person's browser: xdg-open, started with an
// argument vector (posix_spawnp, no shell). The address holds the studio's
// token, and a program's arguments can be read by every user of the machine,
// so xdg-open is given a file only this user can read, which sends the browser
// on to the address. Removed when the opener goes.
#pragma once

#include <string>

namespace tools {

class BrowserOpener {
 public:
  BrowserOpener() = default;
  ~BrowserOpener();
  BrowserOpener(const BrowserOpener &) = delete;
  BrowserOpener &operator=(const BrowserOpener &) = delete;

  // Starts xdg-open on `address`; throws a Fault when it cannot be started;
  // xdg-open failing later is told on standard error.
  void open(const std::string &address);

 private:
  std::string folder_;
  std::string file_;
};

}  // namespace tools
