// kestrova-sample: writes the sample project, or a generated one, as a project file.
//   kestrova-sample OUT.vpp            the sample shop
//   kestrova-sample --tables N OUT.vpp N generated tables
#include "ModelBuilder.h"
#include "SampleProject.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  int tables = 0;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tables" && i + 1 < argc) {
      tables = std::atoi(argv[++i]);
      if (tables <= 0) {
        std::cerr << "kestrova-sample: --tables needs a positive number\n";
        return 2;
      }
    } else if (out.empty() && !arg.empty() && arg[0] != '-') {
      out = arg;
    } else {
      std::cerr << "usage: kestrova-sample [--tables N] OUT.vpp\n";
      return 2;
    }
  }
  if (out.empty()) {
    std::cerr << "usage: kestrova-sample [--tables N] OUT.vpp\n";
    return 2;
  }
  const auto bytes = kestrova::projectBytes(tables ? kestrova::generatedProject(tables) : kestrova::sampleProject());
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::cerr << "kestrova-sample: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
