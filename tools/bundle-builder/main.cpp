// bundle-builder <source-folder> <output-folder> [--location streaming|persistent] [--version V]
#include <cstring>
#include <iostream>

#include "tools/bundle-builder/BundleBuilder.h"

// Exits with 0 on success, 1 when the build fails and 2 when a folder argument is missing.
int main(int argc, char** argv) {
    BX::Tools::BuildOptions o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option takes the next argument as its value; the bound keeps ++i inside argv.
        if (a == "--version" && i + 1 < argc) {
            o.version = argv[++i];
        } else if (a == "--location" && i + 1 < argc) {
            std::string l = argv[++i];
            // Any word other than persistent or download gives 0, the same as leaving the option
            // out.
            o.location = l == "persistent" ? 1 : l == "download" ? 2 : 0;
        } else if (positional == 0) {
            o.source = a;
            ++positional;
        } else if (positional == 1) {
            o.output = a;
            ++positional;
        }
    }
    if (positional < 2) {
        std::cerr << "usage: bundle-builder <source-folder> <output-folder> [--location streaming|persistent] [--version V]\n";
        return 2;
    }
    if (!BX::Tools::BuildBundles(o)) return 1;
    std::cout << "bundle-builder: wrote " << o.output << "\n";
    return 0;
}
