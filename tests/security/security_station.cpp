// A second station for the security tests. Usage: security_station HOME.
// Commands on standard input, one per line, each answered with one line:
//   login NAME PASSWORD -> the login result number (0 success .. 4 disabled)
//   level N             -> 1 when the level changed, else 0
//   quit
// Prints "ready" once the security object exists, "error <text>" when it
// could not be created.

#include <iostream>
#include <sstream>
#include <string>

#include "SecurityFixture.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    sectest::TStation station(argv[1]);
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string verb;
      words >> verb;
      if (verb == "login") {
        std::string name, password;
        words >> name >> password;
        std::cout << static_cast<int>(station.Security->TryLogin(name, password)) << std::endl;
      } else if (verb == "level") {
        int level = 0;
        words >> level;
        std::cout << (station.Security->SetLevel(level) ? 1 : 0) << std::endl;
      } else if (verb == "quit") {
        break;
      }
    }
  } catch (const std::exception& e) {
    std::cout << "error " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
