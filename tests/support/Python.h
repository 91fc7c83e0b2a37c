#pragma once
// Runs a Python 3 script as an independent check on our own code (Python's
// codecs, binascii, datetime and configparser were written by others).

#include <string>
#include <vector>

namespace testsupport {

// Runs `script` with `args`; returns its standard output. Fails the calling
// test (and returns "") when Python exits with an error.
std::string RunPython(const std::string& script, const std::vector<std::string>& args = {});

}  // namespace testsupport
